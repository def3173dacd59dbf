/*
 * A picker dialog that adds materials, semi-finished products or processes to one bill of
 * materials, depending on its kind. A query pane lists candidates filtered by category and
 * per-kind conditions. Chosen rows go into a cart of text columns held only in ADOQrySelect, where
 * quantities, loss rates, orders and costs can be edited. Each candidate is refused if its ID or
 * code is already in the bill, and a semi-finished product is also refused if it would close a
 * cycle through the bill's product. moveIntoBill then checks the cart and writes all lines to
 * JCGL_BOMMX1 or JCGL_BOMMX2 in one transaction before accepting.
 */
#include "plugins/mfgset/select_bom.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/kit/Picker.h"
#include "common/kit/RecordCard.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"
#include "plugins/common/PluginForm.h"
#include "plugins/mfgset/BomStructure.h"
#include "plugins/mfgset/ImportPlan.h"
#include "plugins/mfgset/Select_Product_Type.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd::mfgset {

namespace {

// objectName names the condition's line edit, caption labels it, column is the table column it
// filters, and exact picks "=" over a "like %text%" match.
struct Condition {
    const char* objectName;
    const char* caption;
    const char* column;
    bool exact;
};

// The material and product codes match exactly, while the process code and every name match by
// substring. A kind outside the three cases gets no conditions.
QList<Condition> conditionsOf(TfrmSelect_BOM::Kind kind)
{
    switch (kind) {
    case TfrmSelect_BOM::Kind::Material:
        return { { "Edit_Num", "物料编号：", "WZCODE", true }, { "Edit_Name", "物料名称：", "WZMC", false },
            { "Edit_PicNum", "图纸号：", "TZH", false }, { "Edit_Material", "材 质：", "WZCZ", false },
            { "Edit_Standard", "规 格：", "WZGG", false } };
    case TfrmSelect_BOM::Kind::SemiFinished:
        return { { "Edit_Num", "产品编号：", "WZCODE", true }, { "Edit_Name", "产品名称：", "WZMC", false },
            { "Edit_Standard", "规 格：", "WZGG", false }, { "Edit_Type", "型 号：", "WZXH", false } };
    case TfrmSelect_BOM::Kind::Process:
        return { { "Edit_Num", "工艺编号：", "GYCODE", false },
            { "Edit_Name", "工艺名称：", "GYMC", false } };
    }
    return {};
}

// The CPL column reads as a yield rate for products and as a loss rate for materials. addToCart
// turns it into the cart's SHL.
QList<GridColumn> itemCandidateColumns(bool product)
{
    const QString noun = product ? QStringLiteral("产品") : QStringLiteral("物料");
    return { { QStringLiteral("WZCODE"), noun + QStringLiteral("编号"), 100 },
        { QStringLiteral("WZMC"), noun + QStringLiteral("名称"), 140 },
        { QStringLiteral("TZH"), QStringLiteral("图纸号"), 80 },
        { QStringLiteral("CPL"), product ? QStringLiteral("成品率(%)") : QStringLiteral("损耗率(%)"), 70,
            kAmountFormat },
        { QStringLiteral("WZCZ"), QStringLiteral("材质"), 60 },
        { QStringLiteral("WZGG"), QStringLiteral("规格"), 80 },
        { QStringLiteral("WZDJ"), QStringLiteral("单价"), 70, kAmountFormat },
        { QStringLiteral("WZDW"), QStringLiteral("单位"), 50 },
        { QStringLiteral("WZXH"), QStringLiteral("型号"), 80 } };
}

// The cart version starts with the editable order GYSX and drops the note. The candidate version
// starts with the category name, which candidatesSql joins in, and ends with the note.
QList<GridColumn> processColumns(bool cart)
{
    QList<GridColumn> columns;
    if (cart)
        columns << GridColumn { QStringLiteral("GYSX"), QStringLiteral("工艺顺序"), 70 };
    else
        columns << GridColumn { QStringLiteral("GYLBMC"), QStringLiteral("工艺类别"), 90 };
    columns << GridColumn { QStringLiteral("GYCODE"), QStringLiteral("工艺编码"), 100 }
            << GridColumn { QStringLiteral("GYMC"), QStringLiteral("工艺名称"), 120 }
            << GridColumn { QStringLiteral("JGFY"), QStringLiteral("加工费用"), 80, kAmountFormat }
            << GridColumn { QStringLiteral("JTBZCL"), QStringLiteral("机台标准产量"), 90, kAmountFormat }
            << GridColumn { QStringLiteral("RYBZCL"), QStringLiteral("人员标准产量"), 90, kAmountFormat }
            << GridColumn { QStringLiteral("JTSBCODE"), QStringLiteral("使用机台编码"), 90 }
            << GridColumn { QStringLiteral("JTSBMC"), QStringLiteral("使用机台名称"), 90 };
    if (!cart)
        columns << GridColumn { QStringLiteral("BZH"), QStringLiteral("备注"), 100 };
    return columns;
}

// These are the cart's columns, in order. ID and WZZL are carried here but not shown, and ID is
// what writeLines stores as the line's item or process reference.
QStringList cartFields(bool item)
{
    if (item)
        return { QStringLiteral("WZCODE"), QStringLiteral("WZMC"), QStringLiteral("TZH"),
            QStringLiteral("XQ_NUM"), QStringLiteral("SHL"), QStringLiteral("WZGG"), QStringLiteral("WZXH"),
            QStringLiteral("WZCZ"), QStringLiteral("WZDW"), QStringLiteral("WZDJ"), QStringLiteral("ID"),
            QStringLiteral("WZZL") };
    return { QStringLiteral("GYSX"), QStringLiteral("GYCODE"), QStringLiteral("GYMC"), QStringLiteral("JGFY"),
        QStringLiteral("JTBZCL"), QStringLiteral("RYBZCL"), QStringLiteral("JTSBCODE"),
        QStringLiteral("JTSBMC"), QStringLiteral("ID") };
}

} // namespace

