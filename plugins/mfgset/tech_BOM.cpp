/*
 * Runs the bill-of-materials register: the upper grid lists one bill per product from
 * JCGL_BOMZB_V, and every change of its current row makes openLines re-read that bill's component
 * lines (JCGL_BOMWZ_V) and process lines (JCGL_BOMGY_V). Only one of the two line grids is visible
 * at a time, and processesShown decides which table, JCGL_BOMMX1 or JCGL_BOMMX2, the delete and
 * export buttons act on. Each write is a SQL statement on the data module's shared ADOQryComm
 * followed by openLines or load, so the grids are re-read from the database rather than patched in
 * memory. planBomImport checks a sheet against the item master and the current bill before the
 * import stores it, numbering each new line after the bill's highest NUM.
 */
#include "plugins/mfgset/tech_BOM.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/grid/GridToExcel.h"
#include "common/kit/FormHelp.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"
#include "plugins/mfgset/BomStructure.h"
#include "plugins/mfgset/BomTree.h"
#include "plugins/mfgset/CommFunc.h"
#include "plugins/mfgset/ImportPreview.h"
#include "plugins/mfgset/tech_product.h"

#include <QGroupBox>
#include <QHash>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd::mfgset {

// Points to the live register while one exists and is null otherwise; the constructor sets it and
// the destroyed signal clears it.
TfrmTech_BOM* frmTech_BOM = nullptr;

namespace {

const QString kDeleteQuestion = QStringLiteral("确定删除?（不可恢复）");

} // namespace

