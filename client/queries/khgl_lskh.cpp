/*
 * Analyses customers whose N_STATE is "流失" on three tabs. The first shows the lost customers with
 * the sales and contacts of the current one; the second shows counts and totals per salesperson
 * with that salesperson's lost customers; the third shows customers whose last contact or sale
 * lies more than Edit1 days back. Each grid has its own ClientDataSet attached to the data module,
 * and a master set's currentRowChanged and dataReset signals reopen its detail sets, keyed by the
 * current row. The constructor opens the three masters once. After that, "查询" reopens only the
 * lost list with the conditions, edits of Edit1 reopen the stalled list, and a double-click opens
 * a customer's register and rereads that list on the customer.
 */
#include "client/queries/khgl_lskh.h"

#include "client/customers/CustomerXinXi.h"
#include "client/customers/DictionaryLists.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/kit/FormHelp.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

const QString kQueryFailure = QStringLiteral("查询失败！");
// The state text that every statement here compares N_STATE with.
const QString kLost = QStringLiteral("流失");
// Footer caption placed in the first column of each grid, beside the row count.
const QString kTotal = QStringLiteral(" 合计：");

// One grid column; format selects kDateFormat, kMoneyFormat or no format in addColumns.
struct ColumnSpec {
    const char* field;
    const char* title;
    int width;
    enum Format { Plain, Date, Money } format;
};

void addColumns(DataGrid* grid, std::initializer_list<ColumnSpec> columns)
{
    for (const ColumnSpec& c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width,
            c.format == ColumnSpec::Date        ? kDateFormat
                : c.format == ColumnSpec::Money ? kMoneyFormat
                                                : QString());
}

// The sales of a customer (both sales grids): "优惠金额" after "欠款额" on the
// lost page, before it on the stalled page.
void addSaleColumns(DataGrid* grid, bool discountFirst)
{
    addColumns(grid,
        { { "D_DATE_S", "销售日期", 80, ColumnSpec::Date }, { "N_ID", "销售单号", 100, ColumnSpec::Plain },
            { "N_S_MONEY", "应付金额", 100, ColumnSpec::Money },
            { "N_F_MONEY", "实付金额", 100, ColumnSpec::Money } });
    if (discountFirst)
        addColumns(grid,
            { { "N_YH_MONEY", "优惠金额", 100, ColumnSpec::Money },
                { "N_QF_MONEY", "欠款额", 100, ColumnSpec::Money } });
    else
        addColumns(grid,
            { { "N_QF_MONEY", "欠款额", 100, ColumnSpec::Money },
                { "N_YH_MONEY", "优惠金额", 100, ColumnSpec::Money } });
    addColumns(grid, { { "N_REMARK", "备注", 160, ColumnSpec::Plain } });
    // The first column carries the caption, the sale number column the row count, and each of the
    // four money columns its sum.
    grid->setFooter(QStringLiteral("D_DATE_S"), FooterCell::fixedText(kTotal));
    grid->setFooter(QStringLiteral("N_ID"), FooterCell::rowCount());
    for (const char* money : { "N_S_MONEY", "N_F_MONEY", "N_QF_MONEY", "N_YH_MONEY" })
        grid->setFooter(QLatin1String(money), FooterCell::sum());
}

// Shared by the lost and stalled pages, which differ only in the caption of N_TYPE, passed in as
// typeTitle.
void addContactColumns(DataGrid* grid, const QString& typeTitle)
{
    addColumns(grid,
        { { "N_TITLE", "主题", 140, ColumnSpec::Plain }, { "D_T_DATE", "联系日期", 80, ColumnSpec::Date } });
    grid->addColumn(QStringLiteral("N_TYPE"), typeTitle, 70);
    addColumns(grid,
        { { "N_JIEGOU", "交往结果", 110, ColumnSpec::Plain },
            { "N_PER_ID_FK", "我方代表", 70, ColumnSpec::Plain },
            { "N_KH_ID_FK", "客户代表", 70, ColumnSpec::Plain },
            { "N_ZHONGJIE", "交往总结", 180, ColumnSpec::Plain } });
}