TfrmSelect_BOM::TfrmSelect_BOM(
    QWidget* parent, Kind kind, const QString& billCode, const QString& billProduct)
    : QDialog(parent)
    , ADOQryResult(new ClientDataSet(QStringLiteral("ADOQryResult"), this))
    , ADOQrySelect(new ClientDataSet(QStringLiteral("ADOQrySelect"), this))
    , DBGridResult(new DataGrid)
    , DBGridSelect(new DataGrid)
    , m_kind(kind)
    , m_bill(billCode)
    , m_product(billProduct)
{
    // Both tables are indexed by the kind's value, so their entries must follow Kind's order:
    // Material, SemiFinished, Process.
    static const char* const names[]
        = { "frmSelect_BOM_Material", "frmSelect_BOM_Product", "Frmselect_bom_gongyi" };
    static const char* const captions[] = { "请选择物料", "请选择半成品", "选择工艺" };
    setObjectName(QLatin1String(names[int(kind)]));
    setWindowTitle(QString::fromUtf8(captions[int(kind)]));
    // Stays false unless moveIntoBill writes the cart, or finds it empty, and accepts.
    DialogConfirmed = false;
    // Only the candidate set is attached to the provider. The cart is filled locally through
    // loadRows and never queried.
    frmDataModule->attach(ADOQryResult, QStringLiteral("DataSetProvider1"));

    // The query boxes: the category with its picker, then the conditions.
    auto* queryRow = new QHBoxLayout;
    EditType = new QLineEdit;
    EditType->setObjectName(QStringLiteral("EditType"));
    EditType->setReadOnly(true);
    const QString typeCaption = kind == Kind::Material ? QStringLiteral("物料类别：")
        : kind == Kind::SemiFinished                   ? QStringLiteral("产品类别：")
                                                       : QStringLiteral("工艺类别：");
    EditType->setAccessibleName(typeCaption);
    BtnType = new QToolButton;
    BtnType->setObjectName(QStringLiteral("BtnType"));
    BtnType->setText(QStringLiteral("..."));
    BtnType->setAccessibleName(typeCaption);
    queryRow->addWidget(new QLabel(typeCaption));
    queryRow->addWidget(EditType, 1);
    queryRow->addWidget(BtnType);
    for (const Condition& c : conditionsOf(kind)) {
        auto* label = new QLabel(QString::fromUtf8(c.caption));
        auto* box = new QLineEdit;
        box->setObjectName(QLatin1String(c.objectName));
        box->setAccessibleName(label->text());
        label->setBuddy(box);
        queryRow->addWidget(label);
        queryRow->addWidget(box, 1);
    }

    auto* toolBar = new FormToolBar;
    ToolBtnQry = toolBar->addButton(QStringLiteral("ToolBtnQry"), QStringLiteral("查询"));
    ToolBtnClear = toolBar->addButton(QStringLiteral("ToolBtnClear"), QStringLiteral("清空条件"));
    ToolBtnSelect = toolBar->addButton(QStringLiteral("ToolBtnSelect"), QStringLiteral("选择"));
    ToolBtnSelectAll = toolBar->addButton(QStringLiteral("ToolBtnSelectAll"), QStringLiteral("全选"));
    DBGridResult->setObjectName(QStringLiteral("DBGridResult"));
    DBGridResult->setDataSet(ADOQryResult);
    DBGridResult->setColumns(
        isItem() ? itemCandidateColumns(kind == Kind::SemiFinished) : processColumns(false));

    auto* cartBar = new FormToolBar;
    ToolBtnDel = cartBar->addButton(QStringLiteral("ToolBtnDel"), QStringLiteral("删行"));
    ToolBtnDelAll = cartBar->addButton(QStringLiteral("ToolBtnDelAll"), QStringLiteral("全删"));
    ToolBtnDetail = cartBar->addButton(QStringLiteral("ToolBtnDetail"), QStringLiteral("移入BOM明细"));
    ToolBtnExit = cartBar->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));
    DBGridSelect->setObjectName(QStringLiteral("DBGridSelect"));
    DBGridSelect->setDataSet(ADOQrySelect);
    if (isItem()) {
        DBGridSelect->setColumns({ { QStringLiteral("WZCODE"), QStringLiteral("编号"), 100 },
            { QStringLiteral("WZMC"), QStringLiteral("名称"), 140 },
            { QStringLiteral("TZH"), QStringLiteral("图纸号"), 80 },
            { QStringLiteral("XQ_NUM"), QStringLiteral("需求数量"), 70 },
            { QStringLiteral("SHL"), QStringLiteral("损耗率(%)"), 70 },
            { QStringLiteral("WZGG"), QStringLiteral("规格"), 80 },
            { QStringLiteral("WZXH"), QStringLiteral("型号"), 80 },
            { QStringLiteral("WZCZ"), QStringLiteral("材质"), 60 },
            { QStringLiteral("WZDW"), QStringLiteral("单位"), 50 },
            { QStringLiteral("WZDJ"), QStringLiteral("单价"), 70, kAmountFormat } });
        DBGridSelect->setEditableColumns({ QStringLiteral("XQ_NUM"), QStringLiteral("SHL") });
    } else {
        DBGridSelect->setColumns(processColumns(true));
        DBGridSelect->setEditableColumns({ QStringLiteral("GYSX"), QStringLiteral("JGFY"),
            QStringLiteral("JTBZCL"), QStringLiteral("RYBZCL") });
    }
    // Loading an empty cart here gives the cart grid its columns before any row is chosen. Every
    // column is text, so edited values stay as typed until writeLines converts them.
    RowSet cart;
    for (const QString& field : cartFields(isItem()))
        cart.columns.append({ field, FieldType::Text });
    ADOQrySelect->loadRows(cart);

    auto* candidates = new QGroupBox;
    auto* candidatesLayout = new QVBoxLayout(candidates);
    candidatesLayout->addLayout(queryRow);
    candidatesLayout->addWidget(toolBar);
    candidatesLayout->addWidget(DBGridResult, 1);
    auto* chosen = new QGroupBox;
    auto* chosenLayout = new QVBoxLayout(chosen);
    chosenLayout->addWidget(cartBar);
    chosenLayout->addWidget(DBGridSelect, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(candidates, 3);
    layout->addWidget(chosen, 2);
    resize(980, 620);

    connect(BtnType, &QToolButton::clicked, this, &TfrmSelect_BOM::pickCategory);
    connect(ToolBtnQry, &QToolButton::clicked, this, &TfrmSelect_BOM::query);
    connect(ToolBtnClear, &QToolButton::clicked, this, &TfrmSelect_BOM::clearConditions);
    connect(ToolBtnSelect, &QToolButton::clicked, this, &TfrmSelect_BOM::selectCurrent);
    connect(DBGridResult, &DataGrid::rowDoubleClicked, this, &TfrmSelect_BOM::selectCurrent);
    connect(ToolBtnSelectAll, &QToolButton::clicked, this, &TfrmSelect_BOM::selectAll);
    connect(ToolBtnDel, &QToolButton::clicked, this, &TfrmSelect_BOM::deleteRow);
    connect(ToolBtnDelAll, &QToolButton::clicked, this, &TfrmSelect_BOM::deleteAll);
    connect(ToolBtnDetail, &QToolButton::clicked, this, &TfrmSelect_BOM::moveIntoBill);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(DBGridSelect, &DataGrid::cellEdited, this, &TfrmSelect_BOM::editCart);
    installEnterMovesFocus(this);
    // Loads the candidates once with empty conditions and no category, so each item of the kind,
    // or each process, is listed at start.
    query();
}