TfrmTech_BOM::TfrmTech_BOM(QWidget* parent)
    : QDialog(parent)
    , ADOQryProduct(new ClientDataSet(QStringLiteral("ADOQryProduct"), this))
    , ADOTblMaterial(new ClientDataSet(QStringLiteral("ADOTblMaterial"), this))
    , ADOTableGY(new ClientDataSet(QStringLiteral("ADOTableGY"), this))
    , DBGridProduct(new DataGrid)
    , DBGridMaterial(new DataGrid)
    , DBGridEhGY(new DataGrid)
{
    setObjectName(QStringLiteral("frmTech_BOM"));
    setWindowTitle(QStringLiteral("BOM登记"));
    frmTech_BOM = this;
    // Cleared on destruction so the global does not keep pointing at a dialog that is gone.
    connect(this, &QObject::destroyed, [] { frmTech_BOM = nullptr; });
    // All three datasets go through the same provider of the data module.
    for (ClientDataSet* set : { ADOQryProduct, ADOTblMaterial, ADOTableGY })
        frmDataModule->attach(set, QStringLiteral("DataSetProvider1"));

    auto* upperBar = new FormToolBar;
    ToolBtnProduct = upperBar->addButton(QStringLiteral("ToolBtnProduct"), QStringLiteral("添加产品"));
    ToolBtnDel = upperBar->addButton(QStringLiteral("ToolBtnDel"), QStringLiteral("删除"));
    ToolBtnTree = upperBar->addButton(QStringLiteral("ToolBtnTree"), QStringLiteral("BOM结构"));
    DBGridProduct->setObjectName(QStringLiteral("DBGridProduct"));
    DBGridProduct->setDataSet(ADOQryProduct);
    DBGridProduct->setColumns({ { QStringLiteral("CPCODE"), QStringLiteral("产品编号"), 110 },
        { QStringLiteral("CPMC"), QStringLiteral("产品名称"), 160 },
        { QStringLiteral("TZH"), QStringLiteral("图纸号"), 90 },
        { QStringLiteral("CPGG"), QStringLiteral("规格"), 90 },
        { QStringLiteral("CPXH"), QStringLiteral("型号"), 90 },
        { QStringLiteral("CPL"), QStringLiteral("成品率(%)"), 80, kAmountFormat } });

    auto* lowerBar = new FormToolBar;
    ToolBtnMaterial = lowerBar->addButton(QStringLiteral("ToolBtnMaterial"), QStringLiteral("添加物料"));
    ToolBtnProduct_ = lowerBar->addButton(QStringLiteral("ToolBtnProduct_"), QStringLiteral("添加半成品"));
    ToolButtonGongYi = lowerBar->addButton(QStringLiteral("ToolButtonGongYi"), QStringLiteral("添加工艺"));
    ToolBtnExcelIn = excelImportButton(QStringLiteral("ToolBtnExcelIn"), QStringLiteral("NProduct"),
        QStringLiteral("导入物料/半成品"), &NProduct, &NFormat);
    lowerBar->addWidget(ToolBtnExcelIn);
    ToolBtnExcel_Out = lowerBar->addButton(QStringLiteral("ToolBtnExcel_Out"), QStringLiteral("导到Excel"));
    ToolBtnDelRow = lowerBar->addButton(QStringLiteral("ToolBtnDelRow"), QStringLiteral("删行"));
    ToolBtnDelAll = lowerBar->addButton(QStringLiteral("ToolBtnDelAll"), QStringLiteral("全删"));
    ToolButtonXianShi = lowerBar->addButton(QStringLiteral("ToolButtonXianShi"), QStringLiteral("显示工艺"));
    ToolBtnExit = lowerBar->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));

    DBGridMaterial->setObjectName(QStringLiteral("DBGridMaterial"));
    DBGridMaterial->setDataSet(ADOTblMaterial);
    DBGridMaterial->setColumns({ { QStringLiteral("WZCODE"), QStringLiteral("物料/半成品编号"), 110 },
        { QStringLiteral("WZMC"), QStringLiteral("物料/半成品名称"), 140 },
        { QStringLiteral("TZH"), QStringLiteral("图纸号"), 80 },
        { QStringLiteral("XQ_NUM"), QStringLiteral("需求数量"), 70 },
        { QStringLiteral("SHL"), QStringLiteral("损耗率(%)"), 70, kAmountFormat },
        { QStringLiteral("WZGG"), QStringLiteral("规格"), 80 },
        { QStringLiteral("WZXH"), QStringLiteral("型号"), 80 },
        { QStringLiteral("WZCZ"), QStringLiteral("材质"), 60 },
        { QStringLiteral("WZDW"), QStringLiteral("单位"), 50 },
        { QStringLiteral("WZDJ"), QStringLiteral("单价"), 70, kAmountFormat } });
    // Only quantity and loss rate are editable; an edit reaches editLine through cellEdited, which
    // writes it to the database and re-reads the lines.
    DBGridMaterial->setEditableColumns({ QStringLiteral("XQ_NUM"), QStringLiteral("SHL") });
    DBGridEhGY->setObjectName(QStringLiteral("DBGridEhGY"));
    DBGridEhGY->setDataSet(ADOTableGY);
    DBGridEhGY->setColumns({ { QStringLiteral("GYSX"), QStringLiteral("工艺顺序"), 70 },
        { QStringLiteral("GYCODE"), QStringLiteral("工艺编码"), 100 },
        { QStringLiteral("GYMC"), QStringLiteral("工艺名称"), 120 },
        { QStringLiteral("JGFY"), QStringLiteral("加工费用"), 80, kAmountFormat },
        { QStringLiteral("JTBZCL"), QStringLiteral("机台标准产量"), 90, kAmountFormat },
        { QStringLiteral("RYBZCL"), QStringLiteral("人员标准产量"), 90, kAmountFormat },
        { QStringLiteral("JTSBCODE"), QStringLiteral("使用机台编码"), 90 },
        { QStringLiteral("JTSBMC"), QStringLiteral("使用机台名称"), 90 } });
    DBGridEhGY->setEditableColumns({ QStringLiteral("GYSX"), QStringLiteral("JGFY"), QStringLiteral("JTBZCL"),
        QStringLiteral("RYBZCL") });
    // The component lines are shown first; showProcesses swaps the two grids.
    DBGridEhGY->hide();

    auto* upper = new QGroupBox;
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->addWidget(upperBar);
    upperLayout->addWidget(DBGridProduct, 1);
    auto* lower = new QGroupBox;
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->addWidget(lowerBar);
    lowerLayout->addWidget(DBGridMaterial, 1);
    lowerLayout->addWidget(DBGridEhGY, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(upper, 2);
    layout->addWidget(lower, 3);
    resize(980, 640);

    connect(ToolBtnProduct, &QToolButton::clicked, this, &TfrmTech_BOM::addProduct);
    connect(ToolBtnDel, &QToolButton::clicked, this, &TfrmTech_BOM::deleteBill);
    connect(ToolBtnTree, &QToolButton::clicked, this, &TfrmTech_BOM::showStructure);
    connect(
        ToolBtnMaterial, &QToolButton::clicked, this, [this] { pickLines(TfrmSelect_BOM::Kind::Material); });
    connect(ToolBtnProduct_, &QToolButton::clicked, this,
        [this] { pickLines(TfrmSelect_BOM::Kind::SemiFinished); });
    connect(
        ToolButtonGongYi, &QToolButton::clicked, this, [this] { pickLines(TfrmSelect_BOM::Kind::Process); });
    connect(ToolBtnExcelIn, &QToolButton::clicked, this, &TfrmTech_BOM::importLines);
    // The button and its menu action both run importLines, while NFormat writes the empty
    // template.
    connect(NProduct, &QAction::triggered, this, &TfrmTech_BOM::importLines);
    connect(NFormat, &QAction::triggered, this, &TfrmTech_BOM::writeTemplate);
    connect(ToolBtnExcel_Out, &QToolButton::clicked, this, &TfrmTech_BOM::exportLines);
    connect(ToolBtnDelRow, &QToolButton::clicked, this, &TfrmTech_BOM::deleteLine);
    connect(ToolBtnDelAll, &QToolButton::clicked, this, &TfrmTech_BOM::deleteAllLines);
    // Toggles by reading the current visibility, so the button always switches to the other list.
    connect(ToolButtonXianShi, &QToolButton::clicked, this, [this] { showProcesses(!processesShown()); });
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::close);
    // Moving in the product grid reloads the lines of the newly current bill.
    connect(DBGridProduct, &DataGrid::currentRowChanged, this, &TfrmTech_BOM::openLines);
    connect(DBGridMaterial, &DataGrid::cellEdited, this,
        [this](int row, const QString& field, const QString& text) { editLine(true, row, field, text); });
    connect(DBGridEhGY, &DataGrid::cellEdited, this,
        [this](int row, const QString& field, const QString& text) { editLine(false, row, field, text); });
    installHelpKey(this);
}