DataGrid* newGrid(const char* name, const QString& accessibleName, ClientDataSet* rows, QWidget* parent)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setAccessibleName(accessibleName);
    grid->setDataSet(rows);
    return grid;
}

// The sales table links a customer through N_KH_ID_FK and the contact table through N_KH_ID;
// showCustomerLists gives both the customer's N_ID.
QString salesOf(const QString& customerKey)
{
    return QStringLiteral("SELECT * from T_KH_XS where N_KH_ID_FK = ") + sqlQuote(customerKey);
}

QString contactsOf(const QString& customerKey)
{
    return QStringLiteral("select * from T_KH_TOCH where N_KH_ID = ") + sqlQuote(customerKey);
}

} // namespace

// The pages are built before any list opens. Opening a master fires dataReset, whose handlers fill
// the detail sets, so those sets must already exist; the detail grids fill this way and are never
// opened directly here.
Tfrmkhgl_lskh::Tfrmkhgl_lskh(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmkhgl_lskh"));
    setWindowTitle(QStringLiteral("流失客户管理"));
    // Drops the context-help button and adds a maximize button to the dialog frame.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    buildToolBar();
    QWidget* conditions = buildConditions();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildLostPage(), QStringLiteral("流失客户管理"));
    PageControl1->addTab(buildSalespersonPage(), QStringLiteral("按业务员查看"));
    PageControl1->addTab(buildStalledPage(), QStringLiteral("停顿客户管理"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(conditions);
    layout->addWidget(PageControl1, 1);
    installHelpKey(this);
    resize(1000, 680);

    loadLists();
    // All lost customers: the period counts only from "查询" on.
    open(CDSLSKH, lostStatement(false));
    open(CDSYWYQRY, salespersonStatement()); // computed only here
    // Uses Edit1's initial "5" days.
    listStalled();
}

void Tfrmkhgl_lskh::buildToolBar()
{
    ToolBar1 = new FormToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolButtonQry = ToolBar1->addButton(
        QStringLiteral("ToolButtonQry"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    ToolBtnPrint = ToolBar1->addButton(QStringLiteral("ToolBtnPrint"), QStringLiteral("打印"));
    ToolBtnPrint->setEnabled(false); // the analysis has no print layout
    ToolButton1 = ToolBar1->addButton(
        QStringLiteral("ToolButton1"), QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolBtnClose = ToolBar1->addButton(
        QStringLiteral("ToolBtnClose"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    connect(ToolButtonQry, &QToolButton::clicked, this, &Tfrmkhgl_lskh::query);
    connect(ToolButton1, &QToolButton::clicked, this, [] { OpenHelpPage(); });
    connect(ToolBtnClose, &QToolButton::clicked, this, &QWidget::close);
}

// Builds the condition row. These widgets are read only by lostStatement with conditions, that is,
// by "查询".
QWidget* Tfrmkhgl_lskh::buildConditions()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    DBDateTimeEditEh1 = new BlankableDateEdit(panel);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh1->setAccessibleName(QStringLiteral("流失日期从"));
    DBDateTimeEditEh2 = new BlankableDateEdit(panel);
    DBDateTimeEditEh2->setObjectName(QStringLiteral("DBDateTimeEditEh2"));
    DBDateTimeEditEh2->setAccessibleName(QStringLiteral("流失日期至"));
    const QDate today = QDate::currentDate();
    // The default range runs from the first of the current month to today: opened on the 17th, it
    // covers the 1st to the 17th.
    DBDateTimeEditEh1->setDateValue(QDate(today.year(), today.month(), 1));
    DBDateTimeEditEh2->setDateValue(today);
    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("客户编码："), panel);
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("业 务 员："), panel);
    const auto box = [panel](const char* name, const QString& caption) {
        auto* combo = new QComboBox(panel);
        combo->setObjectName(QLatin1String(name));
        combo->setEditable(true);
        combo->setAccessibleName(caption);
        combo->setMinimumContentsLength(8);
        return combo;
    };
    ComboBox1 = box("ComboBox1", QStringLiteral("客户类型："));
    ComboBox2 = box("ComboBox2", QStringLiteral("客户阶段："));

    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("流失日期："), panel));
    row->addWidget(DBDateTimeEditEh1);
    row->addWidget(new QLabel(QStringLiteral("至"), panel));
    row->addWidget(DBDateTimeEditEh2);
    row->addSpacing(8);
    row->addWidget(LabeledEdit1->EditLabel());
    row->addWidget(LabeledEdit1);
    row->addWidget(LabeledEdit2->EditLabel());
    row->addWidget(LabeledEdit2);
    for (QComboBox* combo : { ComboBox1, ComboBox2 }) {
        // The label text is the box's accessible name, so each caption is written once, in the box
        // call.
        auto* label = new QLabel(combo->accessibleName(), panel);
        label->setBuddy(combo);
        row->addWidget(label);
        row->addWidget(combo);
    }
    row->addStretch(1);
    return panel;
}

// Each set is owned by the dialog and attached to frmDataModule under ProviderName, or under
// "DataSetProvider1" when ProviderName is empty. With no data module the set is left unattached.
ClientDataSet* Tfrmkhgl_lskh::dataSet(const char* name)
{
    auto* rows = new ClientDataSet(QLatin1String(name), this);
    if (frmDataModule)
        frmDataModule->attach(
            rows, ProviderName.isEmpty() ? QStringLiteral("DataSetProvider1") : ProviderName);
    return rows;
}

QWidget* Tfrmkhgl_lskh::buildLostPage()
{
    auto* page = new QSplitter(Qt::Vertical);
    page->setObjectName(QStringLiteral("TabSheetLSKH"));
    CDSLSKH = dataSet("CDSLSKH");
    DBGridEhLSKH = newGrid("DBGridEhLSKH", QStringLiteral("流失客户"), CDSLSKH, page);
    addColumns(DBGridEhLSKH,
        { { "D_R_DATE", "加入日期", 80, ColumnSpec::Date }, { "D_LS_DATE", "流失日期", 80, ColumnSpec::Date },
            { "N_KH_NAME", "客户名称", 180, ColumnSpec::Plain },
            { "N_KY_PHASE", "客户阶段", 70, ColumnSpec::Plain },
            { "N_KY_TYPE", "客户类型", 70, ColumnSpec::Plain },
            { "N_KH_ZE", "销售总额", 110, ColumnSpec::Money },
            { "N_KH_QE", "销售欠款", 110, ColumnSpec::Money },
            { "N_YWYG_ID", "业务员", 64, ColumnSpec::Plain },
            { "N_LSYY", "流失原因", 160, ColumnSpec::Plain } });
    DBGridEhLSKH->setFooter(QStringLiteral("D_R_DATE"), FooterCell::fixedText(kTotal));
    DBGridEhLSKH->setFooter(QStringLiteral("D_LS_DATE"), FooterCell::rowCount());
    DBGridEhLSKH->setFooter(QStringLiteral("N_KH_ZE"), FooterCell::sum());
    DBGridEhLSKH->setFooter(QStringLiteral("N_KH_QE"), FooterCell::sum());

    PageControl2 = new QTabWidget(page);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    CDSKHLSXS = dataSet("CDSKHLSXS");
    DBGridEhKHLSXS = newGrid("DBGridEhKHLSXS", QStringLiteral("销售记录"), CDSKHLSXS, PageControl2);
    addSaleColumns(DBGridEhKHLSXS, false);
    CDSKHLSLX = dataSet("CDSKHLSLX");
    DBGridEhKHLSLX = newGrid("DBGridEhKHLSLX", QStringLiteral("联系服务反馈"), CDSKHLSLX, PageControl2);
    addContactColumns(DBGridEhKHLSLX, QStringLiteral("联系类型"));
    PageControl2->addTab(DBGridEhKHLSXS, QStringLiteral("销售记录"));
    PageControl2->addTab(DBGridEhKHLSLX, QStringLiteral("联系服务反馈"));
    page->setStretchFactor(0, 3);
    page->setStretchFactor(1, 2);

    // Connected to both signals, so moving to another customer and reopening the whole list each
    // reopen the two detail sets for the current customer.
    const auto follow = [this] { showCustomerLists(CDSLSKH, CDSKHLSXS, CDSKHLSLX); };
    connect(CDSLSKH, &ClientDataSet::currentRowChanged, this, follow);
    connect(CDSLSKH, &ClientDataSet::dataReset, this, follow);
    connect(DBGridEhLSKH, &DataGrid::rowDoubleClicked, this, [this](int) { openRegister(CDSLSKH); });
    return page;
}

QWidget* Tfrmkhgl_lskh::buildSalespersonPage()
{
    auto* page = new QSplitter(Qt::Vertical);
    page->setObjectName(QStringLiteral("TabSheetYWY"));
    CDSYWYQRY = dataSet("CDSYWYQRY");
    DBGridEhYWYQRY = newGrid("DBGridEhYWYQRY", QStringLiteral("按业务员查看"), CDSYWYQRY, page);
    addColumns(DBGridEhYWYQRY,
        { { "N_YWYG_ID", "业务员名称", 100, ColumnSpec::Plain },
            { "N_TJ_NUM", "添加客户数", 80, ColumnSpec::Plain },
            { "N_LS_NUM", "流失客户数", 80, ColumnSpec::Plain },
            { "N_KH_ZE", "流失客户销售总额", 130, ColumnSpec::Money },
            { "N_KH_QE", "流失客户欠款总额", 130, ColumnSpec::Money } });
    DBGridEhYWYQRY->setFooter(QStringLiteral("N_YWYG_ID"), FooterCell::fixedText(kTotal));
    // This count is of salesperson rows, one per distinct N_YWYG_ID including the group without a
    // salesperson, not of customers.
    DBGridEhYWYQRY->setFooter(QStringLiteral("N_TJ_NUM"), FooterCell::rowCount());
    DBGridEhYWYQRY->setFooter(QStringLiteral("N_KH_ZE"), FooterCell::sum());
    DBGridEhYWYQRY->setFooter(QStringLiteral("N_KH_QE"), FooterCell::sum());

    auto* group = new QGroupBox(QStringLiteral("流失客户清单  "), page);
    group->setObjectName(QStringLiteral("GroupBoxLSQD"));
    CDSLSQD = dataSet("CDSLSQD");
    DBGridEhLSQD = newGrid("DBGridEhLSQD", QStringLiteral("流失客户清单"), CDSLSQD, group);
    addColumns(DBGridEhLSQD,
        { { "N_KH_NAME", "客户名称", 180, ColumnSpec::Plain },
            { "D_R_DATE", "客户加入日期", 90, ColumnSpec::Date },
            { "N_KY_TYPE", "客户类型", 70, ColumnSpec::Plain },
            { "N_KY_PHASE", "客户阶段", 70, ColumnSpec::Plain },
            { "N_KH_ZE", "销售额", 110, ColumnSpec::Money }, { "N_KH_QE", "欠款额", 110, ColumnSpec::Money },
            { "N_LSYY", "流失原因", 160, ColumnSpec::Plain } });
    DBGridEhLSQD->setFooter(QStringLiteral("N_KH_NAME"), FooterCell::fixedText(kTotal));
    DBGridEhLSQD->setFooter(QStringLiteral("D_R_DATE"), FooterCell::rowCount());
    DBGridEhLSQD->setFooter(QStringLiteral("N_KH_ZE"), FooterCell::sum());
    DBGridEhLSQD->setFooter(QStringLiteral("N_KH_QE"), FooterCell::sum());
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    groupLayout->addWidget(DBGridEhLSQD);

    // Works as on the lost page: a row change and a reopen both list the lost customers of the
    // current salesperson.
    connect(CDSYWYQRY, &ClientDataSet::currentRowChanged, this, &Tfrmkhgl_lskh::listSalespersonCustomers);
    connect(CDSYWYQRY, &ClientDataSet::dataReset, this, &Tfrmkhgl_lskh::listSalespersonCustomers);
    connect(DBGridEhLSQD, &DataGrid::rowDoubleClicked, this, [this](int) { openRegister(CDSLSQD); });
    return page;
}

QWidget* Tfrmkhgl_lskh::buildStalledPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetTDKH"));
    auto* days = new QWidget(page);
    days->setObjectName(QStringLiteral("Panel3"));
    Edit1 = new QLineEdit(QStringLiteral("5"), days);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("超过天数"));
    // Only digits, at most six, so listStalled's toLongLong gets a plain number. An empty text is
    // still possible and is handled there.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    Edit1->setMaxLength(6);
    Edit1->setFixedWidth(56);
    auto* row = new QHBoxLayout(days);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("显示最后联系日期 ，最后销售日期超过"), days));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("天客户信息。"), days));
    row->addStretch(1);

    auto* split = new QSplitter(Qt::Vertical, page);
    CDSTDKH = dataSet("CDSTDKH");
    DBGridEhTDKH = newGrid("DBGridEhTDKH", QStringLiteral("停顿客户"), CDSTDKH, split);
    addColumns(DBGridEhTDKH,
        { { "N_KH_NAME", "客户名称", 180, ColumnSpec::Plain },
            { "D_R_DATE", "客户加入日期", 90, ColumnSpec::Date },
            { "N_STATE", "状态", 60, ColumnSpec::Plain }, { "N_KY_TYPE", "客户类型", 70, ColumnSpec::Plain },
            { "N_KY_PHASE", "客户阶段", 70, ColumnSpec::Plain },
            { "N_KH_ZE", "销售额", 110, ColumnSpec::Money }, { "N_KH_QE", "欠款额", 110, ColumnSpec::Money },
            { "D_LX_DATE_END", "最后联系日期", 90, ColumnSpec::Date },
            { "D_XS_DATE_END", "最后销售日期 ", 90, ColumnSpec::Date },
            { "N_YWYG_ID", "业务员", 64, ColumnSpec::Plain } });
    DBGridEhTDKH->setFooter(QStringLiteral("N_KH_NAME"), FooterCell::fixedText(kTotal));
    DBGridEhTDKH->setFooter(QStringLiteral("D_R_DATE"), FooterCell::rowCount());
    DBGridEhTDKH->setFooter(QStringLiteral("N_KH_ZE"), FooterCell::sum());
    DBGridEhTDKH->setFooter(QStringLiteral("N_KH_QE"), FooterCell::sum());

    PageControl3 = new QTabWidget(split);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    ClientDataSetTDXS = dataSet("ClientDataSetTDXS");
    DBGridEhTDXS = newGrid("DBGridEhTDXS", QStringLiteral("销售记录"), ClientDataSetTDXS, PageControl3);
    addSaleColumns(DBGridEhTDXS, true);
    ClientDataSetTDLX = dataSet("ClientDataSetTDLX");
    DBGridEhTDLX = newGrid("DBGridEhTDLX", QStringLiteral("联系服务反馈"), ClientDataSetTDLX, PageControl3);
    addContactColumns(DBGridEhTDLX, QStringLiteral("交往类型"));
    PageControl3->addTab(DBGridEhTDXS, QStringLiteral("销售记录"));
    PageControl3->addTab(DBGridEhTDLX, QStringLiteral("联系服务反馈"));
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(days);
    layout->addWidget(split, 1);

    // Every edit of the day count reopens the stalled list at once, keystroke by keystroke.
    connect(Edit1, &QLineEdit::textChanged, this, &Tfrmkhgl_lskh::listStalled);
    const auto follow = [this] { showCustomerLists(CDSTDKH, ClientDataSetTDXS, ClientDataSetTDLX); };
    connect(CDSTDKH, &ClientDataSet::currentRowChanged, this, follow);
    connect(CDSTDKH, &ClientDataSet::dataReset, this, follow);
    connect(DBGridEhTDKH, &DataGrid::rowDoubleClicked, this, [this](int) { openRegister(CDSTDKH); });
    return page;
}