QLineEdit* TfrmSelect_BOM::condition(const QString& objectName) const
{
    return findChild<QLineEdit*>(objectName);
}

// For example, a material query with code A1 and name "bolt" and no category yields "select * from
// JCGL_WZWH where WZZL = 'wl' and WZCODE = 'A1' and WZMC like '%bolt%' order by WZCODE". Processes
// filter by a substring of the category name instead of its code.
QString TfrmSelect_BOM::candidatesSql() const
{
    QString sql;
    QStringList where;
    if (isItem()) {
        sql = QStringLiteral("select * from JCGL_WZWH");
        where << QStringLiteral("WZZL = ")
                + sqlQuote(m_kind == Kind::Material ? QStringLiteral("wl") : QStringLiteral("cp"));
        if (!m_categoryCode.isEmpty())
            where << QStringLiteral("WZLBCODE = ") + sqlQuote(m_categoryCode);
    } else {
        sql = QStringLiteral(
            "select JCGL_GYLCWH.*, JCGL_GYLBWH.GYLBMC from JCGL_GYLCWH left join JCGL_GYLBWH "
            "on JCGL_GYLBWH.GYLBCODE = JCGL_GYLCWH.GYLBCODE");
        if (!EditType->text().isEmpty())
            where << QStringLiteral("GYLBMC like ") + sqlQuote(u'%' + EditType->text() + u'%');
    }
    for (const Condition& c : conditionsOf(m_kind)) {
        // Condition text is trimmed, so a box holding only spaces adds no filter.
        const QString text = condition(QLatin1String(c.objectName))->text().trimmed();
        if (text.isEmpty())
            continue;
        where << QLatin1String(c.column)
                + (c.exact ? QStringLiteral(" = ") + sqlQuote(text)
                           : QStringLiteral(" like ") + sqlQuote(u'%' + text + u'%'));
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return sql + (isItem() ? QStringLiteral(" order by WZCODE") : QStringLiteral(" order by GYCODE"));
}

void TfrmSelect_BOM::query()
{
    RunShowingFailure(
        this, QStringLiteral("读取数据失败！"), [this] { OpenSQLText(*ADOQryResult, candidatesSql()); });
}

void TfrmSelect_BOM::clearConditions()
{
    // Clears the category box along with the condition boxes, and dropping m_categoryCode keeps
    // the next item query from filtering by the old category.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->clear();
    m_categoryCode.clear();
}

// Each kind opens the category tree at its own root code.
void TfrmSelect_BOM::pickCategory()
{
    const QString root = m_kind == Kind::Material ? QStringLiteral("WLLB")
        : m_kind == Kind::SemiFinished            ? QStringLiteral("CPLB")
                                                  : QStringLiteral("GYLB");
    const auto category = pick<TfrmSelect_Product_Type>(this, root);
    if (category) {
        EditType->setText(category->name);
        m_categoryCode = category->code;
    } else if (m_kind != Kind::SemiFinished) {
        // No choice: materials and processes drop the category, products keep it.
        EditType->clear();
        m_categoryCode.clear();
    }
}

// Moves the candidate grid to the given row and returns the refusal text, or an empty string when
// the candidate may be added. inBillMessage is returned when the bill already has a line holding
// the candidate's ID or its code. A semi-finished product is also refused when adding it under
// m_product would close a cycle among the bills.
QString TfrmSelect_BOM::refusal(int row, const QString& inBillMessage)
{
    ADOQryResult->setCurrentRow(row);
    const QString id = ADOQryResult->FieldByName(QStringLiteral("ID")).AsString();
    const QString code
        = ADOQryResult->FieldByName(isItem() ? QStringLiteral("WZCODE") : QStringLiteral("GYCODE"))
              .AsString();
    ClientDataSet& q = *frmDataModule->ADOQryComm;
    // Lines hold the item's or process's ID (older lines its code).
    OpenSQLText(q,
        isItem() ? QStringLiteral(
            "select WLCODE from JCGL_BOMMX1 where BOMCODE = %1 and (WLCODE = %2 or WLCODE = %3)")
                       .arg(sqlQuote(m_bill), sqlQuote(id), sqlQuote(code))
                 : QStringLiteral(
                     "select GYCODE from JCGL_BOMMX2 where BOMCODE = %1 and (GYCODE = %2 or GYCODE = %3)")
                       .arg(sqlQuote(m_bill), sqlQuote(id), sqlQuote(code)));
    if (!q.IsEmpty())
        return inBillMessage;
    if (m_kind == Kind::SemiFinished) {
        const QStringList cycle = BomStructure::read().cycleThrough(m_product, code);
        if (!cycle.isEmpty())
            return cycleMessage(cycle);
    }
    return {};
}

// Moves the candidate grid to the given row and appends that candidate to the cart, unless the
// cart already holds its code; a repeat, compared without case, is skipped without a message.
void TfrmSelect_BOM::addToCart(int row)
{
    ADOQryResult->setCurrentRow(row);
    const QString codeField = isItem() ? QStringLiteral("WZCODE") : QStringLiteral("GYCODE");
    const QString code = ADOQryResult->FieldByName(codeField).AsString();
    RowSet cart = ADOQrySelect->toRowSet();
    const int codeColumn = cart.columnIndex(codeField);
    for (const Row& chosen : cart.rows)
        if (chosen[codeColumn].toString().compare(code, Qt::CaseInsensitive) == 0)
            return;
    Row added;
    for (const Column& column : cart.columns) {
        const QString& field = column.name;
        // The quantity starts at 1, the loss rate comes from the candidate's CPL, and the process
        // order is the next position. For example, with two processes already in the cart, the new
        // one gets GYSX 3.
        if (field == QLatin1String("XQ_NUM")) {
            added << QStringLiteral("1");
        } else if (field == QLatin1String("SHL")) {
            added << componentLossRate(
                ADOQryResult->FieldByName(QStringLiteral("CPL")).Value(), m_kind == Kind::SemiFinished);
        } else if (field == QLatin1String("GYSX")) {
            added << QString::number(cart.rows.size() + 1);
        } else {
            added << ADOQryResult->FieldByName(field).AsString();
        }
    }
    cart.rows.append(added);
    // Reloading replaces the cart rows, and the new last row becomes current.
    ADOQrySelect->loadRows(cart);
    ADOQrySelect->setCurrentRow(int(cart.rows.size()) - 1);
}

// Returns true only when the candidate passed the checks and was added. A read failure, shown by
// RunShowingFailure, or a refusal message returns false and leaves the cart unchanged.
bool TfrmSelect_BOM::selectCurrent()
{
    if (ADOQryResult->IsEmpty())
        return false;
    const int row = ADOQryResult->currentRow();
    QString refused;
    const bool read = RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        refused = refusal(
            row, isItem() ? QStringLiteral("该物料在BOM中已存在!") : QStringLiteral("该工艺在BOM中已存在!"));
    });
    if (!read)
        return false;
    if (!refused.isEmpty()) {
        Dialogs::information(this, refused);
        return false;
    }
    addToCart(row);
    // Leaves the chosen candidate current in the result grid.
    ADOQryResult->setCurrentRow(row);
    return true;
}

