/*
 * Builds the appointment query on the query template. It adds manner, attending person, customer,
 * subject and sign-off conditions to the template's panel, turns them into one select on
 * T_KH_YUYUE, and shows the result in the template's grid or in a month calendar beside a list of
 * the selected day. ADOQryTotal holds the result, and markDays and listSelectedDay rebuild the
 * calendar marks and ADOQryDay from it, so they must run after every read of ADOQryTotal. Opening
 * a card from either view rereads the result with the statement last run and moves back to the
 * same appointment. The export turns each dated result row into an iCalendar event and replaces
 * the file only once the whole file is written.
 */
#include "client/sales/KeHuYuYueQry.h"

#include "client/customers/SelectCustomer.h"
#include "client/sales/ICalendar.h"
#include "client/sales/KeHuYuYue.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/DateText.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/grid/GridToExcel.h"
#include "common/kit/PickButton.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

// The sign-off value kept in N_QS_ID_FK. Events in this state get no alarm, and the "已签收" choice
// filters on exactly this text.
const QString kSignedOff = QStringLiteral("已签收");
// Appointment numbers are unique in one account set; the domain makes the
// event's UID unique among other programs' events.
const QString kUidDomain = QStringLiteral("@appointments.qxd-crm.invalid");
const QString kProductId = QStringLiteral("-//QXD//客户预约//ZH");

// The ids given to the three radio buttons in buildConditions, in caption order. queryStatement
// reads them back through checkedId.
enum SignOffChoice { AllRows = 0, NotSignedOff = 1, SignedOff = 2 };

// A missing column (column < 0) gives an invalid QDate; otherwise the cell's text goes through
// parseDateText. Callers drop invalid dates. The row must be in range.
QDate rowDate(const RowSet& rows, int row, int column)
{
    return column < 0 ? QDate() : parseDateText(valueText(rows.rows[row].value(column))).value.date();
}

// One appointment row as a calendar event: the whole day, reminded ahead
// while it is reminded at all (every 0 days and signed off mean never).
CalendarEvent appointmentEvent(const RowSet& rows, int row, const QDateTime& stamp)
{
    // A missing field reads as empty and every value is trimmed, so a blank field adds no
    // description line.
    const auto text = [&](const char* field) {
        const int column = rows.columnIndex(QLatin1String(field));
        return column < 0 ? QString() : valueText(rows.rows[row].value(column)).trimmed();
    };
    CalendarEvent event;
    // For example, N_ID "17" gives the UID "17" followed by the domain, the same UID on every
    // export of that appointment.
    event.uid = text("N_ID") + kUidDomain;
    event.stamp = stamp;
    // This is invalid when D_YY_DATE is absent or empty; exportCalendar then leaves the event out.
    event.date = rowDate(rows, row, rows.columnIndex(QStringLiteral("D_YY_DATE")));
    event.summary = text("N_TITLE");
    event.location = text("N_ADD");
    QStringList description;
    if (!text("N_CONTECT").isEmpty())
        description << text("N_CONTECT");
    // The field and label pairs, in the order their lines follow the appointment content in the
    // description.
    const std::pair<const char*, QString> labelled[] = { { "N_KH_ID_FKAME", QStringLiteral("客户：") },
        { "N_KH_DB_ID_NAME", QStringLiteral("客户代表：") }, { "N_TEL", QStringLiteral("电话：") },
        { "N_PRO_NAME", QStringLiteral("赴约人员：") } };
    for (const auto& [field, label] : labelled)
        if (!text(field).isEmpty())
            description << label + text(field);
    event.description = description.join(u'\n');
    // I_TX_PL "0", a non-numeric value (toInt gives 0) or a signed-off row leaves alarmDaysBefore
    // at the CalendarEvent default. For example, I_TX_PL "3" with I_TX_DAY "2" on an unsigned row
    // gives an alarm two days ahead.
    const bool reminded = text("I_TX_PL").toInt() > 0 && text("N_QS_ID_FK") != kSignedOff;
    if (reminded)
        event.alarmDaysBefore = qMax(0, text("I_TX_DAY").toInt());
    return event;
}

} // namespace

