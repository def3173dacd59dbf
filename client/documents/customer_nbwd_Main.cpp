/*
 * Builds and drives the internal-document list. The filter box, the date range and the row limit
 * make up the statement in listStatement, query loads it into CDSNBWD, and the grid shows that
 * data set. Adding and modifying run the entry dialog modally and, once it is accepted, list again
 * and move to the stored number; deleting asks first and lists again whatever the outcome. The
 * first listing runs in the constructor before the filter signals are connected, so setting the
 * default dates triggers no extra listings.
 */
#include "client/documents/customer_nbwd_Main.h"

#include "client/documents/customer_nbwd.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/kit/DocumentActions.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {
const QString kLoadFailure = QStringLiteral("读取数据失败！");
}

Tfrmcustomer_nbwd_Main::Tfrmcustomer_nbwd_Main(QWidget* parent)
    : QDialog(
        parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("frmcustomer_nbwd_Main"));
    setWindowTitle(QStringLiteral("内部文档管理"));
    CDSNBWD = new ClientDataSet(QStringLiteral("CDSNBWD"), this);
    // Binds the data set to the data module's provider before the grid or any query uses it.
    frmDataModule->attach(CDSNBWD, ProviderName);

    auto* group = new QGroupBox(QStringLiteral("操作项目"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* toolBar = new FormToolBar(group);
    SpeedBtnQry = toolBar->addButton(QStringLiteral("SpeedBtnQry"), QStringLiteral("查询"));
    SpeedBtnAdd
        = toolBar->addButton(QStringLiteral("SpeedBtnAdd"), QStringLiteral("添加"), QStyle::SP_FileIcon);
    SpeedBtnMod = toolBar->addButton(QStringLiteral("SpeedBtnMod"), QStringLiteral("修改"));
    SpeedBtnDel = toolBar->addButton(QStringLiteral("SpeedBtnDel"), QStringLiteral("删除"));
    SpeedBtnPri = toolBar->addButton(QStringLiteral("SpeedBtnPri"), QStringLiteral("关闭"));
    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("模糊查询："), group);
    LabeledEdit1->setToolTip(QStringLiteral("按文档编号、文档名称、操作员查询"));
    DBDateTimeEditEh1 = new BlankableDateEdit(group);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh1->setAccessibleName(QStringLiteral("日期从"));
    DBDateTimeEditEh2 = new BlankableDateEdit(group);
    DBDateTimeEditEh2->setObjectName(QStringLiteral("DBDateTimeEditEh2"));
    DBDateTimeEditEh2->setAccessibleName(QStringLiteral("日期至"));
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("显示条数"));
    // With a fixed list, listStatement sees either one of the numbers or 全部.
    ComboBox1->setEditable(false); // only a listed limit
    ComboBox1->addItems({ QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"),
        QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("全部") });
    // Set before currentTextChanged is connected, so it triggers no listing.
    ComboBox1->setCurrentText(QStringLiteral("20"));

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(LabeledEdit1->EditLabel());
    filterRow->addWidget(LabeledEdit1, 1);
    filterRow->addSpacing(12);
    filterRow->addWidget(new QLabel(QStringLiteral("日        期："), group));
    filterRow->addWidget(DBDateTimeEditEh1);
    filterRow->addWidget(new QLabel(QStringLiteral("至"), group));
    filterRow->addWidget(DBDateTimeEditEh2);
    filterRow->addSpacing(12);
    filterRow->addWidget(ComboBox1);
    filterRow->addWidget(new QLabel(QStringLiteral("条"), group));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(toolBar);
    groupLayout->addLayout(filterRow);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(CDSNBWD);
    DBGridEh1->addColumn(QStringLiteral("D_DATE"), QStringLiteral("文档日期"), 86, kDateFormat);
    DBGridEh1->addColumn(QStringLiteral("N_ID"), QStringLiteral("文档编号"), 120);
    DBGridEh1->addColumn(QStringLiteral("N_PATH"), QStringLiteral("文档路径"), 220);
    DBGridEh1->addColumn(QStringLiteral("N_FILE_NAME"), QStringLiteral("文件名"), 140);
    DBGridEh1->addColumn(QStringLiteral("N_NAME"), QStringLiteral("文档名称"), 140);
    DBGridEh1->addColumn(QStringLiteral("N_YWYG_ID"), QStringLiteral("操作员"), 70);
    DBGridEh1->addColumn(QStringLiteral("N_REAMRK"), QStringLiteral("备注"), 160);
    for (const char* hidden :
        { "N_KH_ID", "N_SHUOMING", "F_HT_MONEY", "F_YJ_MONEY", "N_REG_ID_FK", "D_REG_DATE" })
        DBGridEh1->addColumn(QLatin1String(hidden), QString(), 0, {}, false);
    DBGridEh1->setFooter(QStringLiteral("D_DATE"), FooterCell::fixedText(QStringLiteral(" 合计：")));
    // The footer under N_ID counts the listed rows, a count that the row limit can cap.
    DBGridEh1->setFooter(QStringLiteral("N_ID"), FooterCell::rowCount());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(DBGridEh1, 1);
    resize(900, 560);

    connect(SpeedBtnQry, &QToolButton::clicked, this, &Tfrmcustomer_nbwd_Main::query);
    connect(SpeedBtnAdd, &QToolButton::clicked, this, &Tfrmcustomer_nbwd_Main::addDocument);
    connect(SpeedBtnMod, &QToolButton::clicked, this, &Tfrmcustomer_nbwd_Main::modifyDocument);
    connect(SpeedBtnDel, &QToolButton::clicked, this, &Tfrmcustomer_nbwd_Main::deleteDocument);
    connect(SpeedBtnPri, &QToolButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &Tfrmcustomer_nbwd_Main::openCurrentDocument);

    const QDate today = QDate::currentDate();
    // The default range runs from the first of the current month to today.
    DBDateTimeEditEh1->setDateValue(QDate(today.year(), today.month(), 1));
    DBDateTimeEditEh2->setDateValue(today);
    query();
    // Every change of a condition lists again.
    connect(LabeledEdit1, &QLineEdit::textChanged, this, &Tfrmcustomer_nbwd_Main::query);
    connect(DBDateTimeEditEh1, &QDateEdit::dateChanged, this, &Tfrmcustomer_nbwd_Main::query);
    connect(DBDateTimeEditEh2, &QDateEdit::dateChanged, this, &Tfrmcustomer_nbwd_Main::query);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &Tfrmcustomer_nbwd_Main::query);
}