void Tfrmkhgl_lskh::loadLists()
{
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [this] {
        for (const auto& [box, key] : { std::pair { ComboBox1, DictionaryKey::CustomerKind },
                 std::pair { ComboBox2, DictionaryKey::Stage } }) {
            fillDictionaryBox(box, key);
            // Each box starts with no selection and no text, which lostStatement treats as no
            // condition.
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
    });
}

void Tfrmkhgl_lskh::open(ClientDataSet* rows, const QString& sql)
{
    // Every list in the dialog opens through here, so every failure shows the same message.
    RunShowingFailure(this, kQueryFailure, [&] { OpenSQLText(*rows, sql); });
}

// The derived table A sums sales only for lost customers and is left-joined, so a lost customer
// without sales still appears, with 0 in both totals. The placeholder %1 occurs twice and arg
// fills both.
QString Tfrmkhgl_lskh::lostStatement(bool withConditions) const
{
    // Only the lost customers' sales are summed (through the index on the
    // customer key), not the whole sales table.
    QString sql = QStringLiteral(
        "select T_KH_INFO.N_ID, T_KH_INFO.N_KH_ID, T_KH_INFO.D_R_DATE, T_KH_INFO.D_LS_DATE, "
        "T_KH_INFO.N_KH_NAME, "
        "T_KH_INFO.N_KY_PHASE, T_KH_INFO.N_KY_TYPE, T_KH_INFO.N_STATE, T_KH_INFO.N_YWYG_ID, "
        "T_KH_INFO.N_LSYY, "
        "iif(isnull(N_KH_ZE), 0, N_KH_ZE) as N_KH_ZE, iif(isnull(N_KH_QE), 0, N_KH_QE) as N_KH_QE "
        "from T_KH_INFO left join (select N_KH_ID_FK, sum(N_S_MONEY) as N_KH_ZE, sum(N_QF_MONEY) as N_KH_QE "
        "from T_KH_XS where N_KH_ID_FK in (select N_ID from T_KH_INFO where N_STATE = %1) "
        "group by N_KH_ID_FK) A on A.N_KH_ID_FK = T_KH_INFO.N_ID where T_KH_INFO.N_STATE = %1")
                      .arg(sqlQuote(kLost));
    // The constructor passes false, which lists all lost customers whatever the condition row
    // shows.
    if (!withConditions)
        return sql;
    // Days as a range of the stored dates: the same customers as
    // datediff('d', D_LS_DATE, from) <= 0 and datediff('d', D_LS_DATE, to) >= 0.
    if (!DBDateTimeEditEh1->isBlank())
        sql += QStringLiteral(" AND T_KH_INFO.D_LS_DATE >= ") + sqlQuote(DBDateTimeEditEh1->dateText());
    // The end day is moved one on and compared with <, so a loss recorded at any time on the last
    // day still counts.
    if (!DBDateTimeEditEh2->isBlank())
        sql += QStringLiteral(" AND T_KH_INFO.D_LS_DATE < ")
            + sqlQuote(DBDateTimeEditEh2->date().addDays(1).toString(Qt::ISODate));
    // Every value is trimmed first, so blanks alone add no condition. Only the code matches as a
    // substring; the other three must be equal.
    const QString code = LabeledEdit1->text().trimmed();
    if (!code.isEmpty())
        sql += QStringLiteral(" and T_KH_INFO.N_KH_ID like ") + sqlQuote(u'%' + code + u'%');
    const std::pair<const char*, QString> equalities[] = { { "N_YWYG_ID", LabeledEdit2->text().trimmed() },
        { "N_KY_TYPE", ComboBox1->currentText().trimmed() },
        { "N_KY_PHASE", ComboBox2->currentText().trimmed() } };
    for (const auto& [column, value] : equalities)
        if (!value.isEmpty())
            sql += QStringLiteral(" and T_KH_INFO.%1 = %2").arg(QLatin1String(column), sqlQuote(value));
    return sql;
}

