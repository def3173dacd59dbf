#include "client/settings/set_zt.h"

#include "common/data/ClientDataSet.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/data/DataErrors.h"
#include "common/grid/DataGrid.h"
#include "common/data/DataModule.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/LabeledEdit.h"
#include "common/data/LoginState.h"
#include "common/core/SqlQuote.h"

#include <QDate>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

constexpr int kMaxAccountSets = 10;
const QString kBaseProvider = QStringLiteral("DataSetProviderBase");
const QString kListSql = QStringLiteral("select * from ZT order by ZTBH asc");
const QString kListFailure = QStringLiteral("读取帐套失败！");
const QString kSaveFailure = QStringLiteral("保存失败！");
const QString kBaseTransaction = QStringLiteral("StingBaseZT");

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
    EditReal_Name = new LabeledEdit(QStringLiteral("EditReal_Name"), QStringLiteral("备注："));
    auto* fields = new QFormLayout;
    fields->setContentsMargins(12, 8, 12, 4);
    for (LabeledEdit* edit : { EditNum, EditUser_Name, EditReal_Name })
        fields->addRow(edit->EditLabel(), edit);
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

    connect(ToolBtnAdd, &QToolButton::clicked, this, &TfrmSet_zt::onAdd);
    connect(ToolBtnDel, &QToolButton::clicked, this, &TfrmSet_zt::onDelete);
    connect(ToolBtnMod, &QToolButton::clicked, this, &TfrmSet_zt::onModify);
    connect(ToolBtnSave, &QToolButton::clicked, this, &TfrmSet_zt::onSave);
    connect(ToolBtnCancel, &QToolButton::clicked, this, &TfrmSet_zt::onCancel);
    connect(ToolBtnHelp, &QToolButton::clicked, this, [] { OpenHelpPage(); });
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::close);
    connect(DBGridResult, &DataGrid::currentRowChanged, this, [this] {
        showRow();
        setBrowseState();
    });
}

TfrmSet_zt::~TfrmSet_zt()
{
    releaseBaseDatabase();
}

bool TfrmSet_zt::openAccountSets()
{
    const bool opened = RunShowingFailure(this, kListFailure, [this] {
        frmDataModule->callServer(QStringLiteral("ConnectBaseZT"));
        m_baseConnected = true;
        reopenList({});
    });
    if (!opened)
        releaseBaseDatabase();
    return opened;
}

void TfrmSet_zt::reject()
{
    if (!Dialogs::mayClose(
            this, ToolBtnSave->isEnabled(), QStringLiteral("当前帐套信息未保存，确定要关闭吗?")))
        return;
    releaseBaseDatabase();
    QDialog::reject();
}

void TfrmSet_zt::releaseBaseDatabase()
{
    if (!m_baseConnected || !frmDataModule)
        return;
    m_baseConnected = false;
    try {
        frmDataModule->callServer(QStringLiteral("FreeBaseZT"));
    } catch (const DataError&) {
        // Without a connection the server has released it already.
    }
}

void TfrmSet_zt::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelpPage();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmSet_zt::setBrowseState()
{
    const bool hasRows = !ADOQryResult->IsEmpty();
    ToolBtnAdd->setEnabled(true);
    ToolBtnDel->setEnabled(hasRows);
    ToolBtnMod->setEnabled(hasRows);
    ToolBtnSave->setEnabled(false);
    ToolBtnCancel->setEnabled(false);
    if (!hasRows)
        clearBoxes();
    for (LabeledEdit* edit : { EditNum, EditUser_Name, EditReal_Name })
        edit->setReadOnly(true);
    DBGridResult->setEnabled(true);
}

void TfrmSet_zt::setEditState()
{
    ToolBtnAdd->setEnabled(false);
    ToolBtnDel->setEnabled(false);
    ToolBtnMod->setEnabled(false);
    ToolBtnSave->setEnabled(true);
    ToolBtnCancel->setEnabled(true);
    EditUser_Name->setReadOnly(false);
    EditReal_Name->setReadOnly(false);
    DBGridResult->setEnabled(false);
    EditUser_Name->setFocus();
}

