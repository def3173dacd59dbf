/*
 * Shows, adds, changes and deletes product returns in T_KH_RETURN on the entry template, whose
 * hooks it fills in: ShowRecord copies the browse set's current row into the fields, ClearForm and
 * PrepareNew ready a new entry with a fresh "TH" number, CheckEntry requires a product, and
 * WriteRecord turns the fields into a delete, insert or update. The template's state changes call
 * SetBrowseState or SetEditState, which lock or unlock every input together. m_number is the state
 * they share: ShowRecord and PrepareNew set it, and WriteRecord, RecordKey and RecordRemark use it
 * to address the row. The pickers only copy text into the fields; nothing is written until
 * WriteRecord.
 */
#include "client/sales/TuiHuoQK.h"

#include "client/customers/SelectCustomer.h"
#include "client/sales/select_Product2.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/PickButton.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/report/ReportRunner.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace qxd {

namespace {

// Every return, in number order so that navigation is stable.
const QString kBrowseSql = QStringLiteral("select * from T_KH_RETURN order by N_ID");

// The messages the template shows for this card; the delete question is asked as yes/no.
RecordCardTexts returnTexts()
{
    RecordCardTexts texts;
    texts.saveFailure = QStringLiteral("保存失败！");
    texts.deleteFailure = QStringLiteral("删除失败！");
    texts.deleteQuestion = QStringLiteral("确实要删除吗？");
    texts.deleteQuestionYesNo = true;
    texts.cancelNewQuestion.clear(); // "取消" does not ask
    texts.cancelModifyQuestion.clear();
    texts.closeQuestion = QStringLiteral("当前退货信息未保存，确定要关闭吗?");
    return texts;
}

// The caption is kept as the accessible name because buildFields reads it back as the text of the
// memo's label; Tab leaves the box instead of typing a tab.
QPlainTextEdit* memo(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    box->setTabChangesFocus(true);
    return box;
}

} // namespace

TFrmTuiHuoQK::TFrmTuiHuoQK(QWidget* parent)
    : TfrmPattern_Add(parent, returnTexts())
{
    setObjectName(QStringLiteral("FrmTuiHuoQK"));
    setWindowTitle(QStringLiteral("退货情况"));
    // The appointment card's bar and layout: no import, no title band.
    ToolBar1->setButtonVisible(ToolBtnIn, false);
    Panel1->hide();
    buildFields();

    // While editing: who saves and the server's date of the save.
    connect(card(), &RecordCard::stateChanged, this, [this](RecordState state) {
        if (state == RecordState::Browse)
            return;
        QString today;
        try {
            today = ServerDateText(QStringLiteral("Date"));
        } catch (const DataError&) {
            // Only the status line would show it; the save reads it again.
        }
        // If the server date could not be read, the line shows the caption with no date.
        setStatusText(1, QStringLiteral("制单日期:") + today);
    });
    // The report gets the whole browse set, so it prints every return in number order, not only
    // the shown one.
    setPrintTemplate(QStringLiteral("TuiHuoQK.fr3"), [this](ReportRunner& report) {
        report.setDataSet(browseSet());
        return true;
    });
    // Opened last, once every field and the status line handler exist.
    OpenBrowseSet(kBrowseSql);
}

