/*
 * Builds the operation-log query form on the Tfrmpattern_Qry1 template. The constructor adds four
 * editable filter lists and the grid's columns, and openLog fills the lists from the log and runs
 * the first query. Every read and the delete go through the LogFileData the form owns. Its single
 * data set is both the grid's source and the place where fillDistinctValues reads each column's
 * values, so those reads must finish before the main query is opened last. Copy selects the client
 * or the server variant, which differ in column widths, footers, help key and the order of the
 * delete's messages.
 */
#include "common/logviewer/JXC_LogFile.h"

#include "common/kit/FormHelp.h"

#include "common/logviewer/LogFileData.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridToExcel.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace qxd {

namespace {

// Used both as the window title and as the title of the Excel export.
const QString kTitle = QStringLiteral("系统操作日志");

// The fields of the log with their titles, and the widths each copy gives them.
struct LogColumn {
    const char* field;
    const char* title;
    int clientWidth;
    int serverWidth;
};
// The order here is the grid's column order; buildGrid takes clientWidth or serverWidth according
// to m_copy.
constexpr LogColumn kColumns[] = {
    { "Table_CZ", "操作子系统", 90, 100 },
    { "Time_CZ", "操作时间", 165, 152 },
    { "Person", "操作用户", 62, 83 },
    { "Ting", "操作事件", 119, 88 },
    { "Computer", "操作客户机", 88, 107 },
    { "Remark", "备注", 211, 195 },
};

// " and <column> like '%text%' " for a box that is not blank; the text as typed.
QString likeCondition(const QString& column, const QComboBox* box)
{
    const QString text = box->currentText();
    // A box holding only spaces adds no condition, but other text keeps its spaces inside the
    // pattern, so " ab" matches '% ab%'.
    if (text.trimmed().isEmpty())
        return {};
    // The wildcards are joined to the text before quoting, so they sit inside the one literal; a %
    // or _ the user types also acts as a LIKE wildcard.
    return QStringLiteral(" and %1 like %2 ").arg(column, sqlQuote(u'%' + text + u'%'));
}

// The day condition of the log's time: on or after (<= 0) or on or before (>= 0) a date.
QString dayCondition(const QString& date, const char* comparison)
{
    // Days are compared whole, so an entry late on the end date still passes: for a log day D and
    // a date F the difference is F−D, and "<=" keeps D ≥ F while ">=" keeps D ≤ F.
    return QStringLiteral(" and datediff('d',Time_CZ,%1) %2 0 ")
        .arg(sqlQuote(date), QLatin1String(comparison));
}

} // namespace

// The form owns only the wrapper; the data set itself stays with frmDataModule and is shared with
// it.
TfrmJXC_LogFile::TfrmJXC_LogFile(QWidget* parent)
    : TfrmJXC_LogFile(
        std::make_unique<ProviderLogFileData>(frmDataModule->ClientDataSetLogFile), Copy::Client, parent)
{
}

// The connection object passed in is owned by the form from here on.
TfrmJXC_LogFile::TfrmJXC_LogFile(std::unique_ptr<LogFileData> ownConnection, QWidget* parent)
    : TfrmJXC_LogFile(std::move(ownConnection), Copy::Server, parent)
{
}

// m_data is set in the initializer list before the body runs, because buildGrid binds the grid to
// its data set.
TfrmJXC_LogFile::TfrmJXC_LogFile(std::unique_ptr<LogFileData> data, Copy copy, QWidget* parent)
    : Tfrmpattern_Qry1(parent)
    , m_data(std::move(data))
    , m_copy(copy)
{
    setObjectName(QStringLiteral("frmJXC_LogFile"));
    setWindowTitle(kTitle);
    // The template's bill button becomes the delete button; onBill routes its click to
    // deleteDateRange.
    ToolBtnBill->setText(QStringLiteral("删除"));
    ToolBar1->setButtonVisible(ToolButton3, false);
    GroupBox3->setVisible(false);
    GroupBoxResult->setTitle(QStringLiteral(" 查询结果"));
    buildConditions();
    buildGrid();
    if (m_copy == Copy::Server)
        installHelpKey(this, {}); // only the client has a help page
}