bool TfrmTech_BOM::load()
{
    // read is false when the query failed and the user has been told; only then are the lines left
    // as they were.
    const bool read = RunShowingFailure(this, QStringLiteral("读取数据失败！"), [this] {
        OpenSQLText(*ADOQryProduct, QStringLiteral("select * from JCGL_BOMZB_V order by CPCODE"));
    });
    if (read)
        openLines();
    return read;
}

QString TfrmTech_BOM::billCode() const
{
    return ADOQryProduct->IsEmpty() ? QString()
                                    : ADOQryProduct->FieldByName(QStringLiteral("BOMCODE")).AsString();
}

QString TfrmTech_BOM::billProduct() const
{
    return ADOQryProduct->IsEmpty() ? QString()
                                    : ADOQryProduct->FieldByName(QStringLiteral("CPCODE")).AsString();
}

void TfrmTech_BOM::openLines()
{
    // The code is read once so both line sets are queried for the same bill.
    const QString bill = billCode();
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        OpenSQLText(*ADOTblMaterial,
            QStringLiteral("select * from JCGL_BOMWZ_V where BOMCODE = ") + sqlQuote(bill)
                + QStringLiteral(" order by NUM"));
        // Ordered by process order, then NUM, so steps with equal order keep the order they were
        // added in.
        OpenSQLText(*ADOTableGY,
            QStringLiteral("select * from JCGL_BOMGY_V where BOMCODE = ") + sqlQuote(bill)
                + QStringLiteral(" order by GYSX, NUM"));
    });
}

