/*
 * Builds and runs one configurable register form: a category tree on the left, and on the right a
 * list grid and a detail panel that a RecordCard drives. The constructor builds the widgets,
 * attaches both data sets to the data module and hands the buttons and texts to the card. The card
 * then calls back into the RecordCardForm overrides here to show, clear, prepare, check, write and
 * log a record as the user adds, modifies, deletes, saves or cancels. Every table, column, object
 * name and message comes from m_config. Its fields list fixes the order of m_fieldBoxes, which
 * showRecord, clearForm, setEntryEnabled and writeRecord all index in step with it.
 */
#include "plugins/common/ItemRegister.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridToExcel.h"
#include "common/kit/FormHelp.h"
#include "common/pattern/FormToolBar.h"
#include "common/setname/set_name.h"
#include "common/ui/Dialogs.h"
#include "plugins/common/PluginForm.h"

#include <QCloseEvent>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

ItemRegister::ItemRegister(QWidget* parent, const ItemRegisterConfig& config)
    : QDialog(parent)
    , ADOQryResult(new ClientDataSet(QStringLiteral("ADOQryResult"), this))
    , ADOQryDetail(new ClientDataSet(QStringLiteral("ADOQryDetail"), this))
    , m_config(config)
{
    setObjectName(QStringLiteral("frmTech_Product"));
    setWindowTitle(config.caption);
    // Both data sets go through the same provider; only ADOQryResult feeds the grid and the card.
    frmDataModule->attach(ADOQryResult, QStringLiteral("DataSetProvider1"));
    frmDataModule->attach(ADOQryDetail, QStringLiteral("DataSetProvider1"));
    // The widgets must exist before the button pointers below are copied into the card's button
    // set.
    buildWidgets();

    RecordButtons buttons;
    buttons.add = ToolBtnAdd;
    buttons.modify = ToolBtnMod2;
    buttons.remove = ToolBtnDel2;
    buttons.save = ToolBtnSave;
    buttons.cancel = ToolBtnCancel;
    buttons.close = ToolBtnExit;
    // The tree group, the display toggle, the export button and the grid are handed to the card as
    // its browse-only widgets.
    buttons.browseOnly = { GroupBoxType, ToolBtnChange, ToolBtnExcel_Out, DBGridResult };
    RecordCardTexts texts;
    texts.saveFailure = QStringLiteral("   保存失败！  ");
    texts.deleteFailure = QStringLiteral("   删除失败！  ");
    texts.deleteQuestion = config.deleteQuestion;
    // Both cancel questions are emptied, while the delete and close questions come from the
    // configuration.
    texts.cancelNewQuestion.clear();
    texts.cancelModifyQuestion.clear();
    texts.closeQuestion = config.closeQuestion;
    texts.logWriter = config.logWriter;
    // The card is created last, once every button it needs exists, and it works on ADOQryResult.
    m_card = new RecordCard(this, this, ADOQryResult, buttons, texts);

    // While a record is being entered or changed, moving in the tree does not reopen the list, so
    // the record on the card is not replaced.
    connect(TreeViewType, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node && !m_card->isEditing())
            selectNode(node);
    });
    connect(ToolBtnSib, &QToolButton::clicked, this, [this] { addCategory(false); });
    connect(ToolBtnSub, &QToolButton::clicked, this, [this] { addCategory(true); });
    connect(ToolBtnMod1, &QToolButton::clicked, this, &ItemRegister::renameCategory);
    connect(ToolBtnDel1, &QToolButton::clicked, this, &ItemRegister::deleteCategory);
    connect(ToolBtnChange, &QToolButton::clicked, this, &ItemRegister::toggleDisplay);
    // Export is skipped when the list has no rows.
    connect(ToolBtnExcel_Out, &QToolButton::clicked, this, [this] {
        if (!ADOQryResult->IsEmpty())
            GridToExcel(DBGridResult, m_config.exportTitle, this);
    });
    connect(DBGridResult, &DataGrid::currentRowChanged, this, [this] {
        if (!m_card->isEditing())
            m_card->showCurrent();
    });
    // Any state other than Browse switches to the detail panel; going back to Browse does not
    // switch to the list again.
    connect(m_card, &RecordCard::stateChanged, this, [this](RecordState state) {
        if (state != RecordState::Browse)
            showListPanel(false);
    });
    installEnterMovesFocus(this);
    installHelpKey(this);
}