// Table A counts every customer, and the lost ones, per salesperson; D sums the sales of lost
// customers per salesperson. A salesperson with no lost customer has no D row, so N_KH_ZE and
// N_KH_QE come out NULL for that row. iif(isnull) turns an empty sum into 0.
QString Tfrmkhgl_lskh::salespersonStatement()
{
    // One pass over the customers per salesperson; the lost customers' sales
    // summed apart. Customers without a salesperson are one row too, and are
    // counted like the others (a join on NULL = NULL would lose their losses).
    return QStringLiteral(
        "select A.N_YWYG_ID, A.N_TJ_NUM, A.N_LS_NUM, D.N_KH_ZE, D.N_KH_QE from "
        "(select N_YWYG_ID, count(1) as N_TJ_NUM, sum(iif(N_STATE = %1, 1, 0)) as N_LS_NUM "
        "from T_KH_INFO group by N_YWYG_ID) A left join "
        "(select T_KH_INFO.N_YWYG_ID, iif(isnull(sum(N_S_MONEY)), 0, sum(N_S_MONEY)) as N_KH_ZE, "
        "iif(isnull(sum(N_QF_MONEY)), 0, sum(N_QF_MONEY)) as N_KH_QE "
        "from T_KH_INFO left join T_KH_XS on T_KH_XS.N_KH_ID_FK = T_KH_INFO.N_ID "
        "where T_KH_INFO.N_STATE = %1 group by T_KH_INFO.N_YWYG_ID) D on A.N_YWYG_ID is D.N_YWYG_ID")
        .arg(sqlQuote(kLost));
}