void TfrmSelect_BOM::selectAll()
{
    if (ADOQryResult->IsEmpty())
        return;
    // Every candidate passes the same tests as one chosen alone.
    for (int row = ADOQryResult->currentRow(); row < ADOQryResult->RecordCount(); ++row) {
        QString refused;
        if (!RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
                refused = refusal(row,
                    isItem() ? QStringLiteral("该物料已在BOM明细中!")
                             : QStringLiteral("该工艺已在BOM明细中!"));
            }))
            return;
        if (!refused.isEmpty()) {
            Dialogs::information(this, refused);
            return;
        }
        addToCart(row);
    }
}

// After a removal the cursor stays at the same index, or at the new last row. For example,
// removing row 2 of three makes row 1 current.
void TfrmSelect_BOM::deleteRow()
{
    if (ADOQrySelect->IsEmpty())
        return;
    RowSet cart = ADOQrySelect->toRowSet();
    const int row = ADOQrySelect->currentRow();
    cart.rows.removeAt(row);
    ADOQrySelect->loadRows(cart);
    if (!cart.rows.isEmpty())
        ADOQrySelect->setCurrentRow(qMin(row, int(cart.rows.size()) - 1));
}

void TfrmSelect_BOM::deleteAll()
{
    RowSet cart = ADOQrySelect->toRowSet();
    cart.rows.clear();
    ADOQrySelect->loadRows(cart);
}