void TFrmTuiHuoQK::buildFields()
{
    DateTimePicker1 = new QDateEdit(Panel2);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    ComboBoxFangS = new QComboBox(Panel2);
    ComboBoxFangS->setObjectName(QStringLiteral("ComboBoxFangS"));
    ComboBoxFangS->setEditable(true);
    ComboBoxFangS->addItems({ QStringLiteral("上门反馈"), QStringLiteral("电话反馈") });
    // Each LabeledEdit carries its own caption label, which placeEdit puts in the grid.
    const auto edit = [this](const char* name, const QString& caption) {
        return new LabeledEdit(QLatin1String(name), caption, Panel2);
    };
    LabeledEditPerson = edit("LabeledEditPerson", QStringLiteral("接收人员："));
    BitBtn2 = pickButton("BitBtn2", QStringLiteral("选择接收人员"), Panel2);
    LabeledEditKHPerson = edit("LabeledEditKHPerson", QStringLiteral("客户代表："));
    LabeledEditKHBM = edit("LabeledEditKHBM", QStringLiteral("客户编码："));
    LabeledEditKHMC = edit("LabeledEditKHMC", QStringLiteral("客户名称："));
    BitBtn1 = pickButton("BitBtn1", QStringLiteral("选择客户"), Panel2);
    LabeledEditChanPin = edit("LabeledEditChanPin", QStringLiteral("产品名称："));
    BitBtn3 = pickButton("BitBtn3", QStringLiteral("选择产品"), Panel2);
    LabeledEditGG = edit("LabeledEditGG", QStringLiteral("产品规格："));
    LabeledEditDJ = edit("LabeledEditDJ", QStringLiteral("产品单价："));
    LabeledEditXHAO = edit("LabeledEditXHAO", QStringLiteral("产品型号："));
    LabeledEditDW = edit("LabeledEditDW", QStringLiteral("计量单位："));
    LabeledEditNUM = edit("LabeledEditNUM", QStringLiteral("产品数量："));
    MemoNeiR = memo("MemoNeiR", QStringLiteral("退货内容："), Panel2);
    MemoYuanY = memo("MemoYuanY", QStringLiteral("退货原因："), Panel2);
    MemoJieGuo = memo("MemoJieGuo", QStringLiteral("处理结果："), Panel2);

    // Four columns: caption, input, caption, input; columns 1 and 3 stretch. For example
    // LabeledEditKHMC goes to row 1 with its label in column 2 and the edit plus BitBtn1 in column
    // 3.
    auto* fields = new QGridLayout(Panel2);
    fields->setContentsMargins(12, 10, 12, 6);
    fields->setHorizontalSpacing(8);
    const auto place = [this, fields](QWidget* input, const QString& caption, int row, int column) {
        auto* label = new QLabel(caption, Panel2);
        label->setBuddy(input);
        fields->addWidget(label, row, column);
        fields->addWidget(input, row, column + 1);
    };
    const auto placeEdit = [fields](LabeledEdit* input, int row, int column, QPushButton* button = nullptr) {
        fields->addWidget(input->EditLabel(), row, column);
        if (!button) {
            fields->addWidget(input, row, column + 1);
            return;
        }
        // The edit takes the spare width and the pick button keeps its own size beside it.
        auto* withButton = new QHBoxLayout;
        withButton->setSpacing(2);
        withButton->addWidget(input, 1);
        withButton->addWidget(button);
        fields->addLayout(withButton, row, column + 1);
    };
    place(DateTimePicker1, QStringLiteral("退货日期："), 0, 0);
    place(ComboBoxFangS, QStringLiteral("退货方式："), 0, 2);
    placeEdit(LabeledEditKHBM, 1, 0);
    placeEdit(LabeledEditKHMC, 1, 2, BitBtn1);
    placeEdit(LabeledEditKHPerson, 2, 0);
    placeEdit(LabeledEditPerson, 2, 2, BitBtn2);
    placeEdit(LabeledEditChanPin, 3, 0, BitBtn3);
    placeEdit(LabeledEditGG, 3, 2);
    placeEdit(LabeledEditXHAO, 4, 0);
    placeEdit(LabeledEditDW, 4, 2);
    placeEdit(LabeledEditDJ, 5, 0);
    placeEdit(LabeledEditNUM, 5, 2);
    // The memos take rows 6, 7 and 8 in memos() order, each spanning columns 1 to 3 with its
    // caption at the top of column 0.
    int row = 6;
    for (QPlainTextEdit* box : memos()) {
        auto* label = new QLabel(box->accessibleName(), Panel2);
        label->setBuddy(box);
        fields->addWidget(label, row, 0, Qt::AlignTop);
        fields->addWidget(box, row++, 1, 1, 3);
    }
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    setFixedSize(660, 560);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrmTuiHuoQK::chooseCustomer);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmTuiHuoQK::choosePerson);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrmTuiHuoQK::chooseProduct);
}

// The single-line fields, so that clearing and locking cannot miss one.
QList<LabeledEdit*> TFrmTuiHuoQK::edits() const
{
    return { LabeledEditPerson, LabeledEditKHPerson, LabeledEditKHBM, LabeledEditKHMC, LabeledEditChanPin,
        LabeledEditGG, LabeledEditDJ, LabeledEditXHAO, LabeledEditDW, LabeledEditNUM };
}

// Its order is also the order of the memo rows on the card.
QList<QPlainTextEdit*> TFrmTuiHuoQK::memos() const
{
    return { MemoNeiR, MemoYuanY, MemoJieGuo };
}

