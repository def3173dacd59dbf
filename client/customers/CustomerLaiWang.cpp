/*
 * Builds and runs the contact record dialog: a type chooser of five radio buttons with free text
 * for 其他, a date, both representatives, subject, outcome and two memos. The mode decides what
 * store does: Add inserts a new T_KH_TOCH row with the customer key and chosen type, Modify locks
 * the type and updates the row by its number, writing back the detail link. The link N_XQ ties the
 * record to a feedback row or a price quote; openDetail opens or creates that detail and keeps
 * m_detailLink in step with what is stored. showTypeControls must run after every change of the
 * checked type.
 */
#include "client/customers/CustomerLaiWang.h"

#include "client/customers/CustomerFanKui.h"
#include "client/customers/PriceQuoteLink.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/kit/Picker.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

// These captions are both radio button texts and the values detailWanted and openDetail compare
// typeText against, so the two uses share one spelling.
const QString kFeedbackType = QStringLiteral("服务反馈");
const QString kQuoteType = QStringLiteral("客户报价");
const QString kOtherType = QStringLiteral("其他");

} // namespace

TFrmCustomerLaiWang::TFrmCustomerLaiWang(QWidget* parent, Mode mode)
    : CustomerDetailDialog(parent, QStringLiteral("FrmCustomerLaiWang"), QStringLiteral("来往信息"))
    , m_mode(mode)
{
    RadioGroup1 = new QGroupBox(QStringLiteral("信息类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_types = new QButtonGroup(this);
    // Pointers to the members let the loop assign RadioButton1 to RadioButton5; the loop index is
    // also each button's id in m_types, so id 4 is 其他.
    QRadioButton** buttons[] = { &RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4, &RadioButton5 };
    const QStringList captions { QStringLiteral("业务联系"), kFeedbackType, QStringLiteral("客户回访"),
        kQuoteType, kOtherType };
    auto* typeRow = new QHBoxLayout(RadioGroup1);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], RadioGroup1);
        button->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        m_types->addButton(button, i);
        typeRow->addWidget(button);
        *buttons[i] = button;
    }
    Edit1 = new QLineEdit(RadioGroup1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("其他信息类型"));
    Edit1->setFixedWidth(90);
    typeRow->addWidget(Edit1);
    typeRow->addStretch();
    CheckBox1 = new QCheckBox(QStringLiteral("是否填写详细信息"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(QStringLiteral("详细信息"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Not auto-default, so it never becomes the default button that Enter presses.
    Button1->setAutoDefault(false);

    auto* left = new QFormLayout;
    DateTimePickerJWRQ = new QDateEdit(this);
    DateTimePickerJWRQ->setObjectName(QStringLiteral("DateTimePickerJWRQ"));
    DateTimePickerJWRQ->setAccessibleName(QStringLiteral("交往日期："));
    DateTimePickerJWRQ->setCalendarPopup(true);
    DateTimePickerJWRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    left->addRow(QStringLiteral("交往日期："), DateTimePickerJWRQ);
    LabeledEditPerson
        = addPickedEdit(left, "LabeledEditPerson", QStringLiteral("我方代表："), "BitBtn2", BitBtn2);
    LabeledEditPerson->setInfoColor();
    auto* right = new QFormLayout;
    LabeledEditZhuTi = addEdit(right, "LabeledEditZhuTi", QStringLiteral("交往主题："));
    LabeledEditKHPerson = addEdit(right, "LabeledEditKHPerson", QStringLiteral("客户代表："));
    auto* memos = new QFormLayout;
    MemoQingKuang = addMemo(memos, "MemoQingKuang", QStringLiteral("交往情况："), 70);
    MemoZongJie = addMemo(memos, "MemoZongJie", QStringLiteral("交往总结："), 70);
    // The outcome combo joins the left column after the staff edit; newFor selects its first item,
    // 满意.
    ComboBoxJieGuo = addCombo(left, "ComboBoxJieGuo", QStringLiteral("交往结果："),
        { QStringLiteral("满意"), QStringLiteral("一般"), QStringLiteral("失望"), QStringLiteral("绝望") });

    auto* detailRow = new QHBoxLayout;
    detailRow->addWidget(CheckBox1);
    detailRow->addWidget(Button1);
    detailRow->addStretch();
    // arrange returns the dialog's vertical layout; the type group and then the detail row are
    // inserted above everything it placed.
    QVBoxLayout* layout = arrange(left, right, memos);
    layout->insertWidget(0, RadioGroup1);
    layout->insertLayout(1, detailRow);
    setFixedSize(600, 430);

    // In Modify mode the type cannot be changed, since store never writes N_TYPE there.
    RadioGroup1->setEnabled(mode == Mode::Add);
    connect(m_types, &QButtonGroup::idClicked, this, [this](int id) {
        // Choosing 其他 puts that caption back as the typed text, replacing what was typed before;
        // the control visibility then follows the new choice.
        if (id == 4)
            Edit1->setText(kOtherType);
        showTypeControls();
    });
    connect(Button1, &QPushButton::clicked, this, &TFrmCustomerLaiWang::openDetail);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmCustomerLaiWang::chooseStaff);
    // Starts as a new record with no customer, so every control has a defined state before newFor
    // or loadRow.
    newFor({});
}

void TFrmCustomerLaiWang::newFor(const QString& customerKey)
{
    m_customerKey = customerKey;
    // m_recordNumber 0 and an empty link mark a record not yet stored.
    m_recordNumber = 0;
    m_detailLink.clear();
    DateTimePickerJWRQ->setDate(QDate::currentDate());
    RadioButton1->setChecked(true);
    Edit1->setText(kOtherType);
    CheckBox1->setChecked(false);
    for (LabeledEdit* edit : { LabeledEditPerson, LabeledEditKHPerson, LabeledEditZhuTi })
        edit->clear();
    MemoQingKuang->clear();
    MemoZongJie->clear();
    ComboBoxJieGuo->setCurrentIndex(0);
    // setChecked does not emit idClicked, so the visibility is refreshed here by hand.
    showTypeControls();
}

void TFrmCustomerLaiWang::loadRow(ClientDataSet& records)
{
    const auto text
        = [&records](const char* field) { return records.FieldByName(QLatin1String(field)).AsString(); };
    m_recordNumber = records.FieldByName(QStringLiteral("N_ID")).AsInteger();
    // N_KH_ID is the customer key; N_KH_ID_FK below holds the customer representative's text.
    m_customerKey = text("N_KH_ID");
    m_detailLink = text("N_XQ");
    const QDateTime date = records.FieldByName(QStringLiteral("D_T_DATE")).AsDateTime();
    DateTimePickerJWRQ->setDate(date.isValid() ? date.date() : QDate::currentDate());
    LabeledEditPerson->setText(text("N_PER_ID_FK"));
    LabeledEditKHPerson->setText(text("N_KH_ID_FK"));
    LabeledEditZhuTi->setText(text("N_TITLE"));
    MemoQingKuang->setPlainText(text("N_QK"));
    MemoZongJie->setPlainText(text("N_ZHONGJIE"));
    // A stored outcome outside the list gives index -1, which clears the selection, and the text
    // is then shown as edit text.
    const int outcome = ComboBoxJieGuo->findText(text("N_JIEGOU"));
    ComboBoxJieGuo->setCurrentIndex(outcome);
    if (outcome < 0)
        ComboBoxJieGuo->setEditText(text("N_JIEGOU"));
    // A type that is none of the captions was typed for "其他".
    const QString type = text("N_TYPE");
    // Starts from 其他 and lets a matching caption override it; the group is exclusive, so checking
    // a match unchecks 其他. A stored 客户回访 selects RadioButton3, while 电话沟通 stays 其他 with that text
    // in Edit1.
    RadioButton5->setChecked(true);
    for (QAbstractButton* button : m_types->buttons())
        if (button != RadioButton5 && button->text() == type)
            button->setChecked(true);
    Edit1->setText(type);
    showTypeControls();
}

QString TFrmCustomerLaiWang::typeText() const
{
    // One button is always checked, since newFor and loadRow each check one and the exclusive
    // group keeps it so, which keeps checkedButton() non-null. A blank or all-space typed type
    // gives an empty string.
    return RadioButton5->isChecked() ? Edit1->text().trimmed() : m_types->checkedButton()->text();
}

bool TFrmCustomerLaiWang::detailWanted() const
{
    const QString type = typeText();
    // All three must hold: Add mode, the check box ticked and a type whose detail openDetail can
    // open.
    return m_mode == Mode::Add && CheckBox1->isChecked() && (type == kFeedbackType || type == kQuoteType);
}

void TFrmCustomerLaiWang::showTypeControls()
{
    // Controls follow the checked button, not typeText: Add mode with 服务反馈 or 客户报价 shows the check
    // box, Modify mode shows 详细信息, other types show neither.
    const bool hasDetail = RadioButton2->isChecked() || RadioButton4->isChecked();
    Edit1->setVisible(RadioButton5->isChecked());
    CheckBox1->setVisible(hasDetail && m_mode == Mode::Add);
    Button1->setVisible(hasDetail && m_mode == Mode::Modify);
}

bool TFrmCustomerLaiWang::checkEntry()
{
    // The type is stored once and never changed: a blank one is refused.
    if (m_mode == Mode::Add && typeText().isEmpty()) {
        // Every caption is non-empty, so only 其他 with a blank or space-only Edit1 fails here,
        // which is why focus goes to that edit.
        Dialogs::information(this, QStringLiteral("请输入信息类型！"));
        Edit1->setFocus();
        return false;
    }
    return true;
}

void TFrmCustomerLaiWang::store()
{
    const SavedBy by = SavedBy::now();
    SqlRow row;
    // These columns go into both the update and the insert; D_R_DATE takes the save date from
    // SavedBy.
    row.set(QStringLiteral("D_T_DATE"), DateTimePickerJWRQ->date().toString(QStringLiteral("yyyy-MM-dd")))
        .set(QStringLiteral("N_PER_ID_FK"), LabeledEditPerson->text())
        .set(QStringLiteral("N_KH_ID_FK"), LabeledEditKHPerson->text())
        .set(QStringLiteral("N_TITLE"), LabeledEditZhuTi->text())
        .set(QStringLiteral("N_QK"), MemoQingKuang->toPlainText())
        .set(QStringLiteral("N_ZHONGJIE"), MemoZongJie->toPlainText())
        .set(QStringLiteral("N_JIEGOU"), ComboBoxJieGuo->currentText())
        .set(QStringLiteral("N_REG_NAME"), by.name)
        .set(QStringLiteral("N_REG_ID_FK"), by.code)
        .set(QStringLiteral("D_R_DATE"), by.date);
    ClientDataSet& command = *frmDataModule->ADOQryComm;
    if (m_mode == Mode::Modify) {
        // The type stays as stored; the link may have been set through "详细信息".
        row.set(QStringLiteral("N_XQ"), m_detailLink);
        // Keyed by the record number loadRow read; N_KH_ID and N_TYPE are left as stored.
        ExecSQLText(command,
            row.updateOf(QStringLiteral("T_KH_TOCH"), QStringLiteral("N_ID = %1").arg(m_recordNumber)));
        return;
    }
    // Only a new record gets the customer key and the type.
    row.set(QStringLiteral("N_KH_ID"), m_customerKey).set(QStringLiteral("N_TYPE"), typeText());
    // The number InsertNumbered returns becomes m_recordNumber, which openFeedback and openQuote
    // use to link a detail, so openDetail needs the record stored first.
    m_recordNumber = InsertNumbered(QStringLiteral("T_KH_TOCH"), row.insertInto(QStringLiteral("T_KH_TOCH")),
        QStringLiteral("N_KH_ID"), m_customerKey);
}

void TFrmCustomerLaiWang::chooseStaff()
{
    if (const auto staff = pick<TfrmSelect_Person>(this))
        LabeledEditPerson->setText(staff->name);
}

void TFrmCustomerLaiWang::openDetail()
{
    // Chosen by the type text; any other type opens nothing.
    const QString type = typeText();
    if (type == kFeedbackType)
        openFeedback();
    else if (type == kQuoteType)
        openQuote();
}

void TFrmCustomerLaiWang::openFeedback()
{
    TFrmCustomerFanKui feedback(this);
    bool found = false;
    // With an empty link the read is skipped and found stays false; a failed read is shown and
    // nothing opens.
    if (!m_detailLink.isEmpty() && !RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
            ClientDataSet& read = *frmDataModule->ADOQryComm2;
            OpenSQLText(
                read, QStringLiteral("select * from T_KH_STATE where N_ID = %1").arg(sqlQuote(m_detailLink)));
            found = !read.IsEmpty();
            if (found)
                feedback.loadRow(read);
        }))
        return;
    // No row yet (or the linked one was deleted): a new one, linked as it is stored.
    if (!found)
        feedback.newFor(m_customerKey, m_recordNumber);
    // Only a newly inserted row changes the link; an existing feedback row keeps its key, so
    // m_detailLink stays as it was.
    if (feedback.exec() == QDialog::Accepted && !found)
        m_detailLink = feedback.recordKey();
}

void TFrmCustomerLaiWang::openQuote()
{
    const std::optional<QString> quote = openPriceQuote(this, m_detailLink, m_customerKey);
    // No result, or the number already linked, leaves the record and m_detailLink as they are.
    if (!quote || *quote == m_detailLink)
        return;
    // A quote saved just now is linked at once, like a new feedback row.
    if (RunShowingFailure(this, QStringLiteral("保存失败！"), [&] {
            // The quote number is quoted as text and the record number goes in as an integer;
            // m_detailLink changes only when this update succeeds.
            ExecSQLText(*frmDataModule->ADOQryComm,
                QStringLiteral("update T_KH_TOCH set N_XQ = %1 where N_ID = %2")
                    .arg(sqlQuote(*quote))
                    .arg(m_recordNumber));
        }))
        m_detailLink = *quote;
}

} // namespace qxd