// The columns are added in the listed order. N_ID, N_KH_DB_ID_FK and N_REG_ID_FK are kept as grid
// columns, with width 0 and not visible. Date columns are shown in kDateFormat.
void addAppointmentColumns(DataGrid* grid)
{
    struct Column {
        const char* field;
        const char* title;
        int width;
        bool date;
        bool visible;
    };
    static const Column columns[] = { { "N_ID", "N_ID", 0, false, false },
        { "D_YY_DATE", "预约时间", 86, true, true }, { "N_YY_TYPE", "预约方式", 70, false, true },
        { "N_PRO_NAME", "赴约人员", 70, false, true }, { "N_KH_ID_FK", "客户编码", 80, false, true },
        { "N_KH_ID_FKAME", "客户全称", 140, false, true },
        { "N_KH_DB_ID_FK", "N_KH_DB_ID_FK", 0, false, false },
        { "N_KH_DB_ID_NAME", "客户代表", 70, false, true }, { "N_TEL", "联系电话", 100, false, true },
        { "N_TITLE", "预约主题", 140, false, true }, { "N_ADD", "预约地址", 140, false, true },
        { "N_CONTECT", "预约内容", 180, false, true }, { "I_TX_DAY", "提前几天提醒", 80, false, true },
        { "I_TX_PL", "每几天提醒一次", 90, false, true },
        { "B_CURRENT", "只对当前用户提醒", 100, false, true }, { "N_QS_ID_FK", "签收与否", 64, false, true },
        { "D_QS_DATE", "签收日期", 86, true, true }, { "D_DATE", "制单日期", 86, true, true },
        { "N_REG_NAME", "制单人", 70, false, true }, { "N_REG_ID_FK", "N_REG_ID_FK", 0, false, false } };
    // Field names are plain ASCII and go through QLatin1String. Titles hold Chinese text, so they
    // are decoded with fromUtf8.
    for (const Column& c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width,
            c.date ? kDateFormat : QString(), c.visible);
    // Read-only results on the info colour.
    QPalette colours = grid->palette();
    // Both Base and AlternateBase take the tooltip colour, so alternate rows show no contrast.
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::AlternateBase, colours.color(QPalette::ToolTipBase));
    grid->setPalette(colours);
}

// The order is needed. queryStatement reads the condition widgets and markDays uses CalendarYuYue
// and ADOQryDay, so both must exist before the first onQuery. That first query lists the
// appointments of the template's initial dates.
TfrmKeHuYuYueQry::TfrmKeHuYuYueQry(QWidget* parent)
    : TfrmPattern_qry(parent)
{
    setObjectName(QStringLiteral("frmKeHuYuYueQry"));
    setWindowTitle(QStringLiteral("客户预约查询"));
    setDateCaption(QStringLiteral("Label1"), QStringLiteral("预约日期："));
    buildConditions();
    buildCalendar();
    addAppointmentColumns(DBGridTotal);
    onQuery();
}