void TfrmTech_BOM::addProduct()
{
    // Mode "BOM" makes a double click in the product register pick the product instead of its
    // usual action; it is reset to "n" once the picker is gone.
    ProductPickMode = QStringLiteral("BOM");
    QString product;
    {
        // Cleared before the picker runs so a stale confirmation from an earlier dialog cannot
        // count.
        DialogConfirmed = false;
        TfrmTech_Product picker(this);
        if (picker.load())
            picker.exec();
        // std::exchange reads and resets the flag in one step, and the code is taken from the
        // picker's current row while the picker still exists.
        if (std::exchange(DialogConfirmed, false))
            product = picker.ADOQryResult->FieldByName(QStringLiteral("WZCODE")).AsString();
    }
    ProductPickMode = QStringLiteral("n");
    // A cancelled pick adds nothing.
    if (!product.isEmpty())
        addBillFor(product);
}

bool TfrmTech_BOM::addBillFor(const QString& productCode)
{
    const bool added = RunShowingFailure(this, QStringLiteral("增加BOM失败！"), [&] {
        // The insert runs inside RunLogged, which writes the action to the manufacturing log, and
        // inside RunShowingFailure, which reports a failure and makes added false.
        RunLogged(WriteLogM, QStringLiteral("新增BOM增加产品：") + productCode, QStringLiteral("新增"), [&] {
            SqlRow row;
            // The bill code is "BOM" followed by the number NextBillNo gives for the JCGL_BOMZB
            // counter.
            row.set(QStringLiteral("BOMCODE"),
                QStringLiteral("BOM") + NextBillNo(QStringLiteral("JCGL_BOMZB"), 1));
            row.set(QStringLiteral("CPCODE"), productCode);
            ExecSQLText(*frmDataModule->ADOQryComm, row.insertInto(QStringLiteral("JCGL_BOMZB")));
        });
    });
    // The list is re-read whatever the outcome, then the cursor is moved to the product's bill and
    // its lines opened explicitly so they match the located row.
    load();
    ADOQryProduct->Locate(QStringLiteral("CPCODE"), productCode, ClientDataSet::CaseInsensitive);
    openLines();
    return added;
}

bool TfrmTech_BOM::deleteBill()
{
    // Nothing happens without a current bill or without the user's confirmation.
    if (ADOQryProduct->IsEmpty() || !Dialogs::confirm(this, kDeleteQuestion))
        return false;
    // Code and product are read before the delete because load afterwards changes the current row.
    const QString bill = billCode();
    const QString product = billProduct();
    try {
        RunLogged(WriteLogM, QStringLiteral("BOM删除产品：") + product, QStringLiteral("删除"), [&] {
            ExecSQLText(*frmDataModule->ADOQryComm,
                QStringLiteral("delete from JCGL_BOMZB where BOMCODE = ") + sqlQuote(bill));
        });
    } catch (const DataError&) {
        // The database refuses a bill that still has lines.
        Dialogs::information(this, QStringLiteral("该产品配有物料，请先删除物料清单!"));
        return false;
    }
    load();
    return true;
}

bool TfrmTech_BOM::processesShown() const
{
    // isHidden rather than isVisible, so the answer holds even while the dialog itself is not yet
    // shown.
    return !DBGridEhGY->isHidden();
}

void TfrmTech_BOM::showProcesses(bool shown)
{
    // Exactly one grid is visible, and the button's text names the view it would switch to.
    DBGridEhGY->setVisible(shown);
    DBGridMaterial->setVisible(!shown);
    ToolButtonXianShi->setText(shown ? QStringLiteral("显示物资") : QStringLiteral("显示工艺"));
}