QString Tfrmcustomer_nbwd_Main::listStatement() const
{
    // A limit that isn't a number, such as 全部, leaves limited false and drops the top clause; 20
    // gives "select top 20 * from T_FILE".
    bool limited = false;
    const int limit = ComboBox1->currentText().toInt(&limited);
    QString sql = limited ? QStringLiteral("select top %1 * from T_FILE ").arg(limit)
                          : QStringLiteral("select * from T_FILE ");
    // Only internal documents; contract rows in the same table are left out.
    sql += QStringLiteral(" where (N_flag = 'NBWD') ");
    const QString text = LabeledEdit1->text().trimmed();
    if (!text.isEmpty()) {
        // The wildcards are added before quoting, and the one quoted pattern fills all three %1
        // places; typing abc searches for %abc% in the number, operator and name.
        const QString pattern = sqlQuote(u'%' + text + u'%');
        sql += QStringLiteral(" and ((T_FILE.N_ID like %1) or (T_FILE.N_YWYG_ID like %1) or "
                              "(T_FILE.N_NAME like %1) )")
                   .arg(pattern);
    }
    // datediff('d', D_DATE, start) <= 0 keeps rows dated on or after the start day, and the check
    // below keeps rows on or before the end day; a blank box drops its bound.
    if (!DBDateTimeEditEh1->isBlank())
        sql += QStringLiteral(" AND datediff('d',D_DATE,%1) <= 0")
                   .arg(sqlQuote(DBDateTimeEditEh1->dateText()));
    if (!DBDateTimeEditEh2->isBlank())
        sql += QStringLiteral(" AND datediff('d',D_DATE,%1) >= 0")
                   .arg(sqlQuote(DBDateTimeEditEh2->dateText()));
    // Sorting by N_NUM descending decides which rows the top clause keeps.
    return sql + QStringLiteral(" order by N_NUM desc");
}

bool Tfrmcustomer_nbwd_Main::query()
{
    const QString sql = listStatement();
    // Returns false when opening fails, after RunShowingFailure has shown 读取数据失败！.
    return RunShowingFailure(this, kLoadFailure, [&] { OpenSQLText(*CDSNBWD, sql); });
}

void Tfrmcustomer_nbwd_Main::queryAndLocate(const QString& number)
{
    // Only a successful listing is searched; a number shut out by the filters or the row limit is
    // not in the listing to be found.
    if (query())
        CDSNBWD->Locate(QStringLiteral("N_ID"), number);
}

bool Tfrmcustomer_nbwd_Main::hasDocument() const
{
    // Modify, delete and open all return early through this when the list is closed, empty or has
    // no current row.
    return CDSNBWD->Active() && !CDSNBWD->IsEmpty() && CDSNBWD->currentRow() >= 0;
}

QString Tfrmcustomer_nbwd_Main::field(const char* name) const
{
    return CDSNBWD->FieldByName(QLatin1String(name)).AsString();
}

void Tfrmcustomer_nbwd_Main::addDocument()
{
    // The entry dialog is modal and lives on the stack, so its number is read after exec returns
    // while the object still exists.
    Tfrmcustomer_nbwd entry(this);
    if (entry.exec() == QDialog::Accepted)
        queryAndLocate(entry.number());
}

void Tfrmcustomer_nbwd_Main::modifyDocument()
{
    if (!hasDocument())
        return;
    Tfrmcustomer_nbwd entry(this);
    // The order must match Document's members: number, name, path, date, operator, remark.
    entry.setDocument({ field("N_ID"), field("N_NAME"), field("N_PATH"), field("D_DATE"), field("N_YWYG_ID"),
        field("N_REAMRK") });
    if (entry.exec() == QDialog::Accepted)
        queryAndLocate(entry.number());
}

void Tfrmcustomer_nbwd_Main::deleteDocument()
{
    if (!hasDocument())
        return;
    if (!Dialogs::question(
            this, QStringLiteral("确定要删除文档【") + field("N_NAME") + QStringLiteral("】吗?")))
        return;
    // Read before deleting, while the current row is still the chosen one.
    const QString number = field("N_ID");
    QString notice;
    const bool deleted = RunShowingFailure(
        this, QStringLiteral("删除文档失败！"), [&] { notice = qxd::deleteDocument(number); });
    if (deleted && !notice.isEmpty())
        Dialogs::information(this, notice);
    // Lists again even after a failed delete, so the grid matches the table.
    query();
}

void Tfrmcustomer_nbwd_Main::openCurrentDocument()
{
    if (!hasDocument())
        return;
    const QString number = field("N_ID");
    RunShowingFailure(this, QStringLiteral("打开文档失败！"), [&] { openDocument(this, number); });
}

} // namespace qxd
