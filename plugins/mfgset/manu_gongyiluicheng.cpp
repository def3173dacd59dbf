/*
 * Keeps the process table JCGL_GYLCWH by configuring the shared manufacturing register with two
 * setups: the record form (boxes, grid columns, category tree, messages, log writer) and the
 * query, import and in-use rules. The form adds a machine picker beside the machine name, which
 * fills the machine code and name boxes from Tfrmselect_jtshebei. Imports pass through
 * planProcessImport, which checks every sheet row against the stored codes and the machine table,
 * then leaves a storeRow callback that inserts each accepted row under the chosen category.
 */
#include "plugins/mfgset/manu_gongyiluicheng.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"
#include "plugins/mfgset/CommFunc.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd::mfgset {

// Points at the open process form; the constructor sets it and its destroyed handler resets it, so
// it is null whenever no such form exists.
TFrmmanu_gongyiluicheng* Frmmanu_gongyiluicheng = nullptr;

namespace {

// Each field entry pairs a box object name with its caption and column, and the third member of a
// column entry is its grid width. The box names given to codeBox, nameBox, dateBox and personBox
// must match names in the field list.
ItemRegisterConfig processConfig()
{
    using K = ItemField::Kind;
    ItemRegisterConfig c;
    c.table = QStringLiteral("JCGL_GYLCWH");
    c.codeColumn = QStringLiteral("GYCODE");
    c.nameColumn = QStringLiteral("GYMC");
    c.categoryColumn = QStringLiteral("GYLBCODE");
    c.categories = { QStringLiteral("JCGL_GYLBWH"), QStringLiteral("GYLBCODE"), QStringLiteral("GYLBMC"),
        QStringLiteral("PARENTCODE"), QStringLiteral("GYLB"), {} };
    c.counterKey = QStringLiteral("JCGL_GYLCWH");
    c.codePrefix = QStringLiteral("GY");
    c.codeBox = QStringLiteral("Edtbm");
    c.nameBox = QStringLiteral("Edtmc");
    c.dateBox = QStringLiteral("Edtzdrq");
    c.personBox = QStringLiteral("Edtzdr");
    c.personColumn = QStringLiteral("LRYGMC");
    c.closeQuestion = QStringLiteral("当前工艺信息未保存，确定要关闭吗?");
    c.caption = QStringLiteral("工艺流程");
    c.categoryGroup = QStringLiteral("工艺类别");
    c.registerGroup = QStringLiteral("工艺登记");
    c.fields = {
        { QStringLiteral("Edtbm"), QStringLiteral("工艺编码："), QStringLiteral("GYCODE") },
        { QStringLiteral("Edtmc"), QStringLiteral("工艺名称："), QStringLiteral("GYMC") },
        { QStringLiteral("Edtfy"), QStringLiteral("加工费用："), QStringLiteral("JGFY"), K::Price,
            QStringLiteral("元") },
        { QStringLiteral("Edtjiqibm"), QStringLiteral("使用机台编码："), QStringLiteral("JTSBCODE") },
        { QStringLiteral("Edtjiqimc"), QStringLiteral("使用机台名称："), QStringLiteral("JTSBMC") },
        { QStringLiteral("Edtjiqichanliang"), QStringLiteral("机台标准产量："), QStringLiteral("JTBZCL"),
            K::Price },
        { QStringLiteral("Edtrenyuancl"), QStringLiteral("人员标准产量："), QStringLiteral("RYBZCL"),
            K::Price },
        { QStringLiteral("bz"), QStringLiteral("备注："), QStringLiteral("BZH") },
    };
    c.columns = {
        { QStringLiteral("GYCODE"), QStringLiteral("工艺编码"), 100 },
        { QStringLiteral("GYMC"), QStringLiteral("工艺名称"), 140 },
        { QStringLiteral("JGFY"), QStringLiteral("加工费用"), 80, kAmountFormat },
        { QStringLiteral("JTSBCODE"), QStringLiteral("使用机台编码"), 100 },
        { QStringLiteral("JTSBMC"), QStringLiteral("使用机台名称"), 100 },
        { QStringLiteral("JTBZCL"), QStringLiteral("机台标准产量"), 90, kAmountFormat },
        { QStringLiteral("RYBZCL"), QStringLiteral("人员标准产量"), 90, kAmountFormat },
        { QStringLiteral("LRYGMC"), QStringLiteral("录入人员"), 70 },
        { QStringLiteral("LRRQ"), QStringLiteral("录入日期"), 80, kDateFormat },
        { QStringLiteral("BZH"), QStringLiteral("备注"), 140 },
    };
    // requiredFields and requiredMessages pair up by position: an empty Edtbm shows the first
    // message, an empty Edtmc the second.
    c.requiredFields = { QStringLiteral("Edtbm"), QStringLiteral("Edtmc") };
    c.requiredMessages = { QStringLiteral("编号不能为空!"), QStringLiteral("名称不能为空!") };
    c.codeEditable = true;
    c.noCategoryMessage = QStringLiteral("请先选择工艺类别!");
    c.deleteQuestion = QStringLiteral("确实要删除该工艺吗?");
    c.subCategoryMessage = QStringLiteral("该类别底下还有子类别，不允许删除!");
    c.categoryInUseMessage = QStringLiteral("该类别底下还有数据，不允许删除!");
    c.exportTitle = QStringLiteral("工艺流程");
    c.logWriter = WriteLogM; // the manufacturing log T_LOG_M
    return c;
}

// Edit_Num is the only condition marked with true, while Edit_Name leaves that member unset. The
// template columns are the same list that planProcessImport checks against.
MfgRegisterConfig processMfgConfig()
{
    MfgRegisterConfig m;
    m.conditions
        = { { QStringLiteral("Edit_Num"), QStringLiteral("工艺编号："), QStringLiteral("GYCODE"), true },
              { QStringLiteral("Edit_Name"), QStringLiteral("工艺名称："), QStringLiteral("GYMC") } };
    m.importObjectName = QStringLiteral("NProduct");
    m.importCaption = QStringLiteral("导入工艺");
    m.importNotice = QStringLiteral("导入工艺时，请务必确认工艺编号不重复!");
    m.sheetName = QStringLiteral("工艺");
    m.templateColumns = processSheetColumns();
    // Process lines hold the process's ID (older ones its code).
    m.inUseQueries = { [](const QString& code, const QString& id) {
        return QStringLiteral("select GYCODE from JCGL_BOMMX2 where GYCODE = %1 or GYCODE = %2")
            .arg(id, code);
    } };
    m.inUseMessage = QStringLiteral("该工艺存在相应的BOM，不允许删除!");
    return m;
}

} // namespace

