/*
 * Builds the shared query dialog: a tool bar, a condition row that starts with two blankable date
 * boxes, and a result group whose DataGrid shows ADOQryTotal. The buttons call the virtual
 * onQuery, onBill, onExcel and onHelp, so a descendant overrides only the actions it needs; "清空条件"
 * blanks both dates and "关闭" closes the dialog. Object names and captions that differ between
 * templates come in through Names, and descendants reach the date boxes, help button and condition
 * row through the protected accessors.
 */
#include "common/pattern/QueryFormBase.h"

#include "common/pattern/FormToolBar.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridToExcel.h"
#include "common/kit/FormHelp.h"
#include "common/ui/BlankableDateEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace qxd {

QueryFormBase::QueryFormBase(const Names& names, QWidget* parent)
    : QDialog(parent)
{
    // Drops the title bar's context-help button and adds a maximize button, since the result grid
    // benefits from a large window.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    ToolBar1 = new FormToolBar(this);
    // Every button here passes its standard icon explicitly, so the caption-based icon lookup of
    // FormToolBar is not used for these captions.
    ToolBtnQry = ToolBar1->addButton(
        QStringLiteral("ToolBtnQry"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolBtnClear = ToolBar1->addButton(
        QStringLiteral("ToolBtnClear"), QStringLiteral("清空条件"), QStyle::SP_DialogResetButton);
    ToolBar1->addSeparator();
    ToolBtnBill
        = ToolBar1->addButton(QStringLiteral("ToolBtnBill"), QStringLiteral("单据"), QStyle::SP_FileIcon);
    ToolBtnExcel = ToolBar1->addButton(
        QStringLiteral("ToolBtnExcel"), QStringLiteral("导到Excel"), QStyle::SP_DialogSaveButton);
    m_help = ToolBar1->addButton(names.helpButton, QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnExit = ToolBar1->addButton(
        QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_from = new BlankableDateEdit(Panel1);
    m_from->setObjectName(names.dateFrom);
    m_from->setAccessibleName(names.dateCaption + QStringLiteral("从"));
    m_to = new BlankableDateEdit(Panel1);
    m_to->setObjectName(names.dateTo);
    m_to->setAccessibleName(names.dateCaption + QStringLiteral("到"));
    const QDate today = QDate::currentDate();
    // The starting range runs from the 1st of the current month to today.
    m_from->setDateValue(QDate(today.year(), today.month(), 1));
    m_to->setDateValue(today);
    m_conditions = new QHBoxLayout(Panel1);
    // The label text and the first box's accessible name share one pattern; setDateCaption
    // rewrites both so they stay alike.
    m_dateCaption = new QLabel(names.dateCaption + QStringLiteral("从"), Panel1);
    m_conditions->addWidget(m_dateCaption);
    m_conditions->addWidget(m_from);
    m_conditions->addWidget(new QLabel(QStringLiteral("到"), Panel1));
    m_conditions->addWidget(m_to);

    GroupBoxResult = new QGroupBox(names.resultTitle, this);
    GroupBoxResult->setObjectName(QStringLiteral("GroupBoxResult"));
    ADOQryTotal = new ClientDataSet(QStringLiteral("ADOQryTotal"), this);
    // On the client's connection with its provider; a form elsewhere (the
    // server's own viewer) binds it to its own source instead.
    if (frmDataModule)
        frmDataModule->attach(
            ADOQryTotal, ProviderName.isEmpty() ? QStringLiteral("DataSetProvider1") : ProviderName);
    DBGridTotal = new DataGrid(GroupBoxResult);
    DBGridTotal->setObjectName(QStringLiteral("DBGridTotal"));
    // The grid shows whatever ADOQryTotal holds, so a descendant only has to fill the data set in
    // onQuery.
    DBGridTotal->setDataSet(ADOQryTotal);
    auto* resultLayout = new QVBoxLayout(GroupBoxResult);
    resultLayout->addWidget(DBGridTotal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    // Stretch factor 1 gives all spare height to the result group; the tool bar and condition row
    // keep their natural height.
    layout->addWidget(GroupBoxResult, 1);

    connect(ToolBtnQry, &QToolButton::clicked, this, [this] { onQuery(); });
    connect(ToolBtnClear, &QToolButton::clicked, this, [this] {
        // A blank box stands for no condition, so clearing removes the date filter rather than
        // resetting it to the default range.
        m_from->setBlank();
        m_to->setBlank();
    });
    connect(ToolBtnBill, &QToolButton::clicked, this, [this] { onBill(); });
    connect(ToolBtnExcel, &QToolButton::clicked, this, [this] { onExcel(); });
    connect(m_help, &QToolButton::clicked, this, [this] { onHelp(); });
    // Connected straight to close(), so no virtual hook runs when the form is closed from the bar.
    connect(ToolBtnExit, &QToolButton::clicked, this, &QWidget::close);
    installHelpKey(this);
    resize(860, 560);
}

void QueryFormBase::setDateCaption(const QString& labelName, const QString& caption)
{
    // Renames the label as well, so a template can keep its own object name for it.
    m_dateCaption->setObjectName(labelName);
    m_dateCaption->setText(caption + QStringLiteral("从"));
    m_from->setAccessibleName(caption + QStringLiteral("从"));
    m_to->setAccessibleName(caption + QStringLiteral("到"));
}

void QueryFormBase::onExcel()
{
    // The window title is passed along with the grid to the Excel export.
    GridToExcel(DBGridTotal, windowTitle(), this);
}

void QueryFormBase::onHelp()
{
    OpenHelpPage();
}

} // namespace qxd