void TfrmTech_BOM::pickLines(TfrmSelect_BOM::Kind kind)
{
    if (ADOQryProduct->IsEmpty()) {
        Dialogs::information(this, QStringLiteral("请先添加产品!"));
        return;
    }
    // The grid of the kind being picked is shown so the new lines are seen when the picker closes.
    showProcesses(kind == TfrmSelect_BOM::Kind::Process);
    TfrmSelect_BOM picker(this, kind, billCode(), billProduct());
    picker.exec();
    // Reset because the pick dialog may set the flag; the lines are re-read whether or not
    // anything was moved in.
    DialogConfirmed = false;
    openLines();
}

void TfrmTech_BOM::editLine(bool component, int row, const QString& field, const QString& text)
{
    ClientDataSet* lines = component ? ADOTblMaterial : ADOTableGY;
    // An edit for a row outside the dataset is ignored.
    if (row < 0 || row >= lines->RecordCount())
        return;
    // GYSX is the process order and must be a whole number; the other fields take any number.
    const bool order = field.compare(QLatin1String("GYSX"), Qt::CaseInsensitive) == 0;
    bool whole = false;
    // whole is true only when the text parses as a 64-bit integer: "3" passes, "3.5" and "" do
    // not.
    text.toLongLong(&whole);
    // Quantity and loss rate are needed; the process values may stay empty.
    if ((component && (text.isEmpty() || !isNumberText(text, false)))
        || (!text.isEmpty() && !isNumberText(text, false)) || (order && !text.isEmpty() && !whole)) {
        // For example a component quantity of "" is refused, an empty JGFY is stored as NULL, and
        // a GYSX of "2.5" is refused.
        Dialogs::information(this, QStringLiteral("请输入数字!"));
        return;
    }
    // Moving the current row makes the NUM below belong to the edited line.
    lines->setCurrentRow(row);
    const QString number = lines->FieldByName(QStringLiteral("NUM")).AsString();
    SqlRow change;
    // Empty text stores NULL, which only process values can reach here.
    if (text.isEmpty())
        change.setNull(field.toUpper());
    else
        change.set(field.toUpper(), text);
    RunShowingFailure(this, QStringLiteral("   保存失败！  "), [&] {
        // The update is keyed by bill and line number; the field name is upper-cased to match the
        // column.
        ExecSQLText(*frmDataModule->ADOQryComm,
            change.updateOf(component ? QStringLiteral("JCGL_BOMMX1") : QStringLiteral("JCGL_BOMMX2"),
                QStringLiteral("BOMCODE = %1 and NUM = %2").arg(sqlQuote(billCode()), sqlQuote(number))));
    });
    // After the re-read the cursor goes back to the edited line by its NUM.
    openLines();
    lines->Locate(QStringLiteral("NUM"), number);
}

void TfrmTech_BOM::deleteLine()
{
    // Acts on the current row of whichever line grid is visible.
    ClientDataSet* lines = processesShown() ? ADOTableGY : ADOTblMaterial;
    if (lines->IsEmpty() || !Dialogs::confirm(this, kDeleteQuestion))
        return;
    // The table follows the same visibility, so the row and the table always match.
    const QString table = processesShown() ? QStringLiteral("JCGL_BOMMX2") : QStringLiteral("JCGL_BOMMX1");
    RunShowingFailure(this, QStringLiteral("   删除失败！  "), [&] {
        ExecSQLText(*frmDataModule->ADOQryComm,
            QStringLiteral("delete from %1 where BOMCODE = %2 and NUM = %3")
                .arg(table, sqlQuote(billCode()),
                    sqlQuote(lines->FieldByName(QStringLiteral("NUM")).AsString())));
    });
    openLines();
}

void TfrmTech_BOM::deleteAllLines()
{
    ClientDataSet* lines = processesShown() ? ADOTableGY : ADOTblMaterial;
    if (lines->IsEmpty() || !Dialogs::confirm(this, kDeleteQuestion))
        return;
    const QString table = processesShown() ? QStringLiteral("JCGL_BOMMX2") : QStringLiteral("JCGL_BOMMX1");
    // One statement: the visible list goes as a whole or not at all.
    RunShowingFailure(this, QStringLiteral("   删除失败！  "), [&] {
        // Removes every line of the current bill in that table only; the other kind of line stays.
        ExecSQLText(*frmDataModule->ADOQryComm,
            QStringLiteral("delete from %1 where BOMCODE = ").arg(table) + sqlQuote(billCode()));
    });
    openLines();
}