void TfrmKeHuYuYueQry::buildConditions()
{
    ComboBoxFangS = new QComboBox(Panel1);
    ComboBoxFangS->setObjectName(QStringLiteral("ComboBoxFangS"));
    // The combo is editable, so a manner missing from the list can be typed. Index -1 starts it
    // blank, which leaves the manner condition off.
    ComboBoxFangS->setEditable(true);
    ComboBoxFangS->addItems({ QStringLiteral("很好"), QStringLiteral("好"), QStringLiteral("一般"),
        QStringLiteral("不好"), QStringLiteral("很不好") });
    ComboBoxFangS->setCurrentIndex(-1);
    ComboBoxFangS->setAccessibleName(QStringLiteral("预约方式："));
    LabeledEditPerson
        = new LabeledEdit(QStringLiteral("LabeledEditPerson"), QStringLiteral("赴约人员："), Panel1);
    BitBtn2 = pickButton("BitBtn2", QStringLiteral("选择赴约人员"), Panel1);
    LabeledEditKHMC
        = new LabeledEdit(QStringLiteral("LabeledEditKHMC"), QStringLiteral("客户名称："), Panel1);
    BitBtn1 = pickButton("BitBtn1", QStringLiteral("选择客户"), Panel1);
    LabeledEditZhuTi
        = new LabeledEdit(QStringLiteral("LabeledEditZhuTi"), QStringLiteral("预约主题："), Panel1);

    // RadioGroup1 only draws the box. RadioGroup1Items holds the ids, and those ids match
    // SignOffChoice.
    RadioGroup1 = new QGroupBox(QStringLiteral("签收与否"), Panel1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto* items = new QVBoxLayout(RadioGroup1);
    items->setContentsMargins(6, 2, 6, 2);
    items->setSpacing(0);
    const QString captions[] = { QStringLiteral("全部"), QStringLiteral("未签收"), QStringLiteral("已签收") };
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(captions[i], RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioGroup1Items->addButton(item, i);
        items->addWidget(item);
    }
    // With "全部" checked, the first query carries no sign-off filter.
    RadioGroup1Items->button(AllRows)->setChecked(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto* mannerLabel = new QLabel(QStringLiteral("预约方式："), Panel1);
    mannerLabel->setBuddy(ComboBoxFangS);
    grid->addWidget(mannerLabel, 0, 0);
    grid->addWidget(ComboBoxFangS, 0, 1, 1, 2);
    grid->addWidget(LabeledEditPerson->EditLabel(), 0, 3);
    grid->addWidget(LabeledEditPerson, 0, 4);
    grid->addWidget(BitBtn2, 0, 5);
    grid->addWidget(LabeledEditKHMC->EditLabel(), 1, 0);
    grid->addWidget(LabeledEditKHMC, 1, 1);
    grid->addWidget(BitBtn1, 1, 2);
    grid->addWidget(LabeledEditZhuTi->EditLabel(), 1, 3);
    grid->addWidget(LabeledEditZhuTi, 1, 4, 1, 2);
    // Before the template's closing stretch.
    const int end = conditionsLayout()->count() - 1;
    conditionsLayout()->insertSpacing(end, 12);
    conditionsLayout()->insertLayout(end + 1, grid);
    conditionsLayout()->insertWidget(end + 2, RadioGroup1);

    // Only the person's name is copied; queryStatement compares N_PRO_NAME against it for
    // equality. Cancelling the picker leaves the edit unchanged.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        if (const auto person = pick<TfrmSelect_Person>(this))
            LabeledEditPerson->setText(person->name);
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (const auto customer = pick<TFrmSelectCustomer>(this))
            LabeledEditKHMC->setText(customer->fullName); // only the name is a condition
    });
    // Choosing a sign-off state queries at once. The other conditions wait for "查询".
    connect(RadioGroup1Items, &QButtonGroup::idClicked, this, [this] { onQuery(); });
    // This only blanks this form's own conditions. The date edits and the sign-off choice are left
    // to the template and the user.
    connect(ToolBtnClear, &QToolButton::clicked, this, &TfrmKeHuYuYueQry::clearConditions);
}

