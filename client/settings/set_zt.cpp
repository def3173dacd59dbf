/*
 * Account-set (帐套) maintenance: a grid over table ZT, an entry strip and a toolbar, driven by
 * RecordCard, which calls this class's hooks to show, check, write and log rows. openAccountSets
 * connects the base database with ConnectBaseZT before opening the list. m_baseConnected records
 * that connection so FreeBaseZT is sent once, on close, on destruction or after a failed open.
 * Writes run under transaction method StingBaseZT, and inserts and deletes also have the server
 * create or remove each set's database.
 */
#include "client/settings/set_zt.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/kit/FormHelp.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

// The limit of 10 is checked twice: mayStartNew counts rows before entry, and writeRecord refuses
// a first free number above 10 inside the transaction.
constexpr int kMaxAccountSets = 10;
const QString kBaseProvider = QStringLiteral("DataSetProviderBase");
const QString kListSql = QStringLiteral("select * from ZT order by ZTBH asc");
const QString kListFailure = QStringLiteral("读取帐套失败！");
const QString kSaveFailure = QStringLiteral("保存失败！");

// Date text such as four-digit year, month and day joined by dashes, written to CJSJ on both
// insert and update.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TfrmSet_zt::TfrmSet_zt(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("frmSet_zt"));
    setWindowTitle(QStringLiteral("帐套设置"));

    ToolBar1 = new FormToolBar(this);
    const auto addButton = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon) {
        return ToolBar1->addButton(QLatin1String(name), caption, icon);
    };
    ToolBtnAdd = addButton("ToolBtnAdd", QStringLiteral("增加"), QStyle::SP_FileIcon);
    ToolBtnDel = addButton("ToolBtnDel", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolBtnMod = addButton("ToolBtnMod", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    ToolBar1->addSeparator();
    ToolBtnSave = addButton("ToolBtnSave", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    ToolBtnCancel = addButton("ToolBtnCancel", QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    ToolBar1->addSeparator();
    ToolBtnHelp = addButton("ToolBtnHelp", QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnExit = addButton("ToolBtnExit", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);

    EditUser_Name = new LabeledEdit(QStringLiteral("EditUser_Name"), QStringLiteral("帐套名称："));
    EditNum = new LabeledEdit(QStringLiteral("EditNum"), QStringLiteral("帐套号："));
    EditNum->setReadOnly(true);
    EditReal_Name = new LabeledEdit(QStringLiteral("EditReal_Name"), QStringLiteral("备注："));
    auto* fields = new QFormLayout;
    fields->setContentsMargins(12, 8, 12, 4);
    for (LabeledEdit* edit : { EditNum, EditUser_Name, EditReal_Name })
        fields->addRow(edit->EditLabel(), edit);
    // Only the name box shows. The number and remark boxes, with their labels, stay hidden but
    // still carry values for writeRecord, checkEntry and recordKey.
    EditNum->setVisible(false);
    EditReal_Name->setVisible(false);
    EditNum->EditLabel()->setVisible(false);
    EditReal_Name->EditLabel()->setVisible(false);

    ADOQryResult = new ClientDataSet(QStringLiteral("ADOQryResult"), this);
    ADOQuery1 = new ClientDataSet(QStringLiteral("ADOQuery1"), this);
    frmDataModule->attach(ADOQryResult, kBaseProvider);
    frmDataModule->attach(ADOQuery1, kBaseProvider);
    DBGridResult = new DataGrid(this);
    DBGridResult->setObjectName(QStringLiteral("DBGridResult"));
    DBGridResult->setDataSet(ADOQryResult);
    DBGridResult->addColumn(QStringLiteral("ZTBH"), QStringLiteral("帐套号"), 44);
    DBGridResult->addColumn(QStringLiteral("ZTMC"), QStringLiteral("帐套名称"), 212);
    DBGridResult->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 0, {}, false);
    DBGridResult->addColumn(QStringLiteral("CJSJ"), QStringLiteral("创建/更新日期"), 101);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(
        new QLabel(QStringLiteral(" 说明：帐套与数据库是一一对应的，各帐套相互独立，都有自己的用户。")), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addLayout(fields);
    layout->addWidget(DBGridResult, 1);
    layout->addWidget(StatusBar1);
    resize(420, 360);

    RecordButtons buttons = RecordButtons::byCaption(ToolBar1);
    buttons.browseOnly = { DBGridResult };
    RecordCardTexts texts;
    texts.logSubsystem = QStringLiteral("系统功能");
    texts.transactionMethod = QStringLiteral("StingBaseZT");
    texts.saveFailure = kSaveFailure;
    texts.deleteFailure = QStringLiteral("该帐套正在使用，不能删除！");
    texts.deleteQuestion = QStringLiteral("确实要删除该帐套吗?");
    texts.deleteQuestionCaption.clear();
    texts.cancelNewQuestion.clear();
    texts.cancelModifyQuestion.clear();
    texts.closeQuestion = QStringLiteral("当前帐套信息未保存，确定要关闭吗?");
    texts.loadFailure = kListFailure;
    m_card = new RecordCard(this, this, ADOQryResult, buttons, texts);
    // A row change refreshes the edits only while browsing, so moving in the grid during an edit
    // does not overwrite typed text.
    connect(DBGridResult, &DataGrid::currentRowChanged, m_card, [this] {
        if (!m_card->isEditing())
            m_card->showCurrent();
    });
    installHelpKey(this);
}

TfrmSet_zt::~TfrmSet_zt()
{
    // Covers a dialog destroyed without going through reject; a second release does nothing.
    releaseBaseDatabase();
}

bool TfrmSet_zt::openAccountSets()
{
    // m_baseConnected becomes true only if ConnectBaseZT returns without throwing. If the list
    // then fails to open, the connection is released again and false is returned.
    const bool connected = RunShowingFailure(this, kListFailure, [this] {
        frmDataModule->callServer(QStringLiteral("ConnectBaseZT"));
        m_baseConnected = true;
    });
    if (connected && m_card->open(kListSql))
        return true;
    releaseBaseDatabase();
    return false;
}

void TfrmSet_zt::reject()
{
    // A refused close keeps both the dialog and the base connection.
    if (!m_card->mayClose())
        return;
    releaseBaseDatabase();
    QDialog::reject();
}

void TfrmSet_zt::releaseBaseDatabase()
{
    if (!m_baseConnected || !frmDataModule)
        return;
    // The flag is cleared before the call, so a failing FreeBaseZT is not sent again on a later
    // release.
    m_baseConnected = false;
    try {
        frmDataModule->callServer(QStringLiteral("FreeBaseZT"));
    } catch (const DataError&) {
        // Without a connection the server has released it already.
    }
}

void TfrmSet_zt::showRecord()
{
    EditNum->setText(ADOQryResult->FieldByName(QStringLiteral("ztbh")).AsString());
    EditUser_Name->setText(ADOQryResult->FieldByName(QStringLiteral("ztmc")).AsString());
    EditReal_Name->setText(ADOQryResult->FieldByName(QStringLiteral("bz")).AsString());
}

void TfrmSet_zt::clearForm()
{
    for (LabeledEdit* edit : { EditNum, EditUser_Name, EditReal_Name })
        edit->clear();
}

void TfrmSet_zt::setEntryEnabled(bool editing)
{
    EditUser_Name->setReadOnly(!editing);
    EditReal_Name->setReadOnly(!editing);
    if (editing)
        EditUser_Name->setFocus();
}

bool TfrmSet_zt::selectedIsCurrentAccountSet() const
{
    // Compares the number box with the text of LoginAccountSet before its first '.'. For example,
    // a login of "3.x" matches set "3".
    return EditNum->text() == LoginAccountSet.section(u'.', 0, 0);
}

bool TfrmSet_zt::mayStartNew()
{
    if (!RunShowingFailure(
            this, kListFailure, [this] { OpenSQLText(*ADOQuery1, QStringLiteral("select ZTBH from ZT")); }))
        return false;
    // For example, 9 existing sets allow a new one, and 10 refuse it.
    if (ADOQuery1->RecordCount() < kMaxAccountSets)
        return true;
    Dialogs::information(this, QStringLiteral("帐套数量不能多于10个！"), QString());
    return false;
}

bool TfrmSet_zt::mayModify()
{
    if (!selectedIsCurrentAccountSet())
        return true;
    Dialogs::information(this, QStringLiteral("当前帐套名称不能修改!"));
    return false;
}

bool TfrmSet_zt::mayRemove()
{
    if (selectedIsCurrentAccountSet()) {
        Dialogs::information(this, QStringLiteral("当前帐套不能删除!"));
        return false;
    }
    // Set number "1" is the base set and can never be removed here.
    if (EditNum->text() == QLatin1String("1")) {
        Dialogs::information(this, QStringLiteral("基础帐套不能删除！"), QString());
        return false;
    }
    return true;
}

// The row and the database file come into being together: a copy that fails
// leaves no row (writeRecord), and a row that is not committed leaves no copy.
void TfrmSet_zt::saveFailed(RecordOperation)
{
    // m_uncommittedCopy is set only after CreateZT succeeded, so an insert that failed earlier has
    // no database to remove.
    if (m_uncommittedCopy.isEmpty())
        return;
    try {
        frmDataModule->callServer(QStringLiteral("DelZT"), { m_uncommittedCopy });
    } catch (const DataError&) {
        // A stray copy is replaced when this number is created again.
    }
    m_uncommittedCopy.clear();
}

bool TfrmSet_zt::checkEntry()
{
    const QString name = EditUser_Name->text().trimmed();
    if (name.isEmpty()) {
        Dialogs::information(this, QStringLiteral("帐套名称不能为空!"));
        EditUser_Name->setFocus();
        return false;
    }
    const bool adding = m_card->state() == RecordState::New;
    // A modification that keeps the stored name skips the duplicate query.
    if (!adding && name == ADOQryResult->FieldByName(QStringLiteral("ztmc")).AsString())
        return true;
    bool duplicate = false;
    const bool checked = RunShowingFailure(this, kSaveFailure, [&] {
        QString sql = QStringLiteral("select * from ZT where ztmc=%1").arg(sqlQuote(name));
        // When modifying, the set's own number is excluded so it does not count as its own
        // duplicate.
        if (!adding)
            sql += QStringLiteral(" and ztbh<>%1").arg(sqlQuote(EditNum->text()));
        OpenSQLText(*ADOQuery1, sql);
        duplicate = !ADOQuery1->IsEmpty();
    });
    if (checked && duplicate) {
        Dialogs::information(this, QStringLiteral("帐套名称重复，请重新输入!"));
        EditUser_Name->clear();
        EditUser_Name->setFocus();
    }
    // A failed query returns false without the duplicate message; RunShowingFailure reports it
    // under kSaveFailure.
    return checked && !duplicate;
}

void TfrmSet_zt::writeRecord(RecordOperation operation)
{
    const QString name = EditUser_Name->text().trimmed();
    switch (operation) {
    case RecordOperation::Insert: {
        // Read inside the base transaction, which holds the base database from
        // here on: a second workstation waits and then sees this row.
        const QString number = FirstFreeCode(*ADOQuery1, QStringLiteral("ZT"), QStringLiteral("ZTBH"));
        // For example, a first free number of "11" throws here, before any row or database is
        // made.
        if (number.toInt() > kMaxAccountSets)
            throw DataError(QStringLiteral("帐套数量不能多于10个！"));
        ExecSQLText(*ADOQuery1,
            QStringLiteral("insert into zt(bz, ztbh, ztmc, CJSJ)values(%1,%2, %3, %4)")
                .arg(sqlQuote(EditReal_Name->text()), sqlQuote(number), sqlQuote(name), sqlQuote(today())));
        try {
            // ConnectionLostError is caught first and rethrown unchanged. Any other DataError from
            // CreateZT becomes a refusal with its own caption.
            frmDataModule->callServer(QStringLiteral("CreateZT"), { number });
        } catch (const ConnectionLostError&) {
            throw;
        } catch (const DataError&) {
            throw RecordRefusal(QStringLiteral("帐套创建失败！"), QStringLiteral("提示!"));
        }
        m_uncommittedCopy = number;
        // The new number goes into the box so recordKey and later hooks see it.
        EditNum->setText(number);
        break;
    }
    case RecordOperation::Update:
        // The set number stays, while the name, remark and CJSJ are rewritten with today's date.
        ExecSQLText(*ADOQuery1,
            QStringLiteral("update ZT set ztmc= %1, bz= %2, CJSJ= %3 where ztbh= %4")
                .arg(sqlQuote(name), sqlQuote(EditReal_Name->text()), sqlQuote(today()),
                    sqlQuote(EditNum->text())));
        break;
    case RecordOperation::Delete:
        // The file goes first: a row is removed only when its database is gone,
        // so a set in use (or a file that cannot be removed) stays listed.
        frmDataModule->callServer(QStringLiteral("DelZT"), { EditNum->text() });
        ExecSQLText(
            *ADOQuery1, QStringLiteral("delete from ZT where ZTBH = %1").arg(sqlQuote(EditNum->text())));
        break;
    }
}

// The delete remark is the return after the switch, which Delete reaches by breaking out.
QString TfrmSet_zt::logRemark(RecordOperation operation) const
{
    const QString name = EditUser_Name->text().trimmed();
    switch (operation) {
    case RecordOperation::Insert:
        return QStringLiteral("新增帐套：") + name;
    case RecordOperation::Update:
        return QStringLiteral("修改帐套：") + name;
    case RecordOperation::Delete:
        break;
    }
    return QStringLiteral("删除帐套：") + name;
}

QString TfrmSet_zt::recordKey() const
{
    // After an insert, this is the number that writeRecord put into the box.
    return EditNum->text();
}

} // namespace qxd
