/*
 * Builds, fills and stores the feedback dialog for one T_KH_STATE row. The constructor lays out
 * the date, channel, staff, service and memo fields and wires the two pick buttons. newFor resets
 * every field for a new row, loadRow copies the current row of a feedback list into them, and
 * store writes them back as one row. m_recordKey is empty for a new row and holds N_ID otherwise;
 * store replaces it with the key storeKeyedRow returns, which is what recordKey() reports after
 * exec. The hidden model and size edits still pass through loadRow and store unchanged.
 */
#include "client/customers/CustomerFanKui.h"

#include "client/customers/ServicePick.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/kit/Picker.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

TFrmCustomerFanKui::TFrmCustomerFanKui(QWidget* parent)
    : CustomerDetailDialog(parent, QStringLiteral("FrmCustomerFanKui"), QStringLiteral("反馈信息"))
{
    auto* left = new QFormLayout;
    // The date editor is built directly here and shows the same yyyy-MM-dd form that store writes
    // into D_FK_DATE.
    DateTimePickerFKRQ = new QDateEdit(this);
    DateTimePickerFKRQ->setObjectName(QStringLiteral("DateTimePickerFKRQ"));
    DateTimePickerFKRQ->setAccessibleName(QStringLiteral("反馈日期："));
    DateTimePickerFKRQ->setCalendarPopup(true);
    DateTimePickerFKRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    left->addRow(QStringLiteral("反馈日期："), DateTimePickerFKRQ);
    // The first channel, 电话反馈, is the one newFor selects for a new row.
    ComboBoxFangShi = addCombo(left, "ComboBoxFangShi", QStringLiteral("反馈方式："),
        { QStringLiteral("电话反馈"), QStringLiteral("面谈反馈"), QStringLiteral("QQ反馈"),
            QStringLiteral("EMAIL反馈"), QStringLiteral("网站反馈") });
    // BitBtn1 is handed back through the reference argument, so it exists before the connect to
    // chooseStaff further down.
    LabeledEditPerson
        = addPickedEdit(left, "LabeledEditPerson", QStringLiteral("接收人员："), "BitBtn1", BitBtn1);
    LabeledEditKHPerson = addEdit(left, "LabeledEditKHPerson", QStringLiteral("对方代表："));

    auto* right = new QFormLayout;
    // chooseService fills this edit together with the unit and price edits below, all from one
    // picked service.
    LabeledEditCPMC
        = addPickedEdit(right, "LabeledEditCPMC", QStringLiteral("服务名称："), "BitBtn2", BitBtn2);
    LabeledEditDW = addEdit(right, "LabeledEditDW", QStringLiteral("计量单位："));
    LabeledEditDJ = addEdit(right, "LabeledEditDJ", QStringLiteral("服务价格："));
    LabeledEditFKZhuTi = addEdit(right, "LabeledEditFKZhuTi", QStringLiteral("反馈主题："));
    // Model and size (规格) are written as they stand but not shown.
    LabeledEditXHAO = new LabeledEdit(QStringLiteral("LabeledEditXHAO"), QStringLiteral("产品型号："), this);
    LabeledEditGG = new LabeledEdit(QStringLiteral("LabeledEditGG"), QStringLiteral("产品规格："), this);
    // Neither edit nor its caption is added to any layout; both are hidden, so they stay off
    // screen while newFor, loadRow and store still use them.
    for (LabeledEdit* hidden : { LabeledEditXHAO, LabeledEditGG }) {
        hidden->hide();
        hidden->EditLabel()->hide();
    }

    auto* memos = new QFormLayout;
    MemoFKReiN = addMemo(memos, "MemoFKReiN", QStringLiteral("反馈内容："));
    MemoJuTiYuanY = addMemo(memos, "MemoJuTiYuanY", QStringLiteral("具体原因："));
    MemoChuLIJieGuo = addMemo(memos, "MemoChuLIJieGuo", QStringLiteral("处理结果："));

    arrange(left, right, memos);
    setFixedSize(580, 400);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrmCustomerFanKui::chooseStaff);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmCustomerFanKui::chooseService);
    // Starts in the new-row state with no customer and today's date, so every field is defined
    // even before the caller runs newFor or loadRow.
    newFor({});
}

// Clearing m_recordKey makes the next store treat the dialog as a new row; the contact record
// number is kept only for that insert.
void TFrmCustomerFanKui::newFor(const QString& customerKey, std::optional<qint64> contactRecord)
{
    m_customerKey = customerKey;
    m_contactRecord = contactRecord;
    m_recordKey.clear();
    DateTimePickerFKRQ->setDate(QDate::currentDate());
    ComboBoxFangShi->setCurrentIndex(0);
    for (LabeledEdit* edit : { LabeledEditPerson, LabeledEditKHPerson, LabeledEditCPMC, LabeledEditDW,
             LabeledEditDJ, LabeledEditXHAO, LabeledEditGG, LabeledEditFKZhuTi })
        edit->clear();
    for (QPlainTextEdit* memo : { MemoFKReiN, MemoJuTiYuanY, MemoChuLIJieGuo })
        memo->clear();
}