void TfrmKeHuYuYueQry::buildCalendar()
{
    // addButton adds at the end of the toolbar, after "帮助" and "关闭"; the loops below move the new
    // buttons.
    ToolBtnCalendar = ToolBar1->addButton(
        QStringLiteral("ToolBtnCalendar"), QStringLiteral("日历视图"), QStyle::SP_FileDialogListView);
    ToolBtnCalendar->setCheckable(true);
    ToolBtnCalendar->setToolTip(QStringLiteral("在表格与月历之间切换"));
    ToolBtnIcs = ToolBar1->addButton(
        QStringLiteral("ToolBtnIcs"), QStringLiteral("导出日历"), QStyle::SP_DialogSaveButton);
    ToolBtnIcs->setToolTip(QStringLiteral("把查询结果导出为日历文件（.ics）"));
    // Both before "帮助" and "关闭".
    QAction* help = nullptr;
    // The action that holds ToolButton1 is looked up. If none is found, help stays null and
    // insertAction appends, so the buttons end up last.
    for (QAction* action : ToolBar1->actions())
        if (ToolBar1->widgetForAction(action) == ToolButton1)
            help = action;
    // insertAction moves an action the toolbar already has. Going through Calendar, then Ics,
    // leaves them in that order just before "帮助".
    for (QToolButton* button : { ToolBtnCalendar, ToolBtnIcs })
        for (QAction* action : ToolBar1->actions())
            if (ToolBar1->widgetForAction(action) == button)
                ToolBar1->insertAction(help, action);

    // The panel shares GroupBoxResult with DBGridTotal. It stays hidden until ToolBtnCalendar is
    // checked, and showCalendar swaps the two.
    PanelCalendar = new QWidget(GroupBoxResult);
    PanelCalendar->setObjectName(QStringLiteral("PanelCalendar"));
    CalendarYuYue = new QCalendarWidget(PanelCalendar);
    CalendarYuYue->setObjectName(QStringLiteral("CalendarYuYue"));
    CalendarYuYue->setAccessibleName(QStringLiteral("预约日历"));
    CalendarYuYue->setGridVisible(true);
    CalendarYuYue->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    CalendarYuYue->setLocale(
        QLocale(QLocale::Chinese, QLocale::China)); // month and day names as the forms speak
    CalendarYuYue->setFirstDayOfWeek(Qt::Monday);
    // ADOQryDay is never attached to a provider. It is filled only through loadRows in
    // listSelectedDay.
    ADOQryDay = new ClientDataSet(QStringLiteral("ADOQryDay"), this);
    DBGridDay = new DataGrid(PanelCalendar);
    DBGridDay->setObjectName(QStringLiteral("DBGridDay"));
    DBGridDay->setAccessibleName(QStringLiteral("当天的预约"));
    DBGridDay->setDataSet(ADOQryDay);
    // N_ID is hidden, but onBill and the double-click read it to open the card.
    DBGridDay->addColumn(QStringLiteral("N_ID"), QStringLiteral("N_ID"), 0, {}, false);
    DBGridDay->addColumn(QStringLiteral("N_TITLE"), QStringLiteral("预约主题"), 140);
    DBGridDay->addColumn(QStringLiteral("N_KH_ID_FKAME"), QStringLiteral("客户全称"), 120);
    DBGridDay->addColumn(QStringLiteral("N_PRO_NAME"), QStringLiteral("赴约人员"), 70);
    DBGridDay->addColumn(QStringLiteral("N_YY_TYPE"), QStringLiteral("预约方式"), 64);
    DBGridDay->addColumn(QStringLiteral("N_QS_ID_FK"), QStringLiteral("签收与否"), 64);
    auto* layout = new QHBoxLayout(PanelCalendar);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch factors split the width 3:2 between the calendar and the day list.
    layout->addWidget(CalendarYuYue, 3);
    layout->addWidget(DBGridDay, 2);
    GroupBoxResult->layout()->addWidget(PanelCalendar);
    PanelCalendar->hide();

    connect(ToolBtnCalendar, &QToolButton::toggled, this, &TfrmKeHuYuYueQry::showCalendar);
    connect(ToolBtnIcs, &QToolButton::clicked, this, &TfrmKeHuYuYueQry::exportCalendar);
    connect(CalendarYuYue, &QCalendarWidget::selectionChanged, this, &TfrmKeHuYuYueQry::listSelectedDay);
    // The row and the N_ID column are checked before reading, so a double-click outside the rows
    // or on an empty list does nothing.
    connect(DBGridDay, &DataGrid::rowDoubleClicked, this, [this](int row) {
        const int column = ADOQryDay->columnIndex(QStringLiteral("N_ID"));
        if (row >= 0 && row < ADOQryDay->RecordCount() && column >= 0)
            openAppointment(valueText(ADOQryDay->value(row, column)));
    });
}