// The base constructor builds the form from both configurations, so the named boxes already exist
// when edit() looks them up below.
TFrmmanu_gongyiluicheng::TFrmmanu_gongyiluicheng(QWidget* parent)
    : MfgRegister(parent, processConfig(), processMfgConfig())
{
    setObjectName(QStringLiteral("Frmmanu_gongyiluicheng"));
    Frmmanu_gongyiluicheng = this;
    connect(this, &QObject::destroyed, [] { Frmmanu_gongyiluicheng = nullptr; });
    GroupBoxAdd->setTitle(QStringLiteral("工艺流程设置"));
    // "..." sits beside the machine's name.
    BitBtn1 = new QToolButton;
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("..."));
    BitBtn1->setAccessibleName(QStringLiteral("选择机台设备"));
    QLineEdit* machineName = edit(QStringLiteral("Edtjiqimc"));
    // replaceWidget keeps the box in the name's row and position, and the name edit then moves
    // into the box with stretch 1, so the button sits at its right. If the parent has no layout,
    // the button is connected but never placed.
    if (auto* row = machineName->parentWidget()->layout()) {
        auto* box = new QWidget;
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        row->replaceWidget(machineName, box);
        boxLayout->addWidget(machineName, 1);
        boxLayout->addWidget(BitBtn1);
    }
    connect(BitBtn1, &QToolButton::clicked, this, &TFrmmanu_gongyiluicheng::pickMachine);
    // Starts the form in browse mode, with every entry box read-only and the picker disabled.
    setEntryEnabled(false);
}

// Runs the base rules first and then narrows them. Even while editing, the code stays read-only
// unless the card holds a new record, and the two machine boxes never take typing.
void TFrmmanu_gongyiluicheng::setEntryEnabled(bool editing)
{
    MfgRegister::setEntryEnabled(editing);
    // The code is typed for a new process only; the machine comes from the picker.
    EditNum->setReadOnly(!editing || m_card->state() != RecordState::New);
    edit(QStringLiteral("Edtjiqibm"))->setReadOnly(true);
    edit(QStringLiteral("Edtjiqimc"))->setReadOnly(true);
    if (BitBtn1)
        BitBtn1->setEnabled(editing);
}

// A cancelled picker returns nothing, and both machine boxes then keep their old text.
void TFrmmanu_gongyiluicheng::pickMachine()
{
    if (const auto machine = pick<Tfrmselect_jtshebei>(this)) {
        edit(QStringLiteral("Edtjiqibm"))->setText(machine->code);
        edit(QStringLiteral("Edtjiqimc"))->setText(machine->name);
    }
}