void TFrmCustomerFanKui::loadRow(ClientDataSet& feedback)
{
    const auto text
        = [&feedback](const char* field) { return feedback.FieldByName(QLatin1String(field)).AsString(); };
    m_recordKey = text("N_ID");
    m_customerKey = text("N_KH_ID_FK");
    // Dropping any contact record left from an earlier newFor keeps store from writing a T_KH_TOCH
    // link for a row that already exists.
    m_contactRecord.reset();
    const QDateTime date = feedback.FieldByName(QStringLiteral("D_FK_DATE")).AsDateTime();
    // A null or unreadable D_FK_DATE gives an invalid QDateTime, which falls back to today rather
    // than leaving the picker on an old date.
    DateTimePickerFKRQ->setDate(date.isValid() ? date.date() : QDate::currentDate());
    // The stored channel is put into the edit text first, and the matching item is selected only
    // when findText finds one at index 0 or above.
    ComboBoxFangShi->setEditText(text("N_TYPE"));
    const int channel = ComboBoxFangShi->findText(text("N_TYPE"));
    if (channel >= 0)
        ComboBoxFangShi->setCurrentIndex(channel);
    // N_EMPL_ID_FK holds the staff name, as chooseStaff writes it, and N_PRO_ID holds the service
    // name, not keys.
    LabeledEditPerson->setText(text("N_EMPL_ID_FK"));
    LabeledEditKHPerson->setText(text("N_KH_DB_ID_FK"));
    LabeledEditCPMC->setText(text("N_PRO_ID"));
    LabeledEditFKZhuTi->setText(text("N_FK_NAME"));
    MemoFKReiN->setPlainText(text("N_CONTECT"));
    MemoJuTiYuanY->setPlainText(text("N_REASON"));
    LabeledEditDW->setText(text("N_PRO_DW"));
    LabeledEditDJ->setText(text("N_PRO_DJ"));
    LabeledEditXHAO->setText(text("N_PRO_XH"));
    LabeledEditGG->setText(text("N_PRO_GG"));
    MemoChuLIJieGuo->setPlainText(text("N_RESULT"));
}

void TFrmCustomerFanKui::chooseStaff()
{
    // A cancelled pick yields an empty result and leaves the field unchanged; only the staff
    // member's name is kept.
    if (const auto staff = pick<TfrmSelect_Person>(this))
        LabeledEditPerson->setText(staff->name);
}

void TFrmCustomerFanKui::chooseService()
{
    // Name, price and unit are set together from the picked service; on cancel all three stay as
    // they were.
    if (const auto service = pickService(this)) {
        LabeledEditCPMC->setText(service->name);
        LabeledEditDJ->setText(service->price);
        LabeledEditDW->setText(service->unit);
    }
}

void TFrmCustomerFanKui::store()
{
    // Dates go out as yyyy-MM-dd text, and SavedBy::now supplies the registering user's name and
    // code and the save date.
    const SavedBy by = SavedBy::now();
    SqlRow row;
    row.set(QStringLiteral("D_FK_DATE"), DateTimePickerFKRQ->date().toString(QStringLiteral("yyyy-MM-dd")))
        .set(QStringLiteral("N_TYPE"), ComboBoxFangShi->currentText())
        .set(QStringLiteral("N_EMPL_ID_FK"), LabeledEditPerson->text())
        .set(QStringLiteral("N_KH_DB_ID_FK"), LabeledEditKHPerson->text())
        .set(QStringLiteral("N_PRO_ID"), LabeledEditCPMC->text())
        .set(QStringLiteral("N_FK_NAME"), LabeledEditFKZhuTi->text())
        .set(QStringLiteral("N_CONTECT"), MemoFKReiN->toPlainText())
        .set(QStringLiteral("N_REASON"), MemoJuTiYuanY->toPlainText())
        .set(QStringLiteral("N_PRO_DW"), LabeledEditDW->text())
        .set(QStringLiteral("N_PRO_DJ"), LabeledEditDJ->text())
        .set(QStringLiteral("N_PRO_XH"), LabeledEditXHAO->text())
        .set(QStringLiteral("N_PRO_GG"), LabeledEditGG->text())
        .set(QStringLiteral("N_RESULT"), MemoChuLIJieGuo->toPlainText())
        .set(QStringLiteral("N_REG_NAME"), by.name)
        .set(QStringLiteral("N_REG_ID_FK"), by.code)
        .set(QStringLiteral("D_DATE"), by.date);
    // Key, row and the contact record's link together: all or nothing.
    m_recordKey = storeKeyedRow(
        QStringLiteral("T_KH_STATE"), row, m_recordKey, m_customerKey, [&](const QString& key) {
            // Only feedback opened through newFor with a contact record writes the link; the new
            // row's key is quoted as text, while the record number is an integer and goes in
            // unquoted.
            if (m_contactRecord)
                ExecSQLText(*frmDataModule->ADOQryComm,
                    QStringLiteral("update T_KH_TOCH set N_XQ = %1 where N_ID = %2")
                        .arg(sqlQuote(key))
                        .arg(*m_contactRecord));
        });
}

} // namespace qxd