void ItemRegister::buildWidgets()
{
    GroupBoxType = new QGroupBox(m_config.categoryGroup);
    GroupBoxType->setObjectName(QStringLiteral("GroupBoxType"));
    ToolBarType = new FormToolBar;
    ToolBtnSib = ToolBarType->addButton(QStringLiteral("ToolBtnSib"), QStringLiteral("同级"));
    ToolBtnSub = ToolBarType->addButton(QStringLiteral("ToolBtnSub"), QStringLiteral("子级"));
    ToolBtnDel1 = ToolBarType->addButton(QStringLiteral("ToolBtnDel1"), QStringLiteral("删除"));
    ToolBtnMod1 = ToolBarType->addButton(QStringLiteral("ToolBtnMod1"), QStringLiteral("修改"));
    // The tree works on a copy that carries the duplicate message; m_config.categories, which
    // listSql reads, keeps its own value for that message.
    CodeTreeTable categories = m_config.categories;
    categories.duplicateMessage = m_config.categoryDuplicateMessage;
    TreeViewType = new CodeTreeView(categories);
    TreeViewType->setObjectName(QStringLiteral("TreeViewType"));
    TreeViewType->setAccessibleName(m_config.categoryGroup);
    auto* typeLayout = new QVBoxLayout(GroupBoxType);
    typeLayout->addWidget(ToolBarType);
    typeLayout->addWidget(TreeViewType, 1);

    GroupBoxRegister = new QGroupBox(m_config.registerGroup);
    ToolBar1 = new FormToolBar;
    ToolBtnAdd = ToolBar1->addButton(QStringLiteral("ToolBtnAdd"), QStringLiteral("增加"));
    ToolBtnExcel_Out = ToolBar1->addButton(QStringLiteral("ToolBtnExcel_Out"), QStringLiteral("导到Excel"));
    ToolBtnMod2 = ToolBar1->addButton(QStringLiteral("ToolBtnMod2"), QStringLiteral("修改"));
    ToolBtnDel2 = ToolBar1->addButton(QStringLiteral("ToolBtnDel2"), QStringLiteral("删除"));
    ToolBtnSave = ToolBar1->addButton(QStringLiteral("ToolBtnSave"), QStringLiteral("保存"));
    ToolBtnCancel = ToolBar1->addButton(QStringLiteral("ToolBtnCancel"), QStringLiteral("取消"));
    ToolBtnChange = ToolBar1->addButton(QStringLiteral("ToolBtnChange"), QStringLiteral("切换显示"));
    ToolBtnExit = ToolBar1->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));
    // Exit goes through close(), so closeEvent lets the card refuse to close.
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::close);

    GroupBoxQry = new QGroupBox;
    GroupBoxQry->setObjectName(QStringLiteral("GroupBoxQry"));
    QueryRow = new QHBoxLayout;
    DBGridResult = new DataGrid;
    DBGridResult->setObjectName(QStringLiteral("DBGridResult"));
    DBGridResult->setDataSet(ADOQryResult);
    DBGridResult->setColumns(m_config.columns);
    auto* qryLayout = new QVBoxLayout(GroupBoxQry);
    qryLayout->addLayout(QueryRow);
    qryLayout->addWidget(DBGridResult, 1);

    GroupBoxAdd = new QGroupBox;
    GroupBoxAdd->setObjectName(QStringLiteral("GroupBoxAdd"));
    auto* form = new QFormLayout(GroupBoxAdd);
    // Each box gets its object name and its accessible name. A box with a unit shares its form row
    // with a label that shows the unit.
    const auto addBox = [&](const QString& name, const QString& caption, QWidget* box, const QString& unit) {
        box->setObjectName(name);
        box->setAccessibleName(caption);
        if (unit.isEmpty()) {
            form->addRow(caption, box);
        } else {
            auto* row = new QHBoxLayout;
            row->addWidget(box, 1);
            row->addWidget(new QLabel(unit));
            form->addRow(caption, row);
        }
    };
    EditDate = new QLineEdit;
    EditPerson = new QLineEdit;
    addBox(m_config.dateBox, QStringLiteral("录入日期："), EditDate, {});
    addBox(m_config.personBox, QStringLiteral("录入人员："), EditPerson, {});
    // The date and person boxes stay read-only in every state, because setEntryEnabled only
    // changes the field boxes and EditNum.
    EditDate->setReadOnly(true);
    EditPerson->setReadOnly(true);
    // One box per configured field, in order. A Memo field becomes a plain text edit, and Memo
    // ends up pointing at the last one. A Price field takes digits with one dot and is formatted
    // to two decimals when focus leaves it. A Whole field takes digits only.
    for (const ItemField& field : m_config.fields) {
        QWidget* box = nullptr;
        if (field.kind == ItemField::Kind::Memo) {
            Memo = new QPlainTextEdit;
            Memo->setMaximumHeight(80);
            box = Memo;
        } else {
            auto* edit = new QLineEdit;
            if (field.kind != ItemField::Kind::Text)
                makeNumberEdit(edit, field.kind == ItemField::Kind::Price);
            box = edit;
        }
        addBox(field.objectName, field.caption, box, field.unit);
        // Index i of m_fieldBoxes always belongs to m_config.fields[i].
        m_fieldBoxes << box;
    }
    // The detail panel starts hidden; load shows the list panel.
    GroupBoxAdd->hide();

    auto* registerLayout = new QVBoxLayout(GroupBoxRegister);
    registerLayout->addWidget(ToolBar1);
    registerLayout->addWidget(GroupBoxQry, 1);
    registerLayout->addWidget(GroupBoxAdd, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBoxType, 1);
    layout->addWidget(GroupBoxRegister, 3);
    // EditNum is whichever QLineEdit descendant has the codeBox object name, normally one of the
    // field boxes; findChild gives null when there is none.
    EditNum = edit(m_config.codeBox);
    resize(900, 560);
}