// With noSalesperson the condition is "is null", because = NULL matches no row. Rows are grouped
// per customer, so each lost customer appears once with its own sales summed.
QString Tfrmkhgl_lskh::salespersonLostStatement(const QString& salesperson, bool noSalesperson)
{
    const QString who = noSalesperson ? QStringLiteral("T_KH_INFO.N_YWYG_ID is null")
                                      : QStringLiteral("T_KH_INFO.N_YWYG_ID = ") + sqlQuote(salesperson);
    return QStringLiteral(
        "select T_KH_INFO.N_ID, T_KH_INFO.N_KH_NAME, T_KH_INFO.D_R_DATE, T_KH_INFO.N_KY_TYPE, "
        "T_KH_INFO.N_KY_PHASE, T_KH_INFO.N_LSYY, iif(isnull(sum(N_S_MONEY)), 0, sum(N_S_MONEY)) as N_KH_ZE, "
        "iif(isnull(sum(N_QF_MONEY)), 0, sum(N_QF_MONEY)) as N_KH_QE "
        "from T_KH_INFO left join T_KH_XS on T_KH_XS.N_KH_ID_FK = T_KH_INFO.N_ID "
        "where T_KH_INFO.N_STATE = %1 and %2 group by T_KH_INFO.N_ID, T_KH_INFO.N_KH_NAME, "
        "T_KH_INFO.D_R_DATE, T_KH_INFO.N_KY_TYPE, T_KH_INFO.N_KY_PHASE, T_KH_INFO.N_LSYY")
        .arg(sqlQuote(kLost), who);
}