void TfrmSet_zt::showRow()
{
    if (ADOQryResult->IsEmpty())
        return;
    EditNum->setText(ADOQryResult->FieldByName(QStringLiteral("ztbh")).AsString());
    EditUser_Name->setText(ADOQryResult->FieldByName(QStringLiteral("ztmc")).AsString());
    EditReal_Name->setText(ADOQryResult->FieldByName(QStringLiteral("bz")).AsString());
}

void TfrmSet_zt::clearBoxes()
{
    for (LabeledEdit* edit : { EditNum, EditUser_Name, EditReal_Name })
        edit->clear();
}

bool TfrmSet_zt::selectedIsCurrentAccountSet() const
{
    return EditNum->text() == LoginAccountSet.section(u'.', 0, 0);
}

void TfrmSet_zt::reopenList(const QString& number)
{
    OpenSQLText(*ADOQryResult, kListSql);
    if (!number.isEmpty())
        ADOQryResult->Locate(QStringLiteral("ztbh"), number);
    showRow();
    setBrowseState();
}

void TfrmSet_zt::onAdd()
{
    RunShowingFailure(this, kListFailure, [this] {
        OpenSQLText(*ADOQuery1, QStringLiteral("select * from ZT"));
        if (ADOQuery1->RecordCount() >= kMaxAccountSets) {
            Dialogs::information(this, QStringLiteral("帐套数量不能多于10个！"), QString());
            return;
        }
        QSet<qint64> used;
        for (ADOQuery1->First(); !ADOQuery1->Eof(); ADOQuery1->Next())
            used.insert(ADOQuery1->FieldByName(QStringLiteral("ZTBH")).AsInteger());
        qint64 number = 1;
        while (used.contains(number))
            ++number;
        m_newNumber = QString::number(number);
        m_mode = Mode::Add;
        clearBoxes();
        setEditState();
    });
}

void TfrmSet_zt::onModify()
{
    if (selectedIsCurrentAccountSet()) {
        Dialogs::information(this, QStringLiteral("当前帐套名称不能修改!"));
        return;
    }
    m_mode = Mode::Modify;
    setEditState();
}

void TfrmSet_zt::onSave()
{
    const QString name = EditUser_Name->text().trimmed();
    if (name.isEmpty()) {
        Dialogs::information(this, QStringLiteral("帐套名称不能为空!"));
        EditUser_Name->setFocus();
        return;
    }
    const bool adding = m_mode == Mode::Add;
    const QString selectedName = adding || ADOQryResult->IsEmpty()
        ? QString()
        : ADOQryResult->FieldByName(QStringLiteral("ztmc")).AsString();
    bool duplicate = false;
    const bool checked = RunShowingFailure(this, kSaveFailure, [&] {
        if (!adding && name == selectedName)
            return;
        QString sql = QStringLiteral("select * from ZT where ztmc=%1").arg(sqlQuote(name));
        if (!adding)
            sql += QStringLiteral(" and ztbh<>%1").arg(sqlQuote(EditNum->text()));
        OpenSQLText(*ADOQuery1, sql);
        duplicate = !ADOQuery1->IsEmpty();
    });
    if (!checked)
        return;
    if (duplicate) {
        Dialogs::information(this, QStringLiteral("帐套名称重复，请重新输入!"));
        EditUser_Name->clear();
        EditUser_Name->setFocus();
        return;
    }
    if (adding)
        saveNewAccountSet(name);
    else
        saveChangedAccountSet(name);
}