QLineEdit* ItemRegister::edit(const QString& objectName) const
{
    return findChild<QLineEdit*>(objectName);
}

bool ItemRegister::load()
{
    try {
        // The tree is read through the data module's shared ADOQryComm query.
        TreeViewType->load(*frmDataModule->ADOQryComm);
    } catch (const DataError& error) {
        ShowFailure(this, QStringLiteral("读取类别失败！"), error);
        return false;
    }
    // When the card cannot open the list, load returns false without showing a message of its own.
    if (!m_card->open(listSql({})))
        return false;
    showListPanel(true);
    return true;
}

QTreeWidgetItem* ItemRegister::currentNode() const
{
    QTreeWidgetItem* node = TreeViewType->currentItem();
    // With no current item, the root stands for every category.
    return node ? node : TreeViewType->root();
}

QString ItemRegister::listSql(const QString& categoryCode, const QStringList& conditions) const
{
    // The category joins from the left, so that rows of a category that is
    // gone, or entered by staff who left, stay in the list.
    const QString& t = m_config.table;
    const CodeTreeTable& tree = m_config.categories;
    // Example with the defaults, kind "cp", category "01" and no conditions: select JCGL_WZWH.*,
    // plus the tree's name column, from JCGL_WZWH left joined to JCGL_WZLBWH, where JCGL_WZWH.WZZL
    // equals quoted cp and JCGL_WZWH.WZLBCODE equals quoted 01, ordered by JCGL_WZWH.WZCODE.
    QString sql = QStringLiteral("select %1.*, %2.%3 from %1 left join %2 on %2.%4 = %1.%5")
                      .arg(t, tree.table, tree.nameColumn, tree.codeColumn, m_config.categoryColumn);
    QStringList where;
    if (!m_config.kind.isEmpty())
        where << t + u'.' + m_config.kindColumn + QStringLiteral(" = ") + sqlQuote(m_config.kind);
    if (!categoryCode.isEmpty())
        where << t + u'.' + m_config.categoryColumn + QStringLiteral(" = ") + sqlQuote(categoryCode);
    where << conditions;
    // The caller's conditions follow the kind and category tests unchanged. With no kind, no
    // category and no conditions the statement has no where clause.
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return sql + QStringLiteral(" order by ") + t + u'.' + m_config.codeColumn;
}