void TfrmTech_BOM::exportLines()
{
    if (ADOQryProduct->IsEmpty())
        return;
    // The product's name goes into the export title; an empty visible list exports nothing.
    const QString name = ADOQryProduct->FieldByName(QStringLiteral("CPMC")).AsString();
    if (processesShown() && !ADOTableGY->IsEmpty())
        GridToExcel(DBGridEhGY, QStringLiteral("产品") + name + QStringLiteral("对应的工艺BOM"), this);
    else if (!processesShown() && !ADOTblMaterial->IsEmpty())
        GridToExcel(DBGridMaterial, QStringLiteral("产品") + name + QStringLiteral("对应的物资BOM"), this);
}

void TfrmTech_BOM::writeTemplate()
{
    // The template's sheet is "BOM物料" with bomSheetColumns as its header.
    saveImportTemplate(this, QStringLiteral("BOM配置"), QStringLiteral("BOM物料"), bomSheetColumns());
}

void TfrmTech_BOM::importLines()
{
    if (ADOQryProduct->IsEmpty()) {
        Dialogs::information(this, QStringLiteral("请先添加产品!"));
        return;
    }
    // Bill and product are captured before the import so every stored row goes to the bill current
    // when it began.
    const QString bill = billCode();
    const QString product = billProduct();
    // The components are shown because the import writes only component lines; they are re-read
    // when importSheet reports success.
    showProcesses(false);
    if (importSheet(this, QStringLiteral("导入物料/半成品时，请务必确认编号不重复!"),
            QStringLiteral("BOM物料"), [&](const Sheet& sheet, ImportPlan* plan, QString* error) {
                return planBomImport(sheet, bill, product, plan, error);
            }))
        openLines();
}

void TfrmTech_BOM::showStructure()
{
    if (ADOQryProduct->IsEmpty())
        return;
    // The structure dialog opens only when explode succeeds for the product.
    TfrmBOM_Tree tree(this, billProduct(), ADOQryProduct->FieldByName(QStringLiteral("CPMC")).AsString());
    if (tree.explode())
        tree.exec();
}

QStringList bomSheetColumns()
{
    // planBomImport reads cells by position in this order: 0 is the item code, 7 the loss rate, 8
    // the quantity.
    return { QStringLiteral("物资编号"), QStringLiteral("物料名称"), QStringLiteral("图纸号"),
        QStringLiteral("材质"), QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("计量单位"),
        QStringLiteral("损耗率"), QStringLiteral("需求数量") };
}