// The row and the database file come into being together: a copy that fails
// leaves no row, and a row that cannot be committed leaves no copy.
void TfrmSet_zt::saveNewAccountSet(const QString& name)
{
    enum class Step { Insert, CreateFile, Commit } step = Step::Insert;
    try {
        RunInTransaction(
            [&] {
                ExecSQLText(*ADOQuery1,
                    QStringLiteral("insert into zt(bz, ztbh, ztmc, CJSJ)values(%1,%2, %3, %4)")
                        .arg(sqlQuote(EditReal_Name->text()), sqlQuote(m_newNumber), sqlQuote(name),
                            sqlQuote(today())));
                step = Step::CreateFile;
                frmDataModule->callServer(QStringLiteral("CreateZT"), { m_newNumber });
                step = Step::Commit;
                LogRemark = QStringLiteral("新增帐套：") + name;
                WriteLog(QStringLiteral("系统功能"), LogRemark, QStringLiteral("新增"));
            },
            kBaseTransaction);
    } catch (const DataError& error) {
        if (step == Step::CreateFile) {
            Dialogs::information(this, QStringLiteral("帐套创建失败！"), QStringLiteral("提示!"));
            return;
        }
        if (step == Step::Commit)
            removeCopyQuietly(m_newNumber);
        ShowFailure(this, kSaveFailure, error);
        return;
    }
    EditNum->setText(m_newNumber);
    RunShowingFailure(this, kListFailure, [this] { reopenList(m_newNumber); });
}

void TfrmSet_zt::removeCopyQuietly(const QString& number)
{
    try {
        frmDataModule->callServer(QStringLiteral("DelZT"), { number });
    } catch (const DataError&) {
        // A stray copy is replaced when this number is created again.
    }
}

void TfrmSet_zt::saveChangedAccountSet(const QString& name)
{
    const QString number = EditNum->text();
    const bool saved = RunShowingFailure(this, kSaveFailure, [&] {
        RunInTransaction(
            [&] {
                ExecSQLText(*ADOQuery1,
                    QStringLiteral("update ZT set ztmc= %1, bz= %2, CJSJ= %3 where ztbh= %4")
                        .arg(sqlQuote(name), sqlQuote(EditReal_Name->text()), sqlQuote(today()),
                            sqlQuote(number)));
                LogRemark = QStringLiteral("修改帐套：") + name;
                WriteLog(QStringLiteral("系统功能"), LogRemark, QStringLiteral("修改"));
            },
            kBaseTransaction);
    });
    if (saved)
        RunShowingFailure(this, kListFailure, [&] { reopenList(number); });
}

// The file goes first: a row is removed only when its database is gone, so a
// set in use (or a file that cannot be removed) stays listed and the user is told.
void TfrmSet_zt::onDelete()
{
    if (ADOQryResult->IsEmpty())
        return;
    if (selectedIsCurrentAccountSet()) {
        Dialogs::information(this, QStringLiteral("当前帐套不能删除!"));
        return;
    }
    const QString number = EditNum->text();
    const QString name = EditUser_Name->text();
    if (number == QLatin1String("1")) {
        Dialogs::information(this, QStringLiteral("基础帐套不能删除！"), QString());
        return;
    }
    if (!Dialogs::confirm(this, QStringLiteral("确实要删除该帐套吗?"), QString()))
        return;
    try {
        frmDataModule->callServer(QStringLiteral("DelZT"), { number });
    } catch (const DataError& error) {
        ShowFailure(this, QStringLiteral("该帐套正在使用，不能删除！"), error);
        return;
    }
    RunShowingFailure(this, QStringLiteral("帐套的数据库已删除，帐套记录却未能删除！"), [&] {
        ExecSQLText(*ADOQuery1, QStringLiteral("delete from ZT where ZTBH = %1").arg(sqlQuote(number)));
        LogRemark = QStringLiteral("删除帐套：") + name;
        WriteLog(QStringLiteral("进销存"), LogRemark, QStringLiteral("删除"));
    });
    RunShowingFailure(this, kListFailure, [this] { reopenList({}); });
}

void TfrmSet_zt::onCancel()
{
    const QString number = EditNum->text();
    RunShowingFailure(this, kListFailure, [&] { reopenList(m_mode == Mode::Modify ? number : QString()); });
}

} // namespace qxd
