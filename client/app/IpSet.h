#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qxd {

class RemoteConnection;

// Connection settings: where the application server runs, by computer name or
// by address. "确定" tests a connection to it and only then stores the choice in
// ServerIP.ini. Accepted: the settings were saved and take effect at the next
// start, so the caller ends the program.
class TFrmIpSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmIpSet(QWidget* parent = nullptr);

    QTreeWidget* STreeView; // the network neighbourhood; this platform has none, so it stays empty
    QRadioButton* RadioButton1; // 电脑名称连接：
    QLineEdit* Edit2; // the computer name
    QRadioButton* RadioButton2; // 内网或固定IP：
    QLineEdit* Edit1; // the IPv4 address
    QPushButton* BitBtn2; // 帮助
    QPushButton* BitBtnOK; // 确定
    QPushButton* BitBtnCancel; // 关闭
    RemoteConnection* SocketConnectionSetIP; // used only for the test

private:
    void buildControls();
    void networkNodeChosen(QTreeWidgetItem* node);
    void resolveComputerName(const QString& name);
    void connectionKindChanged();
    void okClicked();
};

} // namespace qxd