void TFrmTuiHuoQK::chooseCustomer()
{
    // A cancelled pick changes nothing; the customer representative field is not filled by this
    // picker.
    if (const auto customer = pick<TFrmSelectCustomer>(this)) {
        LabeledEditKHBM->setText(customer->code);
        LabeledEditKHMC->setText(customer->fullName);
    }
}

void TFrmTuiHuoQK::choosePerson()
{
    // The person's name, not a code, goes into the field that WriteRecord stores as N_EMPL_ID_FK.
    if (const auto person = pick<TfrmSelect_Person>(this))
        LabeledEditPerson->setText(person->name);
}

void TFrmTuiHuoQK::chooseProduct()
{
    // Name, price, size, model and unit in one step; the quantity stays.
    if (const auto product = pick<TfrmSelect_Product2>(this)) {
        // The product's name is what WriteRecord stores in N_PRO_ID.
        LabeledEditChanPin->setText(product->name);
        LabeledEditDJ->setText(product->price);
        LabeledEditGG->setText(product->size);
        LabeledEditXHAO->setText(product->model);
        LabeledEditDW->setText(product->unit);
    }
}

// Edits and memos are made read-only rather than disabled, while the date, the way and the pick
// buttons are disabled; entry starts at the product name.
void TFrmTuiHuoQK::setEntryEnabled(bool editing)
{
    DateTimePicker1->setEnabled(editing);
    ComboBoxFangS->setEnabled(editing);
    for (QPushButton* button : { BitBtn1, BitBtn2, BitBtn3 })
        button->setEnabled(editing);
    for (LabeledEdit* box : edits())
        box->setReadOnly(!editing);
    for (QPlainTextEdit* box : memos())
        box->setReadOnly(!editing);
    if (editing)
        LabeledEditChanPin->setFocus();
}

void TFrmTuiHuoQK::SetBrowseState()
{
    // Browsing shows the record but allows no change.
    setEntryEnabled(false);
}

void TFrmTuiHuoQK::SetEditState(bool)
{
    // Inserting and modifying unlock the same fields.
    setEntryEnabled(true);
}

void TFrmTuiHuoQK::ShowRecord()
{
    // Reads the current row of the browse set; each text comes back as the field's string form.
    ClientDataSet& row = *browseSet();
    const auto text = [&row](const char* field) { return row.FieldByName(QLatin1String(field)).AsString(); };
    m_number = text("N_ID");
    const QDateTime date = row.FieldByName(QStringLiteral("D_TH_DATE")).AsDateTime();
    // A row without a return date shows today.
    DateTimePicker1->setDate(date.isValid() ? date.date() : QDate::currentDate());
    // The combo is editable, so a stored way not in its list is still shown as typed text.
    ComboBoxFangS->setCurrentText(text("N_TYPE"));
    // Each edit with its column; WriteRecord writes the same pairs back.
    const std::pair<LabeledEdit*, const char*> columns[] = { { LabeledEditPerson, "N_EMPL_ID_FK" },
        { LabeledEditKHPerson, "N_KH_DB_ID_FK" }, { LabeledEditKHBM, "N_KH_ID_FK" },
        { LabeledEditKHMC, "N_TH_NAME" }, { LabeledEditChanPin, "N_PRO_ID" }, { LabeledEditGG, "N_PRO_GG" },
        { LabeledEditDJ, "N_PRO_DJ" }, { LabeledEditXHAO, "N_PRO_XH" }, { LabeledEditDW, "N_PRO_DW" },
        { LabeledEditNUM, "N_PRO_SL" } };
    for (const auto& [box, column] : columns)
        box->setText(text(column));
    MemoNeiR->setPlainText(text("N_CONTECT"));
    MemoYuanY->setPlainText(text("N_REASON"));
    MemoJieGuo->setPlainText(text("N_RESULT"));
    // D_DATE is the save date written by WriteRecord; an empty one leaves the caption alone.
    const QDateTime made = row.FieldByName(QStringLiteral("D_DATE")).AsDateTime();
    setStatusText(0, QStringLiteral("制单人:") + text("N_REG_NAME"));
    setStatusText(1,
        QStringLiteral("制单日期:")
            + (made.isValid() ? made.toString(QStringLiteral("yyyy-MM-dd")) : QString()));
}

void TFrmTuiHuoQK::ClearForm()
{
    m_number.clear();
    DateTimePicker1->setDate(QDate::currentDate());
    // Clearing the index alone would leave the typed text of the editable combo, so the text is
    // emptied too.
    ComboBoxFangS->setCurrentIndex(-1);
    ComboBoxFangS->setEditText(QString());
    for (LabeledEdit* box : edits())
        box->clear();
    for (QPlainTextEdit* box : memos())
        box->clear();
    setStatusText(0, QStringLiteral("制单人:"));
    setStatusText(1, QStringLiteral("制单日期:"));
}