void ItemRegister::selectNode(QTreeWidgetItem* node)
{
    // The condition boxes that the query row holds are emptied, so the new list is not filtered by
    // them.
    for (QLineEdit* box : GroupBoxQry->findChildren<QLineEdit*>())
        box->clear();
    // The root lists every category; any other node lists only rows whose category column equals
    // that node's code.
    m_card->open(listSql(TreeViewType->isRoot(node) ? QString() : CodeTreeView::codeOf(node)));
}

void ItemRegister::showListPanel(bool list)
{
    GroupBoxQry->setVisible(list);
    GroupBoxAdd->setVisible(!list);
}

bool ItemRegister::listPanelShown() const
{
    // isHidden rather than isVisible, so the answer is right even before the dialog itself is
    // shown.
    return !GroupBoxQry->isHidden();
}

void ItemRegister::toggleDisplay()
{
    showListPanel(!listPanelShown());
    // The card refills the panel that is now shown from the current row.
    m_card->showCurrent();
}

QString ItemRegister::personName(const QString& code) const
{
    // An empty code gives an empty name without a query.
    if (code.isEmpty())
        return {};
    ClientDataSet& query = *frmDataModule->ADOQryComm;
    // ADOQryComm is shared, so the name is read before any other statement reuses it.
    OpenSQLText(query, QStringLiteral("select YGQC from JCGL_YGWH where YGCODE = ") + sqlQuote(code));
    const QString name = query.IsEmpty() ? QString() : query.Fields(0).AsString();
    // When there is no staff row or the name is empty, the code itself is returned; for example,
    // code "E01" with no row gives "E01".
    return name.isEmpty() ? code : name;
}

void ItemRegister::showRecord()
{
    ClientDataSet& row = *ADOQryResult;
    EditDate->setText(row.FieldByName(QStringLiteral("LRRQ")).AsString());
    // A configured person column is shown as stored. Otherwise LRYGCODE is turned into a name, and
    // if that lookup throws DataError the raw code is shown instead.
    if (!m_config.personColumn.isEmpty())
        EditPerson->setText(row.FieldByName(m_config.personColumn).AsString());
    else
        try {
            EditPerson->setText(personName(row.FieldByName(QStringLiteral("LRYGCODE")).AsString()));
        } catch (const DataError&) {
            EditPerson->setText(row.FieldByName(QStringLiteral("LRYGCODE")).AsString());
        }
    for (qsizetype i = 0; i < m_config.fields.size(); ++i) {
        const ItemField& field = m_config.fields[i];
        QString text = row.FieldByName(field.column).AsString();
        // A stored "12.5" is shown as "12.50", and "12.567" as "12.56".
        if (field.kind == ItemField::Kind::Price)
            text = twoDecimals(text);
        // The box type decides how the text is set: a memo gets plain text, and every other field
        // box is a QLineEdit.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(m_fieldBoxes[i]))
            memo->setPlainText(text);
        else
            static_cast<QLineEdit*>(m_fieldBoxes[i])->setText(text);
    }
}

void ItemRegister::clearForm()
{
    EditDate->clear();
    EditPerson->clear();
    for (QWidget* box : m_fieldBoxes) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
            memo->clear();
        else
            static_cast<QLineEdit*>(box)->clear();
    }
}

void ItemRegister::setEntryEnabled(bool editing)
{
    for (QWidget* box : m_fieldBoxes) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
            memo->setReadOnly(!editing);
        else
            static_cast<QLineEdit*>(box)->setReadOnly(!editing);
    }
    // This line must come after the loop. When EditNum is also a field box, the loop first makes
    // it editable and this line makes it read-only again unless codeEditable is set.
    EditNum->setReadOnly(!editing || !m_config.codeEditable);
}

bool ItemRegister::mayStartNew()
{
    // A new row takes its category from the current node, so the root cannot be used for a new
    // entry.
    if (TreeViewType->isRoot(currentNode())) {
        Dialogs::information(this, m_config.noCategoryMessage);
        return false;
    }
    return true;
}

