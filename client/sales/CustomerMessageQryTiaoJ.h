#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;

namespace qxd {

class BlankableDateEdit;
class ClientDataSet;

// The filter dialog "高级查询" of the customer messages: a reminder-time range
// and the customer's type, state and stage. "确定" opens the filtered list on
// the management form's data set and closes; when the server refuses, the
// reason is shown and the dialog stays open.
class TFrmCustomerMessageQryTiaoJ : public QDialog {
    Q_OBJECT
public:
    TFrmCustomerMessageQryTiaoJ(QWidget* parent, ClientDataSet* messages);

    // The statement of the current choices.
    QString statement() const;

    BlankableDateEdit* DateTimePicker1; // from
    BlankableDateEdit* DateTimePicker2; // to
    QComboBox* ComboBoxType; // 客户类型
    QComboBox* ComboBoxState; // 客户状态
    QComboBox* ComboBox1; // 客户阶段
    QPushButton* Button1; // 确定
    QPushButton* Button2; // 取消

private:
    void confirm();

    ClientDataSet* m_messages;
};

} // namespace qxd
