#include "client/templates/pattern_Add.h"

#include "common/data/ClientDataSet.h"
#include "common/pattern/FormToolBar.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/ui/Dialogs.h"
#include "common/data/LoginState.h"

#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

int EntryMode = 0;

TfrmPattern_Add::TfrmPattern_Add(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPattern_Add"));
    setWindowTitle(QStringLiteral("模板_新增"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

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
    ToolBtnIn = addButton("ToolBtnIn", QStringLiteral("导入"), QStyle::SP_DialogOpenButton);
    ToolBar1->addSeparator();
    ToolBtnMod = addButton("ToolBtnMod", QStringLiteral("修改"));
    ToolBtnDel = addButton("ToolBtnDel", QStringLiteral("删除"));
    ToolBar1->addSeparator();
    ToolBtnSave = addButton("ToolBtnSave", QStringLiteral("保存"));
    ToolBtnCancel = addButton("ToolBtnCancel", QStringLiteral("取消"));
    ToolBar1->addSeparator();
    ToolBtnPrint = addButton("ToolBtnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    ToolButton1 = addButton("ToolButton1", QStringLiteral("帮助"));
    ToolBtnClose = addButton("ToolBtnClose", QStringLiteral("关闭"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    NPreviewPrint = PopupMenu1->addAction(QStringLiteral("打印预览"));
    NPreviewPrint->setObjectName(QStringLiteral("NPreviewPrint"));
    NModPrint = PopupMenu1->addAction(QStringLiteral("修改打印格式"));
    NModPrint->setObjectName(QStringLiteral("NModPrint"));
    NRestorePrint = PopupMenu1->addAction(QStringLiteral("恢复默认格式"));
    NRestorePrint->setObjectName(QStringLiteral("NRestorePrint"));
    ToolBtnPrint->setMenu(PopupMenu1);
    ToolBtnPrint->setPopupMode(QToolButton::MenuButtonPopup);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label10 = new QLabel(Panel1);
    Label10->setObjectName(QStringLiteral("Label10"));
    QFont titleFont = Label10->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(19);
    Label10->setFont(titleFont);
    Label10->setStyleSheet(QStringLiteral("color: #173f73;"));
    auto* titleLayout = new QHBoxLayout(Panel1);
    titleLayout->addWidget(Label10, 0, Qt::AlignCenter);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(200);
        StatusBar1->addWidget(panel);
        m_statusPanels.append(panel);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    layout->addWidget(StatusBar1);

    connect(ToolBtnFirst, &QToolButton::clicked, this, [this] { navigate(&ClientDataSet::First); });
    connect(ToolBtnPrior, &QToolButton::clicked, this, [this] { navigate(&ClientDataSet::Prior); });
    connect(ToolBtnNext, &QToolButton::clicked, this, [this] { navigate(&ClientDataSet::Next); });
    connect(ToolBtnLast, &QToolButton::clicked, this, [this] { navigate(&ClientDataSet::Last); });
    connect(ToolBtnNew, &QToolButton::clicked, this, [this] { onNew(); });
    connect(ToolBtnMod, &QToolButton::clicked, this, [this] { onModify(); });
    connect(ToolBtnDel, &QToolButton::clicked, this, [this] { onDelete(); });
    connect(ToolBtnSave, &QToolButton::clicked, this, [this] { onSave(); });
    connect(ToolBtnCancel, &QToolButton::clicked, this, [this] { onCancel(); });
    connect(ToolBtnPrint, &QToolButton::clicked, NPreviewPrint, &QAction::trigger);
    connect(NPreviewPrint, &QAction::triggered, this, [this] { onPreview(); });
    connect(NModPrint, &QAction::triggered, this, [this] { onDesignPrint(); });
    connect(NRestorePrint, &QAction::triggered, this, [this] { onRestorePrint(); });
    connect(ToolButton1, &QToolButton::clicked, this, [] { OpenHelpPage(); });
    connect(ToolBtnClose, &QToolButton::clicked, this, &QWidget::close);
}

TfrmPattern_Add::~TfrmPattern_Add() = default;

ClientDataSet* TfrmPattern_Add::browseSet() const
{
    return frmDataModule->ADOQryScan;
}

void TfrmPattern_Add::setStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < m_statusPanels.size())
        m_statusPanels[panel]->setText(text);
}

QString TfrmPattern_Add::statusText(int panel) const
{
    return panel >= 0 && panel < m_statusPanels.size() ? m_statusPanels[panel]->text() : QString();
}

void TfrmPattern_Add::navigate(void (ClientDataSet::*move)())
{
    (browseSet()->*move)();
    ShowRecord();
}

void TfrmPattern_Add::BrowseButtons()
{
    const bool hasRows = browseSet()->Active() && !browseSet()->IsEmpty();
    for (QToolButton* b : {ToolBtnFirst, ToolBtnPrior, ToolBtnNext, ToolBtnLast, ToolBtnMod, ToolBtnDel, ToolBtnPrint})
        b->setEnabled(hasRows);
    ToolBtnNew->setEnabled(true);
    for (QToolButton* b : {ToolBtnIn, ToolBtnSave, ToolBtnCancel})
        b->setEnabled(false);
}

void TfrmPattern_Add::EditButtons()
{
    for (QToolButton* b :
         {ToolBtnFirst, ToolBtnPrior, ToolBtnNext, ToolBtnLast, ToolBtnNew, ToolBtnMod, ToolBtnDel, ToolBtnPrint})
        b->setEnabled(false);
    for (QToolButton* b : {ToolBtnIn, ToolBtnSave, ToolBtnCancel})
        b->setEnabled(true);
    setStatusText(0, QStringLiteral("制单人:") + LoginUserName);
    setStatusText(1, QString());
}

void TfrmPattern_Add::onNew()
{
    EntryMode = 1;
    ClearForm();
    setStatusText(1, QStringLiteral("制单人：") + LoginUserName);
}

void TfrmPattern_Add::onModify()
{
    EntryMode = 0;
}

void TfrmPattern_Add::onCancel()
{
    const QString question =
        EntryMode == 1 ? QStringLiteral("确实要取消当前单据的填写吗?") : QStringLiteral("确实要取消修改吗?");
    if (!Dialogs::confirm(this, question, QString()))
        return;
    ClearForm();
    SetBrowseState();
    ShowRecord();
}

bool TfrmPattern_Add::SaveRecord()
{
    const bool inserting = EntryMode == 1;
    try {
        RunInTransaction([&] {
            WriteRecord(inserting ? QStringLiteral("insert") : QStringLiteral("update"));
            WriteLog(QStringLiteral("客户管理"), LogRemark, inserting ? QStringLiteral("新增") : QStringLiteral("修改"));
        });
    } catch (const DataError&) {
        Dialogs::information(this, QStringLiteral("保存失败!"));
        return false;
    }
    return true;
}

bool TfrmPattern_Add::DeleteRecord()
{
    if (!Dialogs::confirm(this, deleteWholeBillQuestion()))
        return false;
    const int row = browseSet()->currentRow();
    try {
        RunInTransaction([this] {
            WriteRecord(QStringLiteral("delete"));
            WriteLog(QStringLiteral("客户管理"), LogRemark, QStringLiteral("删除"));
        });
    } catch (const DataError&) {
        Dialogs::information(this, QStringLiteral("   删除失败!  "));
        return false;
    }
    ClientDataSet* scan = browseSet();
    OpenSQLText(*scan, scan->commandText());
    ClearForm();
    SetBrowseState();
    // The row before the deleted one (the first row when the first was deleted).
    scan->setCurrentRow(qMax(0, row - 1));
    ShowRecord();
    return true;
}

// The close box, "关闭" and Escape all end here.
void TfrmPattern_Add::reject()
{
    if (Dialogs::mayClose(this, ToolBtnSave->isEnabled(), QStringLiteral("当前单据信息未保存，确定要关闭吗?")))
        QDialog::reject();
}

}  // namespace qxd
