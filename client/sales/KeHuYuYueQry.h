#pragma once
#include "client/templates/pattern_qry.h"

#include <QDate>
#include <QMap>

class QButtonGroup;
class QCalendarWidget;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace qxd {

class LabeledEdit;

// The result columns of an appointment list (N_ID and the two codes hidden),
// shared by every grid over T_KH_YUYUE rows.
void addAppointmentColumns(DataGrid* grid);

// "客户预约查询": appointments by date range, manner, attending person,
// customer, subject and sign-off state. The result shows as a grid or as a
// month calendar whose marked days list their appointments; "单据" or a
// double-click opens the appointment's card; "导出日历" writes the result as
// an iCalendar file.
class TfrmKeHuYuYueQry : public TfrmPattern_qry {
    Q_OBJECT
public:
    explicit TfrmKeHuYuYueQry(QWidget* parent = nullptr);

    // The statement "查询" runs for the conditions on the form.
    QString queryStatement() const;
    // The days of the result that hold appointments, with how many each.
    QMap<QDate, int> appointmentDays() const;
    bool calendarShown() const;
    // "导出日历": asks where, then writes every appointment of the result.
    bool exportCalendar();

    QComboBox* ComboBoxFangS;
    LabeledEdit* LabeledEditPerson;
    QPushButton* BitBtn2;
    LabeledEdit* LabeledEditKHMC;
    QPushButton* BitBtn1;
    LabeledEdit* LabeledEditZhuTi;
    QGroupBox* RadioGroup1; // items RadioGroup1_0 "全部", _1 "未签收", _2 "已签收"
    QButtonGroup* RadioGroup1Items;
    QToolButton* ToolBtnCalendar; // "日历视图", checked while the calendar shows
    QToolButton* ToolBtnIcs; // "导出日历"
    QWidget* PanelCalendar;
    QCalendarWidget* CalendarYuYue;
    DataGrid* DBGridDay; // the appointments of the day selected in the calendar
    ClientDataSet* ADOQryDay; // those rows, held in the client

protected:
    void onQuery() override;
    void onBill() override;
    void onExcel() override;

private:
    void buildConditions();
    void buildCalendar();
    void clearConditions();
    void showCalendar(bool on);
    void markDays();
    void listSelectedDay();
    // The card on this appointment; afterwards the result is read again with
    // the same appointment current.
    void openAppointment(const QString& key);
};

} // namespace qxd