QString Tfrmkhgl_lskh::stalledStatement(qint64 days, const QDate& today)
{
    // "More than n days before today" for a date X: datediff('d', X, today) > n,
    // that is X before the day today - n. Compared as stored dates, once per
    // customer; the latest sale and contact come from one grouped pass each
    // over the indexes (customer, date) instead of a NOT EXISTS per row, and a
    // customer is listed once even when dated and undated rows are mixed.
    // Dates are stored as 'yyyy-mm-dd[ hh:mm:ss]', so their latest is found by
    // plain text order (the date collation would cost a call per comparison).
    QDate cutoff = today.addDays(-qBound(qint64(0), days, qint64(3000000)));
    // Clamping keeps addDays in range, and a cutoff before year 1 becomes 0001-01-01: 999999 days,
    // the most Edit1 accepts, taken from a date in 2024 lands about 2,700 years earlier. With
    // today 2024-03-10 and 5 days the cutoff is 2024-03-05. A last contact on 2024-03-04 is
    // listed; one on 2024-03-05, exactly 5 days back, is not.
    if (!cutoff.isValid() || cutoff.year() < 1)
        cutoff = QDate(1, 1, 1);
    // The comparison is by text: '2024-03-05 08:00:00' sorts after '2024-03-05', so anything on
    // the cutoff day itself counts as recent.
    const QString before = sqlQuote(cutoff.toString(QStringLiteral("yyyy-MM-dd")));
    // A customer is listed when its latest contact or latest sale is before the cutoff, or when it
    // has no contact or no sale and was registered before the cutoff. Missing last dates fall back
    // to D_R_DATE. A customer without any sale has no S row, so its totals are NULL.
    return QStringLiteral(
        "select I.N_ID, I.N_KH_NAME, I.D_R_DATE, I.N_KY_TYPE, I.N_KY_PHASE, I.N_STATE, I.N_YWYG_ID, "
        "S.N_KH_ZE, S.N_KH_QE, ifnull(T.D_T_DATE, I.D_R_DATE) as D_LX_DATE_END, "
        "ifnull(S.D_DATE_S, I.D_R_DATE) as D_XS_DATE_END "
        "from T_KH_INFO as I "
        "left join (select N_KH_ID_FK, ifnull(sum(N_S_MONEY), 0) as N_KH_ZE, ifnull(sum(N_QF_MONEY), 0) as "
        "N_KH_QE, "
        "max(D_DATE_S collate binary) as D_DATE_S from T_KH_XS group by N_KH_ID_FK) as S on S.N_KH_ID_FK = "
        "I.N_ID "
        "left join (select N_KH_ID, max(D_T_DATE collate binary) as D_T_DATE from T_KH_TOCH group by "
        "N_KH_ID) as T "
        "on T.N_KH_ID = I.N_ID "
        "where T.D_T_DATE < %1 or S.D_DATE_S < %1 or (T.D_T_DATE is null and I.D_R_DATE < %1) "
        "or (S.D_DATE_S is null and I.D_R_DATE < %1)")
        .arg(before);
}

