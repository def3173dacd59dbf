/*
 * Shows and edits customer appointments stored in T_KH_YUYUE, one record at a time, in a
 * fixed-size dialog. build() lays out the toolbar, the fields and the reminder boxes. It then
 * gives a RecordCard this dialog, the shared scan query, the toolbar buttons and the message
 * texts, and the card opens the browse query ordered by N_ID. showRecord, clearForm,
 * setEntryEnabled, prepareNew, checkEntry, writeRecord and logRemark move data between the current
 * row, the widgets and SQL statements. The customer code, the representative id and the number are
 * kept in member fields that no widget shows. Before modifying, removing or updating, the stored
 * sign-off state is read again from the server, and a signed-off appointment is refused.
 */
#include "client/sales/KeHuYuYue.h"

#include "client/customers/SelectCustomer.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/FormHelp.h"
#include "common/kit/Picker.h"
#include "common/kit/PrintMenu.h"
#include "common/pattern/FormToolBar.h"
#include "common/report/ReportRunner.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

// The N_QS_ID_FK value that marks an appointment as signed off. showRecord and shownIsSignedOff
// treat any other value as not signed off.
const QString kSignedOff = QStringLiteral("已签收");
const QString kNotSignedOff = QStringLiteral("未签收");
// Every appointment, in number order so that navigation is stable.
const QString kBrowseSql = QStringLiteral("select * from T_KH_YUYUE order by N_ID");

// A reminder box: digits only (backspace still works), empty means 1.
QLineEdit* makeDayBox(const char* name, QWidget* parent)
{
    // The validator accepts zero to four digits. It is parented to the box, so it is deleted
    // together with the box.
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), box));
    box->setMaxLength(4);
    box->setFixedWidth(48);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QString dayText(QLineEdit* box)
{
    // Normalises a reminder count: empty or blank becomes "1", and toInt drops leading zeros, so
    // "007" gives "7" and "0000" gives "0".
    const QString text = box->text().trimmed();
    return text.isEmpty() ? QStringLiteral("1") : QString::number(text.toInt());
}

} // namespace

TFrmKeHuYuYue::TFrmKeHuYuYue(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    // With no key, the card is handed only the browse query, and every toolbar button stays
    // available to it.
    build(false);
    m_card->open(kBrowseSql);
}

TFrmKeHuYuYue::TFrmKeHuYuYue(QWidget* parent, const QString& appointmentKey, bool viewOnly)
    : QDialog(parent, kFixedDialogFrame)
{
    // The view-only choice is fixed at construction; appointmentKey goes to the card's open
    // together with the same browse query.
    build(viewOnly);
    m_card->open(kBrowseSql, appointmentKey);
}

