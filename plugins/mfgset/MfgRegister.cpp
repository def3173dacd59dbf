/*
 * Extends ItemRegister with the manufacturing registers' query row, Excel import and template,
 * in-use checks before deletion and an optional usage button, all set up from MfgRegisterConfig.
 * The constructor builds one line edit per configured condition and connects the buttons. query
 * turns the filled boxes into SQL conditions and opens the card with them. importSheet runs the
 * shared import flow with the subclass's planImport. mayRemove runs every configured in-use
 * statement before allowing a delete.
 */
#include "plugins/mfgset/MfgRegister.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/grid/DataGrid.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"
#include "plugins/mfgset/CommFunc.h"
#include "plugins/mfgset/ImportPreview.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qxd::mfgset {

MfgRegister::MfgRegister(QWidget* parent, const ItemRegisterConfig& config, const MfgRegisterConfig& mfg)
    : ItemRegister(parent, config)
    , m_mfg(mfg)
{
    // Each label is the buddy of its box, so focus moves to the box through the label; each box
    // gets stretch 1 so the boxes share the row's width.
    for (const QueryCondition& condition : mfg.conditions) {
        auto* label = new QLabel(condition.caption);
        auto* box = new QLineEdit;
        box->setObjectName(condition.objectName);
        box->setAccessibleName(condition.caption);
        label->setBuddy(box);
        QueryRow->addWidget(label);
        QueryRow->addWidget(box, 1);
    }
    BtnQry = new QPushButton(QStringLiteral("查询"));
    BtnQry->setObjectName(QStringLiteral("BtnQry"));
    BtnClear = new QPushButton(QStringLiteral("清空条件"));
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    QueryRow->addWidget(BtnQry);
    QueryRow->addWidget(BtnClear);

    ToolBtnExcel_In = excelImportButton(
        QStringLiteral("ToolBtnExcel_In"), mfg.importObjectName, mfg.importCaption, &NImport, &NFormat);
    // The Excel button goes before the toolbar's second action. When there is no second action,
    // value(1) gives null and the button is appended.
    ToolBar1->insertWidget(ToolBar1->actions().value(1), ToolBtnExcel_In);
    if (!mfg.usageObjectName.isEmpty()) {
        ToolBtnUsage = ToolBar1->addButton(mfg.usageObjectName, mfg.usageCaption);
        // "关闭" stays last.
        ToolBar1->removeAction(ToolBar1->actions().value(ToolBar1->actions().size() - 2));
        ToolBar1->addWidget(ToolBtnExit);
        // Taken off the bar, the button was hidden, and a widget added hidden
        // makes its new action invisible.
        ToolBar1->setButtonVisible(ToolBtnExit, true);
        connect(ToolBtnUsage, &QToolButton::clicked, this, [this] {
            // Ignored on an empty list, since there is then no row whose usage could be shown.
            if (!ADOQryResult->IsEmpty())
                showUsage();
        });
    }

    connect(BtnQry, &QPushButton::clicked, this, &MfgRegister::query);
    connect(BtnClear, &QPushButton::clicked, this, [this] { selectNode(TreeViewType->root()); });
    connect(ToolBtnExcel_In, &QToolButton::clicked, this, &MfgRegister::importSheet);
    connect(NImport, &QAction::triggered, this, &MfgRegister::importSheet);
    connect(NFormat, &QAction::triggered, this, &MfgRegister::writeTemplate);
    connect(DBGridResult, &DataGrid::rowDoubleClicked, this, [this] {
        // Ignored while the card is being edited, so a double click can't replace the row under
        // edit.
        if (!ADOQryResult->IsEmpty() && !m_card->isEditing())
            gridDoubleClicked();
    });
}

QString MfgRegister::enteringCode() const
{
    return MfgEmployeeCode;
}

QString MfgRegister::enteringName() const
{
    return MfgUserName;
}

QLineEdit* MfgRegister::condition(const QString& objectName) const
{
    // Returns null when no box of that name lies under GroupBoxQry; query dereferences the result,
    // so every configured box has to be found here.
    return GroupBoxQry->findChild<QLineEdit*>(objectName);
}

void MfgRegister::setEntryEnabled(bool editing)
{
    ItemRegister::setEntryEnabled(editing);
    // Import is off while editing; usage is also off on an empty list.
    ToolBtnExcel_In->setEnabled(!editing);
    if (ToolBtnUsage)
        ToolBtnUsage->setEnabled(!editing && !ADOQryResult->IsEmpty());
}

void MfgRegister::query()
{
    // The root becomes the visible selection without reloading by it.
    {
        // The blocker silences the tree's change signals while the root is made current, and its
        // scope ends before the query is built.
        const QSignalBlocker quiet(TreeViewType);
        TreeViewType->setCurrentItem(TreeViewType->root());
    }
    QStringList conditions;
    for (const QueryCondition& c : m_mfg.conditions) {
        // A blank or whitespace-only box adds no condition.
        const QString text = condition(c.objectName)->text().trimmed();
        if (text.isEmpty())
            continue;
        // Conditions are qualified with the register's table. With text 螺, an exact condition on
        // WZMC becomes table.WZMC = sqlQuote(螺), and a loose one becomes table.WZMC like
        // sqlQuote(%螺%).
        conditions << m_config.table + u'.' + c.column
                + (c.exact ? QStringLiteral(" = ") + sqlQuote(text)
                           : QStringLiteral(" like ") + sqlQuote(u'%' + text + u'%'));
    }
    m_card->open(listSql({}, conditions));
}

bool MfgRegister::mayRemove()
{
    // The current row's code and ID are passed, quoted, to every in-use statement.
    const QString code = ADOQryResult->FieldByName(m_config.codeColumn).AsString();
    const QString id = ADOQryResult->FieldByName(QStringLiteral("ID")).AsString();
    ClientDataSet& q = *frmDataModule->ADOQryComm;
    bool used = false;
    // A failed read shows 删除失败 and forbids the removal just as a found use does. Every statement
    // still runs after one has found a use.
    const bool read = RunShowingFailure(this, QStringLiteral("   删除失败！  "), [&] {
        // Lines name what they use by its ID; lines written by older programs by its code.
        for (const auto& usesOf : m_mfg.inUseQueries) {
            OpenSQLText(q, usesOf(sqlQuote(code), sqlQuote(id)));
            used = used || !q.IsEmpty();
        }
    });
    if (read && used)
        Dialogs::information(this, m_mfg.inUseMessage);
    // True only when all statements ran and none returned a row.
    return read && !used;
}

void MfgRegister::gridDoubleClicked()
{
    m_card->showCurrent();
    showListPanel(false);
}

void MfgRegister::importSheet()
{
    // No import starts while a row is being edited, or when the subclass refuses it through
    // mayImport, which shows why.
    if (m_card->isEditing() || !mayImport())
        return;
    if (!mfgset::importSheet(this, m_mfg.importNotice, m_mfg.sheetName,
            [this](const Sheet& sheet, ImportPlan* plan, QString* error) {
                return planImport(sheet, plan, error);
            }))
        return;
    // Only after rows were stored is the root selected through selectNode and made the tree's
    // current item; otherwise the list is left as it was.
    selectNode(TreeViewType->root());
    TreeViewType->setCurrentItem(TreeViewType->root());
}

void MfgRegister::writeTemplate()
{
    // The dialog caption is the sheet name plus 导入, e.g. 产品导入.
    saveImportTemplate(
        this, m_mfg.sheetName + QStringLiteral("导入"), m_mfg.sheetName, m_mfg.templateColumns);
}

} // namespace qxd::mfgset