bool planBomImport(
    const Sheet& sheet, const QString& billCode, const QString& billProduct, ImportPlan* plan, QString* error)
{
    plan->noun = QStringLiteral("物料/半成品");
    plan->columns = bomSheetColumns();
    // Fails with *error when a required column is missing; the two messages pair with the two
    // column names.
    if (!readImportRows(sheet, plan, { QStringLiteral("物资编号"), QStringLiteral("需求数量") },
            { QStringLiteral(" 缺少物资编号，请查看Excel格式!"),
                QStringLiteral(" 缺少需求数量，请查看Excel格式!") },
            error))
        return false;
    struct Item {
        QString id;
        bool product = false;
        QVariant rate;
    };
    // Keyed in lower case so a sheet code matches the master whatever its case; product is true
    // when WZZL is "cp" in any case, and rate is the item's CPL.
    QHash<QString, Item> items; // by code in lower case
    ClientDataSet& q = *frmDataModule->ADOQryComm;
    OpenSQLText(q, QStringLiteral("select WZCODE, ID, WZZL, CPL from JCGL_WZWH"));
    for (; !q.Eof(); q.Next())
        items.insert(q.Fields(0).AsString().toLower(),
            { q.Fields(1).AsString(),
                q.Fields(2).AsString().compare(QLatin1String("cp"), Qt::CaseInsensitive) == 0,
                q.Fields(3).Value() });
    QSet<QString> inBill; // IDs (and older codes) of the bill's lines, lower case
    // Holds the WLCODE of each component line already in the bill, lower-cased.
    OpenSQLText(q, QStringLiteral("select WLCODE from JCGL_BOMMX1 where BOMCODE = ") + sqlQuote(billCode));
    for (; !q.Eof(); q.Next())
        inBill.insert(q.Fields(0).AsString().toLower());
    // The structure is read once and reused for every row's cycle check.
    const BomStructure bills = BomStructure::read();

    QSet<QString> inSheet;
    for (ImportRow& r : plan->rows) {
        const QString code = r.cells[0];
        const QString rate = r.cells[7];
        const QString quantity = r.cells[8];
        // An unknown code gives a default Item with an empty ID, which the second test below
        // catches.
        const Item item = items.value(code.toLower());
        // The first failing test wins: a known code repeated in the sheet is reported as a
        // duplicate even when its quantity is also missing.
        if (code.isEmpty())
            r.problem = QStringLiteral("物资编号不能为空!");
        else if (item.id.isEmpty())
            r.problem = QStringLiteral("该物资不存在，请先添加物料/半成品后再导入!");
        else if (inSheet.contains(code.toLower()))
            r.problem = QStringLiteral("物资编号“%1”在表中重复").arg(code);
        else if (quantity.isEmpty())
            r.problem = QStringLiteral("需求数量不能为空!");
        else if (!isNumberText(quantity, false))
            r.problem = QStringLiteral("需求数量“%1”不是数字").arg(quantity);
        else if (!rate.isEmpty() && !isNumberText(rate, false))
            r.problem = QStringLiteral("损耗率“%1”不是数字").arg(rate);
        else if (item.product && !bills.cycleThrough(billProduct, code).isEmpty())
            r.problem = cycleMessage(bills.cycleThrough(billProduct, code));
        // Codes of refused rows are recorded too, so a later row with the same code counts as a
        // repeat.
        if (!code.isEmpty())
            inSheet.insert(code.toLower());
        if (!r.problem.isEmpty())
            continue;
        // Matched by ID or by code because older lines hold the code; such a row gets a note and
        // no keys, so storeRow skips it.
        if (inBill.contains(item.id.toLower()) || inBill.contains(code.toLower())) {
            r.note = QStringLiteral("已在BOM中，不再导入");
            continue;
        }
        // The sheet's loss rate, else the one the item gives.
        r.keys = { item.id, rate.isEmpty() ? componentLossRate(item.rate, item.product) : rate };
    }

    // Each line is numbered after the bill's highest, read inside the import's transaction.
    plan->storeRow = [billCode](const ImportRow& r) {
        // Refused rows and rows already in the bill carry no keys and are not stored.
        if (r.keys.isEmpty())
            return;
        ClientDataSet& query = *frmDataModule->ADOQryComm;
        OpenSQLText(
            query, QStringLiteral("select max(NUM) from JCGL_BOMMX1 where BOMCODE = ") + sqlQuote(billCode));
        SqlRow line;
        // The number is written as a literal; with no result row it counts from 0, so the first
        // line is 1.
        line.setLiteral(
            QStringLiteral("NUM"), QString::number((query.IsEmpty() ? 0 : query.Fields(0).AsInteger()) + 1));
        // keys[0] is the item ID and keys[1] the chosen loss rate; the quantity goes in as the
        // sheet's text.
        line.set(QStringLiteral("WLCODE"), r.keys[0]).set(QStringLiteral("XQ_NUM"), r.cells[8]);
        line.set(QStringLiteral("SHL"), r.keys[1]).set(QStringLiteral("BOMCODE"), billCode);
        ExecSQLText(query, line.insertInto(QStringLiteral("JCGL_BOMMX1")));
    };
    return true;
}

} // namespace qxd::mfgset