QString TfrmKeHuYuYueQry::queryStatement() const
{
    // "N_ID is not null" gives the statement a WHERE clause, so every condition below can be
    // appended with "and".
    QString sql = QStringLiteral("select * from T_KH_YUYUE where N_ID is not null");
    // A blank date edit sets no bound. The start date keeps appointments on or after it
    // (difference <= 0), and the end date keeps those on or before it (difference >= 0). Both
    // bounds include their day.
    if (!DBDateTimeEditEh1->isBlank())
        sql += QStringLiteral(" AND datediff('d',D_YY_DATE,") + sqlQuote(DBDateTimeEditEh1->dateText())
            + QStringLiteral(") <= 0");
    if (!DBDateTimeEditEh2->isBlank())
        sql += QStringLiteral(" AND datediff('d',D_YY_DATE,") + sqlQuote(DBDateTimeEditEh2->dateText())
            + QStringLiteral(") >= 0");
    // These are exact matches, quoted by sqlQuote, and an empty value is skipped. The customer is
    // matched on its full name in N_KH_ID_FKAME, not on its code.
    const std::pair<QString, QString> equalities[] = {
        { QStringLiteral("N_YY_TYPE"), ComboBoxFangS->currentText() },
        { QStringLiteral("N_PRO_NAME"), LabeledEditPerson->text() },
        { QStringLiteral("N_KH_ID_FKAME"), LabeledEditKHMC->text() },
        { QStringLiteral("N_TITLE"), LabeledEditZhuTi->text() },
    };
    for (const auto& [column, value] : equalities)
        if (!value.isEmpty())
            sql += QStringLiteral(" and ") + column + QStringLiteral(" = ") + sqlQuote(value);
    // "未签收" also takes rows whose state is null. "全部", or no checked button (id -1), adds no
    // filter.
    switch (RadioGroup1Items->checkedId()) {
    case NotSignedOff:
        sql += QStringLiteral(" and (n_QS_ID_FK = ") + sqlQuote(QStringLiteral("未签收"))
            + QStringLiteral(" or n_QS_ID_FK is null) ");
        break;
    case SignedOff:
        sql += QStringLiteral(" and n_QS_ID_FK = ") + sqlQuote(kSignedOff) + u' ';
        break;
    default:
        break;
    }
    return sql;
}

void TfrmKeHuYuYueQry::onQuery()
{
    // markDays runs even when the query failed; it then reflects whatever ADOQryTotal still holds.
    RunShowingFailure(
        this, QStringLiteral("查询失败！"), [this] { OpenSQLText(*ADOQryTotal, queryStatement()); });
    markDays();
}

void TfrmKeHuYuYueQry::clearConditions()
{
    // The template has blanked the dates; the sign-off choice stays.
    ComboBoxFangS->setCurrentIndex(-1);
    // queryStatement reads currentText, so typed text is blanked as well as the index.
    ComboBoxFangS->setEditText(QString());
    LabeledEditPerson->clear();
    LabeledEditKHMC->clear();
    LabeledEditZhuTi->clear();
}

void TfrmKeHuYuYueQry::onBill()
{
    // In the calendar the day list names the appointment, in the grid its row.
    ClientDataSet* rows = calendarShown() ? ADOQryDay : ADOQryTotal;
    if (!rows->Active() || rows->IsEmpty() || rows->currentRow() < 0)
        return;
    openAppointment(rows->FieldByName(QStringLiteral("N_ID")).AsString());
}

void TfrmKeHuYuYueQry::openAppointment(const QString& key)
{
    {
        // The block destroys the card before the reread, so its changes are saved or discarded by
        // then.
        TFrmKeHuYuYue card(this, key, false);
        card.exec();
    }
    // The same statement again: the card may have changed or removed the row.
    RunShowingFailure(this, QStringLiteral("查询失败！"), [this, &key] {
        // commandText is the statement last run, so conditions edited since then do not change the
        // list. Locate makes the edited appointment current again.
        OpenSQLText(*ADOQryTotal, ADOQryTotal->commandText());
        ADOQryTotal->Locate(QStringLiteral("N_ID"), key);
    });
    // After the reread the marks and the day list follow the new result. The day list is then
    // pointed at the same appointment when it holds rows.
    markDays();
    if (ADOQryDay->Active() && !ADOQryDay->IsEmpty())
        ADOQryDay->Locate(QStringLiteral("N_ID"), key);
}

void TfrmKeHuYuYueQry::onExcel()
{
    // This exports DBGridTotal even while the calendar shows.
    GridToExcel(DBGridTotal, QStringLiteral("客户预约"), this);
}

bool TfrmKeHuYuYueQry::calendarShown() const
{
    return ToolBtnCalendar->isChecked();
}