void ItemRegister::prepareNew()
{
    EditDate->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EditPerson->setText(enteringName());
    // The number is taken now; a cancelled entry leaves it unused.
    m_newId = m_config.codePrefix + NextBillNo(m_config.counterKey, 1);
    EditNum->setText(m_newId);
}

bool ItemRegister::checkEntry()
{
    // requiredFields and requiredMessages pair up by index, and value(i) gives an empty message
    // when there are fewer messages. A name that matches no QLineEdit, such as a memo, is not
    // checked.
    for (qsizetype i = 0; i < m_config.requiredFields.size(); ++i) {
        QLineEdit* box = edit(m_config.requiredFields[i]);
        if (box && box->text().trimmed().isEmpty()) {
            Dialogs::information(this, m_config.requiredMessages.value(i));
            box->setFocus();
            return false;
        }
    }
    // The stored code and category are read before the write, so the update targets the original
    // row even after the code box has been changed.
    if (m_card->state() == RecordState::Modify) {
        m_rememberedCode = ADOQryResult->FieldByName(m_config.codeColumn).AsString();
        m_rememberedCategory = ADOQryResult->FieldByName(m_config.categoryColumn).AsString();
    }
    return true;
}

void ItemRegister::saveFailed(RecordOperation)
{
    EditNum->setFocus();
}