// Grid edits go back into the cart rows through a full reload. An edit on an unknown row or field
// is ignored.
void TfrmSelect_BOM::editCart(int row, const QString& field, const QString& text)
{
    RowSet cart = ADOQrySelect->toRowSet();
    const int column = cart.columnIndex(field);
    if (row < 0 || row >= cart.rows.size() || column < 0)
        return;
    cart.rows[row][column] = text;
    ADOQrySelect->loadRows(cart);
    ADOQrySelect->setCurrentRow(row);
}

// Items need a numeric quantity and loss rate, while a process may leave its fee and outputs empty
// but not give non-numbers. On the first bad cell, the message is shown, the cart grid moves to
// that cell, and nothing is written.
bool TfrmSelect_BOM::moveIntoBill()
{
    const RowSet cart = ADOQrySelect->toRowSet();
    // Every row is checked before anything is written.
    const QList<QPair<QString, QString>> required = isItem()
        ? QList<QPair<QString, QString>> { { QStringLiteral("XQ_NUM"), QStringLiteral("需求数量") },
              { QStringLiteral("SHL"), QStringLiteral("损耗率") } }
        : QList<QPair<QString, QString>> {};
    const QStringList numbers = isItem()
        ? QStringList {}
        : QStringList { QStringLiteral("JGFY"), QStringLiteral("JTBZCL"), QStringLiteral("RYBZCL") };
    for (int r = 0; r < cart.rows.size(); ++r) {
        for (const auto& [field, title] : required) {
            const QString text = cart.rows[r][cart.columnIndex(field)].toString();
            if (text.isEmpty() || !isNumberText(text, false)) {
                Dialogs::information(this,
                    text.isEmpty() ? title + QStringLiteral("不能为空!")
                                   : title + QStringLiteral("必须是数字!"));
                DBGridSelect->setCurrentIndex(DBGridSelect->model()->index(r, DBGridSelect->columnOf(field)));
                DBGridSelect->setFocus();
                return false;
            }
        }
        for (const QString& field : numbers) {
            const QString text = cart.rows[r][cart.columnIndex(field)].toString();
            if (!text.isEmpty() && !isNumberText(text, false)) {
                Dialogs::information(this, QStringLiteral("“%1”不是数字!").arg(text));
                DBGridSelect->setCurrentIndex(DBGridSelect->model()->index(r, DBGridSelect->columnOf(field)));
                return false;
            }
        }
    }
    // An empty cart writes nothing but still confirms and closes the dialog.
    if (!cart.rows.isEmpty()) {
        QString refused;
        // A refusal thrown by writeLines is caught inside the guarded call, so written stays true.
        // The refused text is what stops the accept in that case.
        const bool written = RunShowingFailure(this, QStringLiteral("移入BOM明细失败！"), [&] {
            try {
                writeLines(cart);
            } catch (const RecordRefusal& refusal) {
                refused = refusal.message();
            }
        });
        if (!refused.isEmpty())
            Dialogs::information(this, refused);
        if (!written || !refused.isEmpty())
            return false;
    }
    DialogConfirmed = true;
    accept();
    return true;
}

