#pragma once
#include <QDialog>

class QPushButton;

namespace qxd {

class ClientDataSet;
class DataGrid;

// The list "客户预约提醒" of the appointments due today for the user logged in,
// by the server's clock: view one (read-only card), sign off the current one
// or every due one, so that they are no longer reminded.
class TFrmKeHuYuYueTiXing : public QDialog {
    Q_OBJECT
public:
    explicit TFrmKeHuYuYueTiXing(QWidget* parent = nullptr);
    ~TFrmKeHuYuYueTiXing() override;
    // The open list, if any (the main window opens at most one).
    static TFrmKeHuYuYueTiXing* current();

    // The list as built when the form was created; false after telling the user.
    bool loaded() const { return m_loaded; }

    // "单条签收": the current appointment. False when asked No, the list is
    // empty or the server refused (the reason is shown).
    bool signOffCurrent();
    // "全部签收": every appointment due for this user at this moment.
    bool signOffAll();
    // "查看": the current appointment on the card, read-only; afterwards the
    // list is read again with the same appointment current.
    void viewCurrent();

    ClientDataSet* ADOQryTotal;
    DataGrid* DBGridTotal;
    QPushButton* Button1; // 单条签收
    QPushButton* Button2; // 全部签收
    QPushButton* Button4; // 查看
    QPushButton* Button3; // 关闭

private:
    bool reopen(const QString& key = {});
    bool signOff(const QString& where);

    bool m_loaded = false;
};

// Shows the due-appointment list modally; the main window's activation check
// calls it when it found due appointments.
void showDueAppointments(QWidget* parent);

} // namespace qxd