void ItemRegister::writeRecord(RecordOperation operation)
{
    ClientDataSet& query = *frmDataModule->ADOQryComm;
    const QString code = EditNum->text().trimmed();
    // A delete uses the stored code, not the box, and gives it to checkInUse as both the old and
    // the new code.
    if (operation == RecordOperation::Delete) {
        const QString stored = ADOQryResult->FieldByName(m_config.codeColumn).AsString();
        checkInUse(operation, stored, stored);
        ExecSQLText(query,
            QStringLiteral("delete from %1 where %2 = ").arg(m_config.table, m_config.codeColumn)
                + sqlQuote(stored));
        return;
    }
    OpenSQLText(query,
        QStringLiteral("select %2 from %1 where %2 = ").arg(m_config.table, m_config.codeColumn)
            + sqlQuote(code));
    // For Insert any existing row with the typed code is a clash. For Update a hit only clashes
    // when it differs from the remembered code, ignoring case: remembered "A01" with typed "a01"
    // passes, while typed "A02" with an existing "A02" is refused.
    const bool taken = !query.IsEmpty()
        && (operation == RecordOperation::Insert
            || query.Fields(0).AsString().compare(m_rememberedCode, Qt::CaseInsensitive) != 0);
    // The separate message for a new entry is used only when it is set and the operation is
    // Insert.
    if (taken)
        throw RecordRefusal(operation == RecordOperation::Insert && !m_config.duplicateNewMessage.isEmpty()
                ? m_config.duplicateNewMessage
                : m_config.duplicateMessage);
    // checkInUse receives the old code and the typed one, so a subclass can refuse a code change.
    if (operation == RecordOperation::Update)
        checkInUse(operation, m_rememberedCode, code);

    SqlRow row;
    for (qsizetype i = 0; i < m_config.fields.size(); ++i) {
        const ItemField& field = m_config.fields[i];
        QString text;
        if (auto* memo = qobject_cast<QPlainTextEdit*>(m_fieldBoxes[i]))
            text = memo->toPlainText();
        else
            text = static_cast<QLineEdit*>(m_fieldBoxes[i])->text().trimmed();
        // A trailing dot is dropped, so "12." is stored as "12" and an empty number as NULL.
        if (field.kind == ItemField::Kind::Price || field.kind == ItemField::Kind::Whole) {
            if (text.endsWith(u'.'))
                text.chop(1);
            // An empty number is stored as no value, never as a text.
            if (text.isEmpty())
                row.setNull(field.column);
            else
                row.set(field.column, text);
        } else {
            row.set(field.column, text);
        }
    }
    // The entering person and today's date are written on every save, so an update also restamps
    // them.
    row.set(QStringLiteral("LRYGCODE"), enteringCode());
    row.set(QStringLiteral("LRRQ"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Subclass columns are added before the insert-only category, kind and ID columns and the
    // update's category.
    extraColumns(row, operation);
    if (operation == RecordOperation::Insert) {
        // A new row goes under the current node, while an update keeps the remembered category, so
        // a modified row never changes category.
        row.set(m_config.categoryColumn, CodeTreeView::codeOf(currentNode()));
        if (!m_config.kind.isEmpty())
            row.set(m_config.kindColumn, m_config.kind);
        row.set(QStringLiteral("ID"), m_newId);
        ExecSQLText(query, row.insertInto(m_config.table));
    } else {
        row.set(m_config.categoryColumn, m_rememberedCategory);
        // The row is matched by the code it had before editing.
        ExecSQLText(query,
            row.updateOf(
                m_config.table, m_config.codeColumn + QStringLiteral(" = ") + sqlQuote(m_rememberedCode)));
    }
}

QString ItemRegister::logRemark(RecordOperation operation) const
{
    // For Delete the name and code come from the stored row; otherwise they come from the boxes as
    // typed.
    const QString name = operation == RecordOperation::Delete
        ? ADOQryResult->FieldByName(m_config.nameColumn).AsString()
        : edit(m_config.nameBox)->text();
    const QString code = operation == RecordOperation::Delete
        ? ADOQryResult->FieldByName(m_config.codeColumn).AsString()
        : EditNum->text().trimmed();
    // Example with logNoun "产品": the event text, then "产品：", the name, ",编码：" and the code.
    return recordEventText(operation) + m_config.logNoun + QStringLiteral("：") + name
        + QStringLiteral(",编码：") + code;
}

QString ItemRegister::recordKey() const
{
    // The key is the trimmed code box text, and keyField names codeColumn as its column.
    return EditNum->text().trimmed();
}

void ItemRegister::addCategory(bool child)
{
    QTreeWidgetItem* node = currentNode();
    if (!child && TreeViewType->isRoot(node))
        return; // the root has no siblings
    // A child goes under the current node; a sibling goes under the current node's parent.
    QTreeWidgetItem* parent = child ? node : node->parent();
    const CodeTreeTable& table = TreeViewType->table();
    // An empty name means the name dialog was cancelled.
    const QString name = TfrmSet_Name::ask(this, {}, table.uniqueness());
    if (name.isEmpty())
        return;
    RunShowingFailure(this, QStringLiteral("增加类别失败！"), [&] {
        // The tree node is added only after insertRow has stored the row and returned its new
        // code, so a failure leaves the tree unchanged.
        const QString code = table.insertRow(name, TreeViewType->parentCodeFor(parent));
        NameInputResult.clear();
        TreeViewType->addNode(parent, name, code);
    });
}

void ItemRegister::renameCategory()
{
    QTreeWidgetItem* node = currentNode();
    if (TreeViewType->isRoot(node))
        return;
    const CodeTreeTable& table = TreeViewType->table();
    const QString code = CodeTreeView::codeOf(node);
    const QString name = TfrmSet_Name::ask(this, node->text(0), table.uniqueness(code));
    if (name.isEmpty())
        return;
    RunShowingFailure(this, QStringLiteral("修改类别失败！"), [&] {
        // The node text is changed only after the table rename succeeds.
        table.renameRow(code, name);
        NameInputResult.clear();
        node->setText(0, name);
    });
}

void ItemRegister::deleteCategory()
{
    QTreeWidgetItem* node = currentNode();
    if (TreeViewType->isRoot(node))
        return;
    // Only a leaf category can be deleted.
    if (node->childCount() > 0) {
        Dialogs::information(this, m_config.subCategoryMessage);
        return;
    }
    try {
        // Any DataError from the delete is reported as the category still being in use, and the
        // tree is left as it is.
        TreeViewType->table().deleteRow(CodeTreeView::codeOf(node));
    } catch (const DataError&) {
        Dialogs::information(this, m_config.categoryInUseMessage);
        return;
    }
    QTreeWidgetItem* parent = node->parent();
    // Deleting the item removes it from the tree; the parent then becomes current, and when no
    // record is being edited the list reopens for it.
    delete node;
    TreeViewType->setCurrentItem(parent);
}

void ItemRegister::closeEvent(QCloseEvent* event)
{
    // The card decides whether the form may close, for example by asking about an unsaved entry.
    if (m_card->mayClose())
        event->accept();
    else
        event->ignore();
}

} // namespace qxd
