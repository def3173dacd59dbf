#pragma once
// "选择客户": picks one customer of either kind from T_KH_INFO. The typed
// text finds customers by code, names, contact person or the pinyin of the
// names. Opened through the kit's picker call:
//
//     if (const auto customer = pick<TFrmSelectCustomer>(this))
//         LabeledEditKH->setText(customer->shortName);
#include <QDialog>

class QToolButton;

namespace qxd {

class ClientDataSet;
class DataGrid;
class FormToolBar;
class LabeledEdit;

class TFrmSelectCustomer : public QDialog {
    Q_OBJECT
public:
    // The chosen customer's columns that the calling forms read.
    struct Choice {
        QString key; // N_ID
        QString code; // N_KH_ID
        QString shortName; // N_KH_S_NAME
        QString fullName; // N_KH_NAME
        QString kind; // N_KY_TYPE: 集团客户 or 个人客户
    };

    // `filter`, when given, is typed into the filter box and searched at once.
    explicit TFrmSelectCustomer(QWidget* parent = nullptr, const QString& filter = {});

    // The current row of the result; empty when there is none.
    Choice choice() const;

    FormToolBar* ToolBar1;
    QToolButton* ToolButtonChaXun;
    QToolButton* ToolButtonClear;
    QToolButton* ToolBtnSelect;
    QToolButton* ToolBtnExit;
    LabeledEdit* LabeledEditJIANC;
    DataGrid* DBGridResult;
    ClientDataSet* ADOQryResult;

private:
    void query();
    void choose();
    void addHiddenColumns();
};

} // namespace qxd