// The grid leaves the data set it shows (shared by the client's data module) untouched.
TfrmJXC_LogFile::~TfrmJXC_LogFile()
{
    DBGridTotal->setDataSet(nullptr);
}

void TfrmJXC_LogFile::buildConditions()
{
    setDateCaption(QStringLiteral("Label600"), QStringLiteral("操作日期："));
    // The four filters in two rows beside the dates, before the template's hidden main/detail choice.
    auto* filters = new QGridLayout;
    // Columns 1 and 3 hold the boxes, so only the boxes widen with the form while the labels keep
    // their size.
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    // Inserted at GroupBox3's index, the filter grid comes just before that hidden box and after
    // the dates.
    conditionsLayout()->insertLayout(conditionsLayout()->indexOf(GroupBox3), filters, 1);
    int position = 0;
    const auto addFilter = [&](const char* labelName, const QString& caption, const char* boxName) {
        auto* label = new QLabel(caption, Panel1);
        label->setObjectName(QLatin1String(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QComboBox(Panel1);
        box->setObjectName(QLatin1String(boxName));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr); // a typed letter is a filter of its own, not the start of a value
        box->setMinimumWidth(110);
        box->setAccessibleName(caption);
        label->setBuddy(box);
        // Two filters per row: position 0 goes to row 0, columns 0–1; position 1 to row 0, columns
        // 2–3; position 2 to row 1, columns 0–1; position 3 to row 1, columns 2–3.
        filters->addWidget(label, position / 2, (position % 2) * 2);
        filters->addWidget(box, position / 2, (position % 2) * 2 + 1);
        ++position;
        return std::pair { label, box };
    };
    // The returned pair is tied to the public members that queryText, fillDistinctValues and the
    // clear button use.
    std::tie(Label1, ComboBox1) = addFilter("Label1", QStringLiteral("操作用户："), "ComboBox1");
    std::tie(Label2, ComboBox2) = addFilter("Label2", QStringLiteral("操作客户机："), "ComboBox2");
    std::tie(Label3, ComboBox3) = addFilter("Label3", QStringLiteral("操作事件："), "ComboBox3");
    std::tie(Label4, ComboBox4) = addFilter("Label4", QStringLiteral("子系统："), "ComboBox4");
    // Only the four filter boxes are reset here; index −1 leaves no item chosen, so likeCondition
    // adds nothing for them.
    connect(ToolBtnClear, &QToolButton::clicked, this, [this] {
        for (QComboBox* box : { ComboBox1, ComboBox2, ComboBox3, ComboBox4 })
            box->setCurrentIndex(-1);
    });
}

void TfrmJXC_LogFile::buildGrid()
{
    DBGridTotal->setDataSet(m_data->dataSet());
    for (const LogColumn& column : kColumns) {
        DBGridTotal->addColumn(QLatin1String(column.field), QString::fromUtf8(column.title),
            m_copy == Copy::Client ? column.clientWidth : column.serverWidth);
    }
    // The "No" column gets no title and zero width; queryText sorts the rows by it.
    DBGridTotal->addColumn(QStringLiteral("No"), QString(), 0, {}, false);
    // Every column has the "info" background.
    QPalette colors = DBGridTotal->palette();
    // The tooltip colours become the cell background and text colours, for every column at once.
    colors.setColor(QPalette::Base, colors.color(QPalette::ToolTipBase));
    colors.setColor(QPalette::Text, colors.color(QPalette::ToolTipText));
    DBGridTotal->setPalette(colors);
    if (m_copy == Copy::Client) {
        // Only the client's copy has footers: a fixed caption under the first column and the row
        // count under the time column.
        DBGridTotal->setFooter(QStringLiteral("Table_CZ"), FooterCell::fixedText(QStringLiteral(" 合计：")));
        DBGridTotal->setFooter(QStringLiteral("Time_CZ"), FooterCell::rowCount());
    }
}

bool TfrmJXC_LogFile::openLog()
{
    // A throw from either step shows this one message and makes the result false. The lists are
    // filled first because each fill reopens the shared data set, and the final open leaves the
    // query's rows in it.
    return RunShowingFailure(this, QStringLiteral("读取操作日志失败！"), [this] {
        fillDistinctValues();
        m_data->open(queryText());
    });
}

void TfrmJXC_LogFile::fillDistinctValues()
{
    // Each log column is paired with its filter box, the same pairs that queryText filters on.
    const std::pair<const char*, QComboBox*> lists[] = {
        { "Person", ComboBox1 },
        { "Computer", ComboBox2 },
        { "Ting", ComboBox3 },
        { "Table_CZ", ComboBox4 },
    };
    ClientDataSet* rows = m_data->dataSet();
    for (const auto& [column, box] : lists) {
        // Each distinct query replaces the rows of the shared data set, which the grid shows until
        // the main query reopens it.
        m_data->open(QStringLiteral("select distinct %1 from LogFile").arg(QLatin1String(column)));
        box->clear();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // Field 0 is the only column selected; blank values are not offered.
            const QString value = rows->Fields(0).AsString();
            if (!value.isEmpty())
                box->addItem(value);
        }
        // The list offers the values; the condition stays empty until chosen.
        box->setCurrentIndex(-1);
    }
}