void TfrmKeHuYuYueQry::showCalendar(bool on)
{
    // The grid and the calendar panel are never shown together. Showing the calendar relists the
    // selected day from the current result.
    DBGridTotal->setVisible(!on);
    PanelCalendar->setVisible(on);
    if (on)
        listSelectedDay();
}

// For example, three rows on one day and one on another give a map of two entries with counts 3
// and 1. An inactive result, an empty result or rows without a valid date add nothing.
QMap<QDate, int> TfrmKeHuYuYueQry::appointmentDays() const
{
    QMap<QDate, int> days;
    if (!ADOQryTotal->Active())
        return days;
    const RowSet rows = ADOQryTotal->toRowSet();
    const int column = rows.columnIndex(QStringLiteral("D_YY_DATE"));
    for (int row = 0; row < rows.rows.size(); ++row) {
        const QDate date = rowDate(rows, row, column);
        if (date.isValid())
            ++days[date];
    }
    return days;
}

void TfrmKeHuYuYueQry::markDays()
{
    CalendarYuYue->setDateTextFormat(QDate(), QTextCharFormat()); // a null date clears every mark
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setForeground(QColor(0xb0, 0x1c, 0x1c));
    marked.setBackground(QColor(0xff, 0xf1, 0xc9));
    const QMap<QDate, int> days = appointmentDays();
    // The one format is reused; only its tooltip changes before each setDateTextFormat, which
    // keeps its own copy for that date.
    for (auto day = days.cbegin(); day != days.cend(); ++day) {
        marked.setToolTip(QStringLiteral("%1 个预约").arg(day.value()));
        CalendarYuYue->setDateTextFormat(day.key(), marked);
    }
    // This keeps the day list in step with the marks after every query or reread.
    listSelectedDay();
}

void TfrmKeHuYuYueQry::listSelectedDay()
{
    // An inactive result gives an empty RowSet, so the day list empties. Rows whose date is
    // invalid never equal the selected date and stay out.
    RowSet day;
    const QDate selected = CalendarYuYue->selectedDate();
    if (ADOQryTotal->Active()) {
        const RowSet rows = ADOQryTotal->toRowSet();
        day.columns = rows.columns;
        const int column = rows.columnIndex(QStringLiteral("D_YY_DATE"));
        for (int row = 0; row < rows.rows.size(); ++row)
            if (rowDate(rows, row, column) == selected)
                day.rows.append(rows.rows[row]);
    }
    ADOQryDay->loadRows(day);
}

// This returns false when there is nothing to export, when the user cancels, or when writing
// fails. In each failure case except cancelling, the user is told why.
bool TfrmKeHuYuYueQry::exportCalendar()
{
    if (!ADOQryTotal->Active() || ADOQryTotal->IsEmpty()) {
        Dialogs::information(this, QStringLiteral("没有可导出的预约！"));
        return false;
    }
    const QString path = askExportPath(this, QStringLiteral("导出日历"), QStringLiteral("客户预约"),
        QStringLiteral(".ics"), QStringLiteral("iCalendar 日历 (*.ics)"));
    if (path.isEmpty())
        return false; // the user chose not to save
    const RowSet rows = ADOQryTotal->toRowSet();
    // One UTC stamp is shared by every event of a single export.
    const QDateTime stamp = QDateTime::currentDateTimeUtc();
    QList<CalendarEvent> events;
    for (int row = 0; row < rows.rows.size(); ++row) {
        // Rows without a valid date are skipped, so the count reported can be lower than the
        // result's row count.
        CalendarEvent event = appointmentEvent(rows, row, stamp);
        if (event.date.isValid()) // a calendar cannot place an appointment without a date
            events << event;
    }
    // Written whole or not at all: an earlier file stays until the new one is complete.
    QSaveFile file(path);
    // Any failing step, whether open, write or commit, leaves the target as it was and shows the
    // file's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(writeICalendar(events, kProductId)) < 0
        || !file.commit()) {
        Dialogs::warning(
            this, QStringLiteral("导出日历失败：%1").arg(file.errorString()), QStringLiteral("提示"));
        return false;
    }
    Dialogs::information(this,
        QStringLiteral("已导出 %1 个预约到：\n%2").arg(events.size()).arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace qxd