void TFrmKeHuYuYue::build(bool viewOnly)
{
    setObjectName(QStringLiteral("FrmKeHuYuYue"));
    setWindowTitle(QStringLiteral("客户预约"));

    ToolBar1 = new FormToolBar(this);
    const auto addButton = [this](const char* name, const QString& caption, int icon = -1) {
        return ToolBar1->addButton(QLatin1String(name), caption, icon);
    };
    ToolBtnFirst = addButton("ToolBtnFirst", QStringLiteral("首张"), QStyle::SP_MediaSkipBackward);
    ToolBtnPrior = addButton("ToolBtnPrior", QStringLiteral("上张"), QStyle::SP_MediaSeekBackward);
    ToolBtnNext = addButton("ToolBtnNext", QStringLiteral("下张"), QStyle::SP_MediaSeekForward);
    ToolBtnLast = addButton("ToolBtnLast", QStringLiteral("末张"), QStyle::SP_MediaSkipForward);
    ToolBar1->addSeparator();
    ToolBtnNew = addButton("ToolBtnNew", QStringLiteral("新增"));
    ToolBtnMod = addButton("ToolBtnMod", QStringLiteral("修改"));
    ToolBtnDel = addButton("ToolBtnDel", QStringLiteral("删除"));
    ToolBar1->addSeparator();
    ToolBtnSave = addButton("ToolBtnSave", QStringLiteral("保存"));
    ToolBtnCancel = addButton("ToolBtnCancel", QStringLiteral("取消"));
    ToolBar1->addSeparator();
    ToolBtnPrint = addButton("ToolBtnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    ToolButton1 = addButton("ToolButton1", QStringLiteral("帮助"));
    ToolBtnClose = addButton("ToolBtnClose", QStringLiteral("关闭"));

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    ComboBoxFangS = new QComboBox(this);
    ComboBoxFangS->setObjectName(QStringLiteral("ComboBoxFangS"));
    // Editable, so a manner outside the five listed ratings can be typed; it is stored as whatever
    // text the combo holds.
    ComboBoxFangS->setEditable(true);
    ComboBoxFangS->addItems({ QStringLiteral("很好"), QStringLiteral("好"), QStringLiteral("一般"),
        QStringLiteral("不好"), QStringLiteral("很不好") });
    // Only the attending person and the customer name get a "..." chooser; the customer
    // representative is typed or comes from the record.
    LabeledEditPerson
        = new LabeledEdit(QStringLiteral("LabeledEditPerson"), QStringLiteral("赴约人员："), this);
    BitBtn2 = new QPushButton(QStringLiteral("..."), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("选择赴约人员"));
    BitBtn2->setAutoDefault(false);
    BitBtn2->setFixedWidth(28);
    LabeledEditKHPerson
        = new LabeledEdit(QStringLiteral("LabeledEditKHPerson"), QStringLiteral("客户代表："), this);
    LabeledEditKHMC = new LabeledEdit(QStringLiteral("LabeledEditKHMC"), QStringLiteral("客户名称："), this);
    BitBtn1 = new QPushButton(QStringLiteral("..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("选择客户"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setFixedWidth(28);
    LabeledEditTel = new LabeledEdit(QStringLiteral("LabeledEditTel"), QStringLiteral("电    话："), this);
    LabeledEditZhuTi
        = new LabeledEdit(QStringLiteral("LabeledEditZhuTi"), QStringLiteral("预约主题："), this);
    LabeledEditADDR = new LabeledEdit(QStringLiteral("LabeledEditADDR"), QStringLiteral("预约地址："), this);
    MemoNeiR = new QPlainTextEdit(this);
    MemoNeiR->setObjectName(QStringLiteral("MemoNeiR"));
    MemoNeiR->setTabChangesFocus(true);

    GroupBox1 = new QGroupBox(QStringLiteral("提醒设置"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CheckBoxDangQ = new QCheckBox(QStringLiteral("只对当前用户提醒"), GroupBox1);
    CheckBoxDangQ->setObjectName(QStringLiteral("CheckBoxDangQ"));
    EditBefore = makeDayBox("EditBefore", GroupBox1);
    EditNum = makeDayBox("EditNum", GroupBox1);
    auto* reminders = new QHBoxLayout(GroupBox1);
    reminders->addWidget(CheckBoxDangQ);
    reminders->addSpacing(24);
    reminders->addWidget(new QLabel(QStringLiteral("提前"), GroupBox1));
    reminders->addWidget(EditBefore);
    reminders->addWidget(new QLabel(QStringLiteral("天提醒"), GroupBox1));
    reminders->addSpacing(24);
    reminders->addWidget(new QLabel(QStringLiteral("每"), GroupBox1));
    reminders->addWidget(EditNum);
    reminders->addWidget(new QLabel(QStringLiteral("天提醒一次"), GroupBox1));
    reminders->addStretch(1);

    // Shows the sign-off state in bold red; showRecord and prepareNew set it and clearForm empties
    // it.
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    QFont stateFont = Label6->font();
    stateFont.setBold(true);
    Label6->setFont(stateFont);
    Label6->setStyleSheet(QStringLiteral("color: red;"));

    auto* fields = new QGridLayout;
    fields->setContentsMargins(12, 10, 12, 6);
    fields->setHorizontalSpacing(8);
    // Puts an edit and its "..." button into one grid cell, with the edit taking all the spare
    // width.
    const auto withButton = [this](QWidget* edit, QWidget* button) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(edit, 1);
        row->addWidget(button);
        return row;
    };
    auto* dateLabel = new QLabel(QStringLiteral("预约日期："), this);
    dateLabel->setBuddy(DateTimePicker1);
    auto* mannerLabel = new QLabel(QStringLiteral("预约方式："), this);
    mannerLabel->setBuddy(ComboBoxFangS);
    fields->addWidget(dateLabel, 0, 0);
    fields->addWidget(DateTimePicker1, 0, 1);
    fields->addWidget(mannerLabel, 0, 2);
    fields->addWidget(ComboBoxFangS, 0, 3);
    // Each LabeledEdit's caption label goes in the column to the left of its edit, so the labels
    // line up in columns 0 and 2.
    fields->addWidget(LabeledEditPerson->EditLabel(), 1, 0);
    fields->addLayout(withButton(LabeledEditPerson, BitBtn2), 1, 1);
    fields->addWidget(LabeledEditKHPerson->EditLabel(), 1, 2);
    fields->addWidget(LabeledEditKHPerson, 1, 3);
    fields->addWidget(LabeledEditKHMC->EditLabel(), 2, 0);
    fields->addLayout(withButton(LabeledEditKHMC, BitBtn1), 2, 1);
    fields->addWidget(LabeledEditTel->EditLabel(), 2, 2);
    fields->addWidget(LabeledEditTel, 2, 3);
    fields->addWidget(LabeledEditZhuTi->EditLabel(), 3, 0);
    fields->addWidget(LabeledEditZhuTi, 3, 1, 1, 3);
    fields->addWidget(LabeledEditADDR->EditLabel(), 4, 0);
    fields->addWidget(LabeledEditADDR, 4, 1, 1, 3);
    auto* contentLabel = new QLabel(QStringLiteral("预约内容："), this);
    contentLabel->setBuddy(MemoNeiR);
    fields->addWidget(contentLabel, 5, 0, Qt::AlignTop);
    fields->addWidget(MemoNeiR, 5, 1, 1, 3);
    fields->addWidget(GroupBox1, 6, 0, 1, 4);
    fields->addWidget(Label6, 7, 0, 1, 4);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Two panels named StatusPanel0 and StatusPanel1; showStatus finds them by these names, so the
    // names and the count must stay in step with it.
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(220);
        StatusBar1->addWidget(panel);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(fields, 1);
    layout->addWidget(StatusBar1);
    setFixedSize(640, 470);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrmKeHuYuYue::chooseCustomer);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmKeHuYuYue::choosePerson);

    RecordCardTexts texts;
    texts.saveFailure = QStringLiteral("保存失败！");
    texts.deleteFailure = QStringLiteral("删除失败！");
    texts.deleteQuestion = QStringLiteral("确实要删除吗？");
    texts.deleteQuestionYesNo = true;
    texts.cancelNewQuestion.clear(); // "取消" does not ask
    texts.cancelModifyQuestion.clear();
    texts.closeQuestion = QStringLiteral("当前预约信息未保存，确定要关闭吗?");
    RecordButtons buttons = RecordButtons::byCaption(ToolBar1);
    if (viewOnly) {
        // Looking only: help and close are the only buttons the card drives.
        for (QToolButton* button : { ToolBtnFirst, ToolBtnPrior, ToolBtnNext, ToolBtnLast, ToolBtnNew,
                 ToolBtnMod, ToolBtnDel, ToolBtnSave, ToolBtnCancel, ToolBtnPrint })
            button->setEnabled(false);
        // A freshly built RecordButtons keeps every other slot as default construction leaves it,
        // and only help and close are copied over.
        RecordButtons only;
        only.help = buttons.help;
        only.close = buttons.close;
        buttons = only;
    }
    // The card works on frmDataModule->ADOQryScan, a data set held by the shared data module
    // rather than by this dialog.
    m_card = new RecordCard(this, this, frmDataModule->ADOQryScan, buttons, texts);
    // Any state other than browsing shows the current user and the server's date as maker and
    // date, instead of the maker and date of the row last shown.
    connect(m_card, &RecordCard::stateChanged, this, [this](RecordState state) {
        if (state == RecordState::Browse)
            return;
        QString today;
        try {
            today = ServerDateText(QStringLiteral("Date"));
        } catch (const DataError&) {
            // Only the status line would show it; the save reads it again.
        }
        showStatus(LoginUserName, today);
    });

    m_print = new PrintMenu(ToolBtnPrint, this);
    // The report gets the card's browse set as its data and the checkbox state as IsDangQ, either
    // "是" or "否".
    m_print->setTemplate(QStringLiteral("KeHuYuYue.fr3"), [this](ReportRunner& report) {
        report.setDataSet(m_card->browseSet());
        report.setVariable(QStringLiteral("IsDangQ"),
            CheckBoxDangQ->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
        return true;
    });
    installHelpKey(this);
}

void TFrmKeHuYuYue::showStatus(const QString& maker, const QString& date)
{
    // Looks up the panels that build() created; calling this before build() has added them would
    // dereference a null pointer.
    StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel0"))
        ->setText(QStringLiteral("制单人:") + maker);
    StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel1"))
        ->setText(QStringLiteral("制单日期:") + date);
}

void TFrmKeHuYuYue::chooseCustomer()
{
    // The name field and m_customerCode change together, and only when the chooser yields a
    // customer. writeRecord stores the code in N_KH_ID_FK and the displayed name in N_KH_ID_FKAME.
    if (const auto customer = pick<TFrmSelectCustomer>(this)) {
        LabeledEditKHMC->setText(customer->fullName);
        m_customerCode = customer->code;
    }
}

void TFrmKeHuYuYue::choosePerson()
{
    if (const auto person = pick<TfrmSelect_Person>(this))
        LabeledEditPerson->setText(person->name);
}

void TFrmKeHuYuYue::showRecord()
{
    // Every field is read from the card's browse set, the row the card currently stands on.
    ClientDataSet& row = *m_card->browseSet();
    const auto text = [&row](const char* field) { return row.FieldByName(QLatin1String(field)).AsString(); };
    m_number = text("N_ID");
    const QDateTime date = row.FieldByName(QStringLiteral("D_YY_DATE")).AsDateTime();
    // A row without a valid appointment date shows today's date instead.
    DateTimePicker1->setDate(date.isValid() ? date.date() : QDate::currentDate());
    ComboBoxFangS->setCurrentText(text("N_YY_TYPE"));
    LabeledEditPerson->setText(text("N_PRO_NAME"));
    LabeledEditKHMC->setText(text("N_KH_ID_FKAME"));
    LabeledEditKHPerson->setText(text("N_KH_DB_ID_NAME"));
    LabeledEditTel->setText(text("N_TEL"));
    LabeledEditZhuTi->setText(text("N_TITLE"));
    LabeledEditADDR->setText(text("N_ADD"));
    MemoNeiR->setPlainText(text("N_CONTECT"));
    EditBefore->setText(text("I_TX_DAY"));
    EditNum->setText(text("I_TX_PL"));
    // Keys that no widget shows are kept in members so that writeRecord can write them back.
    m_customerCode = text("N_KH_ID_FK");
    m_representativeId = text("N_KH_DB_ID_FK");
    CheckBoxDangQ->setChecked(row.FieldByName(QStringLiteral("B_CURRENT")).AsBoolean());
    // m_signedOff keeps the state as it was read; shownIsSignedOff falls back on it when the
    // server cannot answer.
    m_signedOff = text("N_QS_ID_FK") == kSignedOff;
    Label6->setText(m_signedOff ? QStringLiteral("已签收，将不在提示任何人员！") : kNotSignedOff);
    const QDateTime made = row.FieldByName(QStringLiteral("D_DATE")).AsDateTime();
    showStatus(text("N_REG_NAME"), made.isValid() ? made.toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void TFrmKeHuYuYue::clearForm()
{
    m_number.clear();
    m_customerCode.clear();
    m_representativeId.clear();
    m_signedOff = false;
    DateTimePicker1->setDate(QDate::currentDate());
    // Both the selection and the typed text are cleared, because the combo is editable.
    ComboBoxFangS->setCurrentIndex(-1);
    ComboBoxFangS->setEditText(QString());
    for (QLineEdit* edit : { static_cast<QLineEdit*>(LabeledEditPerson),
             static_cast<QLineEdit*>(LabeledEditKHMC), static_cast<QLineEdit*>(LabeledEditKHPerson),
             static_cast<QLineEdit*>(LabeledEditTel), static_cast<QLineEdit*>(LabeledEditZhuTi),
             static_cast<QLineEdit*>(LabeledEditADDR), EditBefore, EditNum })
        edit->clear();
    MemoNeiR->clear();
    CheckBoxDangQ->setChecked(false);
    Label6->clear();
    showStatus(QString(), QString());
}

void TFrmKeHuYuYue::setEntryEnabled(bool editing)
{
    // The date, the combo, the checkbox and the choosers are disabled outright, while the line
    // edits and the memo only become read-only, so their text stays readable and selectable while
    // browsing.
    DateTimePicker1->setEnabled(editing);
    ComboBoxFangS->setEnabled(editing);
    CheckBoxDangQ->setEnabled(editing);
    BitBtn1->setEnabled(editing);
    BitBtn2->setEnabled(editing);
    for (QLineEdit* edit : { static_cast<QLineEdit*>(LabeledEditPerson),
             static_cast<QLineEdit*>(LabeledEditKHMC), static_cast<QLineEdit*>(LabeledEditKHPerson),
             static_cast<QLineEdit*>(LabeledEditTel), static_cast<QLineEdit*>(LabeledEditZhuTi),
             static_cast<QLineEdit*>(LabeledEditADDR), EditBefore, EditNum })
        edit->setReadOnly(!editing);
    MemoNeiR->setReadOnly(!editing);
    if (editing)
        LabeledEditZhuTi->setFocus();
}

void TFrmKeHuYuYue::prepareNew()
{
    // The number is taken at once; a cancelled entry leaves a gap.
    m_number = QStringLiteral("YY") + NextBillNo(QStringLiteral("T_KH_YUYUE"), 1);
    // A new appointment starts with a one-day repeat and the not-signed-off state.
    EditNum->setText(QStringLiteral("1"));
    Label6->setText(kNotSignedOff);
}

bool TFrmKeHuYuYue::shownIsSignedOff() const
{
    // The stored state of the shown appointment: it may have been signed off
    // elsewhere since it was read; the shown row stands when the server cannot say.
    try {
        // The probe runs on ADOQryComm2, a different data set from the ADOQryComm that writeRecord
        // executes its statements with.
        ClientDataSet& probe = *frmDataModule->ADOQryComm2;
        OpenSQLText(
            probe, QStringLiteral("select N_QS_ID_FK from T_KH_YUYUE where N_ID = ") + sqlQuote(m_number));
        // When the server no longer has the row, the state falls back to m_signedOff, just as it
        // does on a DataError.
        if (!probe.IsEmpty())
            return probe.FieldByName(QStringLiteral("N_QS_ID_FK")).AsString() == kSignedOff;
    } catch (const DataError&) {
    }
    return m_signedOff;
}

bool TFrmKeHuYuYue::mayModify()
{
    // Returning false after the message keeps the shown record from being modified.
    if (!shownIsSignedOff())
        return true;
    Dialogs::information(this, QStringLiteral("已签收单据，不能修改！"));
    return false;
}

bool TFrmKeHuYuYue::mayRemove()
{
    if (!shownIsSignedOff())
        return true;
    Dialogs::information(this, QStringLiteral("已签收单据，不能删除！"));
    return false;
}

bool TFrmKeHuYuYue::checkEntry()
{
    // The subject is the only required field, and a subject of blanks only counts as empty.
    if (LabeledEditZhuTi->text().trimmed().isEmpty()) {
        Dialogs::information(this, QStringLiteral("请输入客户预约主题！"));
        LabeledEditZhuTi->setFocus();
        return false;
    }
    // The boxes are rewritten with their normalised values, so an empty EditBefore shows "1" after
    // a successful check.
    EditBefore->setText(dayText(EditBefore));
    EditNum->setText(dayText(EditNum));
    return true;
}

void TFrmKeHuYuYue::writeRecord(RecordOperation operation)
{
    ClientDataSet& command = *frmDataModule->ADOQryComm;
    if (operation == RecordOperation::Delete) {
        // Deleting needs only the number; none of the other fields is read.
        ExecSQLText(command, QStringLiteral("delete from T_KH_YUYUE where N_ID = ") + sqlQuote(m_number));
        return;
    }
    // The date is read before any statement runs, so a DataError from the server leaves
    // writeRecord without writing anything.
    const QString today = ServerDateText(QStringLiteral("Date"));
    // Column and value of every field the card writes, in the table's order.
    const QList<QPair<QString, QString>> values {
        { QStringLiteral("D_YY_DATE"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")) },
        { QStringLiteral("N_YY_TYPE"), ComboBoxFangS->currentText() },
        { QStringLiteral("N_PRO_NAME"), LabeledEditPerson->text() },
        { QStringLiteral("N_KH_ID_FK"), m_customerCode },
        { QStringLiteral("N_KH_ID_FKAME"), LabeledEditKHMC->text() },
        { QStringLiteral("N_KH_DB_ID_FK"),
            operation == RecordOperation::Insert ? QString() : m_representativeId },
        { QStringLiteral("N_KH_DB_ID_NAME"), LabeledEditKHPerson->text() },
        { QStringLiteral("N_TEL"), LabeledEditTel->text() },
        { QStringLiteral("N_TITLE"), LabeledEditZhuTi->text() },
        { QStringLiteral("N_ADD"), LabeledEditADDR->text() },
        { QStringLiteral("N_CONTECT"), MemoNeiR->toPlainText() },
        { QStringLiteral("I_TX_DAY"), dayText(EditBefore) },
        { QStringLiteral("I_TX_PL"), dayText(EditNum) },
        { QStringLiteral("B_CURRENT"),
            CheckBoxDangQ->isChecked() ? QStringLiteral("1") : QStringLiteral("0") },
        { QStringLiteral("D_DATE"), today },
        { QStringLiteral("N_REG_ID_FK"), LoginUserCode },
        { QStringLiteral("N_REG_NAME"), LoginUserName },
    };
    // The insert lists N_ID and the sign-off column first, so a new appointment always starts as
    // 未签收, followed by every pair in values. Each value goes through sqlQuote, the day counts and
    // the 0/1 flag included.
    if (operation == RecordOperation::Insert) {
        QStringList columns { QStringLiteral("N_ID"), QStringLiteral("N_QS_ID_FK") };
        QStringList quoted { sqlQuote(m_number), sqlQuote(kNotSignedOff) };
        for (const auto& [column, value] : values) {
            columns << column;
            quoted << sqlQuote(value);
        }
        ExecSQLText(command,
            QStringLiteral("insert into T_KH_YUYUE(%1) values(%2)")
                .arg(columns.join(QStringLiteral(", ")), quoted.join(QStringLiteral(", "))));
        return;
    }
    // Signed off elsewhere while it was being modified: keep the signed-off row.
    if (shownIsSignedOff())
        throw RecordRefusal(QStringLiteral("已签收单据，不能修改！"));
    // The update rewrites every pair, so D_DATE, N_REG_ID_FK and N_REG_NAME become today's server
    // date and the current user on each modification.
    QStringList assignments;
    for (const auto& [column, value] : values)
        assignments << column + QStringLiteral(" = ") + sqlQuote(value);
    // The sign-off columns are not touched.
    ExecSQLText(command,
        QStringLiteral("update T_KH_YUYUE set %1 where N_ID = %2")
            .arg(assignments.join(QStringLiteral(", ")), sqlQuote(m_number)));
}

QString TFrmKeHuYuYue::logRemark(RecordOperation operation) const
{
    // Delete has no return inside the switch; it falls through to the statement after the switch,
    // which any other value would also reach.
    switch (operation) {
    case RecordOperation::Insert:
        return QStringLiteral("新增客户预约：") + m_number;
    case RecordOperation::Update:
        return QStringLiteral("修改客户预约：") + m_number;
    case RecordOperation::Delete:
        break;
    }
    return QStringLiteral("删除客户预约：") + m_number;
}

void TFrmKeHuYuYue::reject()
{
    // Esc and the window's close button both go through reject(), and the dialog closes only when
    // the card's mayClose agrees. The card was given closeQuestion to ask about an unsaved
    // appointment.
    if (m_card->mayClose())
        QDialog::reject();
}

} // namespace qxd
