#pragma once
// "请选择服务": picks one service or product of the item master (pick<>).
#include <QDialog>

class QLineEdit;
class QToolButton;

namespace qxd {

class ClientDataSet;
class CodeTreeView;
class DataGrid;

class TfrmSelect_Product2 : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        QString code; // WZCODE
        QString name; // WZMC
        QString unit; // WZDW
        QString price; // WZDJ
        QString size; // WZGG
        QString model; // WZXH
    };

    explicit TfrmSelect_Product2(QWidget* parent = nullptr);
    Choice choice() const;

    ClientDataSet* ADOQrySelect;
    DataGrid* DBGridSelect;
    CodeTreeView* TreeViewType;
    QLineEdit* Edit_Num;
    QLineEdit* Edit_Name;
    QLineEdit* Edit_Standard;
    QLineEdit* Edit_Type;
    QToolButton* ToolBtnQry;
    QToolButton* ToolBtnClear;
    QToolButton* ToolBtnSelect;
    QToolButton* ToolBtnExit;

    void query(); // "查询"
    void choose(); // "选择"

private:
    void open(const QString& condition);
    void selectNode();
};

} // namespace qxd