QString TfrmJXC_LogFile::queryText() const
{
    // The fixed, always-true condition lets every later condition begin with " and ".
    QString sql = QStringLiteral("select * from LogFile where Time_CZ is not null ");
    if (!DateTime1->isBlank())
        sql += dayCondition(DateTime1->dateText(), "<=");
    if (!DateTime2->isBlank())
        sql += dayCondition(DateTime2->dateText(), ">=");
    sql += likeCondition(QStringLiteral("person"), ComboBox1);
    sql += likeCondition(QStringLiteral("Computer"), ComboBox2);
    sql += likeCondition(QStringLiteral("Ting"), ComboBox3);
    sql += likeCondition(QStringLiteral("Table_CZ"), ComboBox4);
    // The highest No comes first.
    return sql + QStringLiteral(" order by NO DESC");
}

void TfrmJXC_LogFile::onQuery()
{
    // Only the main query is rerun; the lists keep the values read by openLog.
    RunShowingFailure(this, QStringLiteral("查询失败！"), [this] { m_data->open(queryText()); });
}

void TfrmJXC_LogFile::onBill()
{
    deleteDateRange();
}

void TfrmJXC_LogFile::deleteDateRange()
{
    // Both dates are required, because the delete covers a closed range of days.
    if (DateTime1->isBlank() || DateTime2->isBlank()) {
        Dialogs::information(this, QStringLiteral("请选择要删除的时间段！"));
        return;
    }
    const QString question
        = m_copy == Copy::Client ? QStringLiteral("你确定要删除吗？") : QStringLiteral("  确定要删除吗？");
    // No is the default button, so pressing Enter does not delete.
    if (!Dialogs::question(this, question, QStringLiteral("提示"), QMessageBox::No))
        return;
    // Nothing was found by the last query: there is nothing to delete.
    if (m_data->dataSet()->IsEmpty())
        return;
    // Every entry of those days, whatever the other conditions show.
    if (!RunShowingFailure(this, QStringLiteral("删除失败！"),
            [&] { m_data->deleteDays(DateTime1->dateText(), DateTime2->dateText()); }))
        return;
    // The client refreshes the grid before the success message; the server shows the message
    // first.
    if (m_copy == Copy::Client) {
        onQuery();
        Dialogs::information(this, QStringLiteral("删除成功!"));
    } else {
        Dialogs::information(this, QStringLiteral("删除成功！"));
        onQuery();
    }
}

void TfrmJXC_LogFile::onExcel()
{
    // An empty result exports nothing and shows no message.
    if (m_data->dataSet()->IsEmpty())
        return;
    GridToExcel(DBGridTotal, kTitle, this);
}

} // namespace qxd
