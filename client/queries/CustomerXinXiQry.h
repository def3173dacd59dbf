#pragma once
#include "client/templates/pattern_qry.h"

class QComboBox;

namespace qxd {

class LabeledEdit;

// "客户信息查询": customers of both kinds by registration date and their
// attributes; "单据" or a double-click opens the register of the row's kind on
// that customer, and afterwards the list is read again on the same customer.
class TfrmCustomerXinXiQry : public TfrmPattern_qry {
    Q_OBJECT
public:
    explicit TfrmCustomerXinXiQry(QWidget* parent = nullptr);

    // The statement "查询" runs for the conditions on the form.
    QString queryStatement() const;

    QComboBox* ComboBoxType;
    QComboBox* ComboBoxState;
    QComboBox* ComboBoxLevel;
    QComboBox* ComboBoxHYXingZhi;
    QComboBox* ComboBoxQYXingZhi;
    QComboBox* ComboBoxGuiMo;
    LabeledEdit* LabeledEditBH;
    LabeledEdit* LabeledEditJIANC;

protected:
    void onQuery() override;
    void onBill() override;
    void onExcel() override;

private:
    void buildConditions();
    void addResultColumns();
    void loadLists();
    void clearConditions();
};

} // namespace qxd