// Whatever the operation, every written row gets the current user's name in LRYGMC.
void TFrmmanu_gongyiluicheng::extraColumns(SqlRow& row, RecordOperation) const
{
    row.set(QStringLiteral("LRYGMC"), MfgUserName);
}

QString TFrmmanu_gongyiluicheng::logRemark(RecordOperation operation) const
{
    // A delete takes the name from the grid's current row, while an add or change takes it from
    // the name box being saved.
    const QString name = operation == RecordOperation::Delete
        ? ADOQryResult->FieldByName(QStringLiteral("GYMC")).AsString()
        : edit(QStringLiteral("Edtmc"))->text();
    return recordEventText(operation) + QStringLiteral("工艺流程：") + name;
}

// The root node stands for "no category", and imported rows need a real category to be filed
// under.
bool TFrmmanu_gongyiluicheng::mayImport()
{
    if (!TreeViewType->isRoot(currentNode()))
        return true;
    Dialogs::information(this, QStringLiteral("请先选择工艺类别!"));
    return false;
}

bool TFrmmanu_gongyiluicheng::planImport(const Sheet& sheet, ImportPlan* plan, QString* error)
{
    // The current tree node's code becomes GYLBCODE for every imported row.
    return planProcessImport(sheet, CodeTreeView::codeOf(currentNode()), plan, error);
}

// The cell indexes in planProcessImport follow this order: 0 code, 1 name, 2 fee, 3 machine code,
// 4 machine name, 5 and 6 the two outputs, 7 the note.
QStringList processSheetColumns()
{
    return { QStringLiteral("工艺编号"), QStringLiteral("工艺名称"), QStringLiteral("加工费用"),
        QStringLiteral("使用机台编码"), QStringLiteral("使用机台名称"), QStringLiteral("机台标准产量"),
        QStringLiteral("人员标准产量"), QStringLiteral("备注") };
}

bool planProcessImport(const Sheet& sheet, const QString& categoryCode, ImportPlan* plan, QString* error)
{
    plan->noun = QStringLiteral("工艺");
    plan->columns = processSheetColumns();
    // When the code or name header is missing, this returns false with *error set and checks no
    // rows.
    if (!readImportRows(sheet, plan, { QStringLiteral("工艺编号"), QStringLiteral("工艺名称") },
            { QStringLiteral(" 缺少工艺编号，请查看Excel格式!"),
                QStringLiteral(" 缺少工艺名称，请查看Excel格式!") },
            error))
        return false;
    ClientDataSet& query = *frmDataModule->ADOQryComm;
    QSet<QString> stored;
    // Codes are lower-cased, so stored "GY01" rejects a sheet row "gy01".
    OpenSQLText(query, QStringLiteral("select GYCODE from JCGL_GYLCWH"));
    for (; !query.Eof(); query.Next())
        stored.insert(query.Fields(0).AsString().toLower());
    QHash<QString, QString> machines; // code (lower case) -> name
    OpenSQLText(query, QStringLiteral("select JTSBCODE, JTSBMC from JCGL_JTSBWH"));
    for (; !query.Eof(); query.Next())
        machines.insert(query.Fields(0).AsString().toLower(), query.Fields(1).AsString());

    QSet<QString> inSheet;
    for (ImportRow& r : plan->rows) {
        const QString code = r.cells[0];
        const QString machine = r.cells[3];
        // Only the first failing test is recorded. For example, a row that repeats an earlier code
        // and also names an unknown machine reports only the repeat.
        if (code.isEmpty())
            r.problem = QStringLiteral("工艺编号不能为空!");
        else if (r.cells[1].isEmpty())
            r.problem = QStringLiteral("工艺名称不能为空!");
        else if (inSheet.contains(code.toLower()))
            r.problem = QStringLiteral("工艺编号“%1”在表中重复").arg(code);
        else if (stored.contains(code.toLower()))
            r.problem = QStringLiteral("您导入的工艺编号已存在，请确认工艺编号不重复!");
        else if (!machine.isEmpty() && !machines.contains(machine.toLower()))
            r.problem = QStringLiteral("机台设备“%1”不存在").arg(machine);
        // The number tests run only while the row has no problem yet, and an empty cell passes
        // them. The caption in the message comes from plan->columns.
        for (const int c : { 2, 5, 6 })
            if (r.problem.isEmpty() && !r.cells[c].isEmpty() && !isNumberText(r.cells[c], false))
                r.problem = QStringLiteral("%1“%2”不是数字").arg(plan->columns[c], r.cells[c]);
        // A machine name is filled in even on a row with a problem, but only when the machine
        // table knows the code; otherwise it stays empty.
        if (!machine.isEmpty() && r.cells[4].isEmpty())
            r.cells[4] = machines.value(machine.toLower());
        // A rejected row's code is still recorded, so a later row with the same code is reported
        // as repeated too.
        if (!code.isEmpty())
            inSheet.insert(code.toLower());
    }

    // The date is taken once, when the plan is made, and every stored row gets that same date.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The callback runs once per accepted row, when the import is carried out. It captures the
    // category and the date, but reads the user globals at the time it runs.
    plan->storeRow = [categoryCode, today](const ImportRow& r) {
        SqlRow row;
        // An empty numeric cell is stored as NULL instead of empty text.
        const auto number = [&row](const QString& column, const QString& text) {
            if (text.isEmpty())
                row.setNull(column);
            else
                row.set(column, text);
        };
        row.set(QStringLiteral("GYCODE"), r.cells[0]).set(QStringLiteral("GYMC"), r.cells[1]);
        number(QStringLiteral("JGFY"), r.cells[2]);
        row.set(QStringLiteral("JTSBCODE"), r.cells[3]).set(QStringLiteral("JTSBMC"), r.cells[4]);
        number(QStringLiteral("JTBZCL"), r.cells[5]);
        number(QStringLiteral("RYBZCL"), r.cells[6]);
        row.set(QStringLiteral("BZH"), r.cells[7]);
        row.set(QStringLiteral("LRYGCODE"), MfgEmployeeCode).set(QStringLiteral("LRYGMC"), MfgUserName);
        row.set(QStringLiteral("LRRQ"), today).set(QStringLiteral("GYLBCODE"), categoryCode);
        // The key ID differs from the typed code GYCODE. It is "GY" followed by the next number
        // from the JCGL_GYLCWH counter, so each stored row uses one counter step.
        row.set(QStringLiteral("ID"), QStringLiteral("GY") + NextBillNo(QStringLiteral("JCGL_GYLCWH"), 1));
        ExecSQLText(*frmDataModule->ADOQryComm, row.insertInto(QStringLiteral("JCGL_GYLCWH")));
    };
    return true;
}