// Only the lost list takes the conditions; the salesperson summary and the stalled list stay as
// they are.
void Tfrmkhgl_lskh::query()
{
    open(CDSLSKH, lostStatement(true));
}

void Tfrmkhgl_lskh::listStalled()
{
    if (Edit1->text().isEmpty()) {
        // setText emits textChanged, which calls listStalled again with "0"; returning here keeps
        // the list from opening twice.
        Edit1->setText(QStringLiteral("0")); // lists again through textChanged
        return;
    }
    // The cutoff counts from the current day, so the same day count reopened on a later day can
    // list more customers.
    open(CDSTDKH, stalledStatement(Edit1->text().toLongLong(), QDate::currentDate()));
}

void Tfrmkhgl_lskh::showCustomerLists(ClientDataSet* customers, ClientDataSet* sales, ClientDataSet* contacts)
{
    // With no current customer, for example after an empty or failed open, the detail sets are
    // closed instead of keeping the previous customer's rows.
    if (!customers->Active() || customers->currentRow() < 0) {
        sales->Close();
        contacts->Close();
        return;
    }
    const QString key = customers->FieldByName(QStringLiteral("N_ID")).AsString();
    open(sales, salesOf(key));
    open(contacts, contactsOf(key));
}

void Tfrmkhgl_lskh::listSalespersonCustomers()
{
    if (!CDSYWYQRY->Active() || CDSYWYQRY->currentRow() < 0) {
        CDSLSQD->Close();
        return;
    }
    const Field salesperson = CDSYWYQRY->FieldByName(QStringLiteral("N_YWYG_ID"));
    // IsNull is passed along, so the summary row without a salesperson selects its customers with
    // "is null".
    open(CDSLSQD, salespersonLostStatement(salesperson.AsString(), salesperson.IsNull()));
}

void Tfrmkhgl_lskh::openRegister(ClientDataSet* customers)
{
    // Without a current row there is no customer to open.
    if (!customers->Active() || customers->currentRow() < 0)
        return;
    // By the key: customer codes need not be unique, and either kind opens.
    const QString key = customers->FieldByName(QStringLiteral("N_ID")).AsString();
    // When openCustomerRegister returns false, the list is left as it is.
    if (!openCustomerRegister(this, key))
        return;
    // The register may have changed the customer: its list again, on it.
    const QString statement = customers->commandText();
    // commandText is the statement last opened, so the lost list keeps its conditions, or lack of
    // them, from before. Locate returns to the customer by N_ID if it is still listed.
    RunShowingFailure(this, kQueryFailure, [&] {
        OpenSQLText(*customers, statement);
        customers->Locate(QStringLiteral("N_ID"), key);
    });
}

} // namespace qxd