// Writes one line per cart row into the bill's item or process table, inside one transaction.
void TfrmSelect_BOM::writeLines(const RowSet& cart)
{
    // All lines or none: a cart is one choice.
    RunInTransaction([&] {
        ClientDataSet& q = *frmDataModule->ADOQryComm;
        const QString table = isItem() ? QStringLiteral("JCGL_BOMMX1") : QStringLiteral("JCGL_BOMMX2");
        // The cycle test is repeated here against freshly read bills, and the first cycle found
        // throws a refusal before any line is inserted.
        if (m_kind == Kind::SemiFinished) {
            // Bills may have changed since the rows were chosen.
            const BomStructure bills = BomStructure::read();
            for (const Row& row : cart.rows) {
                const QStringList cycle = bills.cycleThrough(
                    m_product, row[cart.columnIndex(QStringLiteral("WZCODE"))].toString());
                if (!cycle.isEmpty())
                    throw RecordRefusal(cycleMessage(cycle));
            }
        }
        OpenSQLText(
            q, QStringLiteral("select max(NUM) from %1 where BOMCODE = ").arg(table) + sqlQuote(m_bill));
        // Numbers continue after the bill's highest NUM. For example, with a highest NUM of 4,
        // three cart rows get 5, 6 and 7.
        qint64 number = q.IsEmpty() ? 1 : q.Fields(0).AsInteger() + 1;
        const auto value = [&](const Row& row, const char* field) {
            return row[cart.columnIndex(QLatin1String(field))].toString();
        };
        for (const Row& row : cart.rows) {
            SqlRow line;
            line.setLiteral(QStringLiteral("NUM"), QString::number(number++));
            if (isItem()) {
                // The line references the item by its ID, not its code, which is why refusal
                // matches either.
                line.set(QStringLiteral("WLCODE"), value(row, "ID"));
                line.set(QStringLiteral("XQ_NUM"), value(row, "XQ_NUM"))
                    .set(QStringLiteral("SHL"), value(row, "SHL"));
            } else {
                bool whole = false;
                // An order that is not a whole number is stored as 0. For example, "2.5" or an
                // empty cell becomes 0, while "3" stays 3.
                const qint64 order = value(row, "GYSX").toLongLong(&whole);
                line.set(QStringLiteral("GYCODE"), value(row, "ID"));
                line.setLiteral(QStringLiteral("GYSX"), QString::number(whole ? order : 0));
                // An empty cost or output is written as NULL, while other text is passed on as
                // typed.
                for (const char* field : { "JTBZCL", "RYBZCL", "JGFY" }) {
                    const QString text = value(row, field);
                    if (text.isEmpty())
                        line.setNull(QLatin1String(field));
                    else
                        line.set(QLatin1String(field), text);
                }
            }
            line.set(QStringLiteral("BOMCODE"), m_bill);
            ExecSQLText(q, line.insertInto(table));
        }
    });
}

} // namespace qxd::mfgset