// Reads every machine ordered by code as soon as the dialog is built. A read failure is shown in a
// message, and the grid is then left without rows.
Tfrmselect_jtshebei::Tfrmselect_jtshebei(QWidget* parent)
    : QDialog(parent)
    , ADOQryResult(new ClientDataSet(QStringLiteral("ADOQryResult"), this))
    , DBGridResult(new DataGrid)
{
    setObjectName(QStringLiteral("frmselect_jtshebei"));
    setWindowTitle(QStringLiteral("请选择机台设备"));
    DialogConfirmed = false;
    frmDataModule->attach(ADOQryResult, QStringLiteral("DataSetProvider1"));
    auto* toolBar = new FormToolBar;
    ToolBtnSelect = toolBar->addButton(QStringLiteral("ToolBtnSelect"), QStringLiteral("选择"));
    ToolBtnExit = toolBar->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));
    DBGridResult->setObjectName(QStringLiteral("DBGridResult"));
    DBGridResult->setDataSet(ADOQryResult);
    DBGridResult->setColumns({ { QStringLiteral("JTSBCODE"), QStringLiteral("编码"), 120 },
        { QStringLiteral("JTSBMC"), QStringLiteral("机台设备名称"), 200 },
        { QStringLiteral("BZH"), QStringLiteral("备注"), 100, {}, false } });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(DBGridResult, 1);
    resize(420, 360);
    connect(ToolBtnSelect, &QToolButton::clicked, this, &Tfrmselect_jtshebei::choose);
    connect(DBGridResult, &DataGrid::rowDoubleClicked, this, &Tfrmselect_jtshebei::choose);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [this] {
        OpenSQLText(*ADOQryResult, QStringLiteral("select * from JCGL_JTSBWH order by JTSBCODE"));
    });
}

// With no machines listed there is nothing to choose, and the dialog stays open.
void Tfrmselect_jtshebei::choose()
{
    if (ADOQryResult->IsEmpty())
        return;
    DialogConfirmed = true;
    accept();
}

// Reads the current row, so it reflects the row that was current when choose() accepted.
Tfrmselect_jtshebei::Choice Tfrmselect_jtshebei::choice() const
{
    return { ADOQryResult->FieldByName(QStringLiteral("JTSBCODE")).AsString(),
        ADOQryResult->FieldByName(QStringLiteral("JTSBMC")).AsString() };
}

} // namespace qxd::mfgset