void TFrmTuiHuoQK::PrepareNew()
{
    // The number is taken at once; a cancelled entry leaves a gap.
    m_number = QStringLiteral("TH") + NextBillNo(QStringLiteral("T_KH_RETURN"), 1);
}

bool TFrmTuiHuoQK::CheckEntry()
{
    // The product name is the only required field; blank means spaces only as well.
    if (LabeledEditChanPin->text().trimmed().isEmpty()) {
        Dialogs::information(this, QStringLiteral("请选择产品！"));
        LabeledEditChanPin->setFocus();
        return false;
    }
    return true;
}

void TFrmTuiHuoQK::WriteRecord(const QString& operation)
{
    // Every statement runs on the data module's shared command set.
    ClientDataSet& command = *frmDataModule->ADOQryComm;
    // The return number addresses the row in every operation; it is quoted as a SQL literal.
    const QString key = QStringLiteral("N_ID = ") + sqlQuote(m_number);
    if (operation == QLatin1String("delete")) {
        ExecSQLText(command, QStringLiteral("delete from T_KH_RETURN where ") + key);
        return;
    }
    const bool inserting = operation == QLatin1String("insert");
    if (!inserting) {
        // Deleted on another workstation while it was being modified: an
        // update of no row would be reported as saved.
        ClientDataSet& probe = *frmDataModule->ADOQryComm2;
        // Counts on a second shared set so the command set stays free for the update.
        OpenSQLText(probe, QStringLiteral("select count(*) from T_KH_RETURN where ") + key);
        if (probe.Fields(0).AsInteger() == 0)
            throw RecordRefusal(QStringLiteral("该退货记录已被删除，不能保存修改！"));
    }
    SqlRow row;
    // N_ID is written only on insert, so an update never changes the number.
    if (inserting)
        row.set(QStringLiteral("N_ID"), m_number);
    // Text fields are stored as typed; the date as yyyy-MM-dd.
    row.set(QStringLiteral("D_TH_DATE"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")))
        .set(QStringLiteral("N_TYPE"), ComboBoxFangS->currentText())
        .set(QStringLiteral("N_EMPL_ID_FK"), LabeledEditPerson->text())
        .set(QStringLiteral("N_KH_DB_ID_FK"), LabeledEditKHPerson->text())
        .set(QStringLiteral("N_KH_ID_FK"), LabeledEditKHBM->text())
        .set(QStringLiteral("N_TH_NAME"), LabeledEditKHMC->text())
        .set(QStringLiteral("N_PRO_ID"), LabeledEditChanPin->text())
        .set(QStringLiteral("N_PRO_GG"), LabeledEditGG->text())
        .set(QStringLiteral("N_PRO_DJ"), LabeledEditDJ->text())
        .set(QStringLiteral("N_PRO_XH"), LabeledEditXHAO->text())
        .set(QStringLiteral("N_PRO_DW"), LabeledEditDW->text())
        .set(QStringLiteral("N_PRO_SL"), LabeledEditNUM->text())
        .set(QStringLiteral("N_CONTECT"), MemoNeiR->toPlainText())
        .set(QStringLiteral("N_REASON"), MemoYuanY->toPlainText())
        .set(QStringLiteral("N_RESULT"), MemoJieGuo->toPlainText())
        .set(QStringLiteral("D_DATE"), ServerDateText(QStringLiteral("Date")))
        .set(QStringLiteral("N_REG_ID_FK"), LoginUserCode)
        .set(QStringLiteral("N_REG_NAME"), LoginUserName);
    ExecSQLText(command,
        inserting ? row.insertInto(QStringLiteral("T_KH_RETURN"))
                  : row.updateOf(QStringLiteral("T_KH_RETURN"), key));
}

// The remark names the operation and the return number.
QString TFrmTuiHuoQK::RecordRemark(RecordOperation operation) const
{
    switch (operation) {
    case RecordOperation::Insert:
        return QStringLiteral("新增退货情况：") + m_number;
    case RecordOperation::Update:
        return QStringLiteral("修改退货情况：") + m_number;
    case RecordOperation::Delete:
        // Delete, and any other value, falls through to the delete remark.
        break;
    }
    return QStringLiteral("删除退货情况：") + m_number;
}

} // namespace qxd
