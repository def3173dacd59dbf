#pragma once
#include "client/templates/pattern_qry.h"

class QButtonGroup;
class QComboBox;
class QPushButton;

namespace qxd {

class LabeledEdit;

// "客户联系查询": the contact records of all customers, newest first, with the
// detail a record links to (the feedback row of a "服务反馈" record, the quote
// of a "客户报价" record) below the list. "单据" or a double-click opens the
// register of the record's customer on it.
class TfrmCustomerRelationQry : public TfrmPattern_qry {
    Q_OBJECT
public:
    explicit TfrmCustomerRelationQry(QWidget* parent = nullptr);

    // The statement "查询" runs for the conditions on the form.
    QString queryStatement() const;

    QComboBox* ComboBox1; // how many records: "1" … "100", "全部"
    LabeledEdit* LabeledEditJIANC;
    QPushButton* BitBtn1;
    LabeledEdit* LabeledEdit1; // our representative
    QPushButton* BitBtn2;
    LabeledEdit* LabeledEdit2; // the customer's representative
    QGroupBox* RadioGroup1; // items RadioGroup1_0 "全部" … RadioGroup1_5 "其他"
    QButtonGroup* RadioGroup1Items;

    QWidget* Panel2; // the detail, shown for a feedback or a quote record
    DataGrid* DBGridEhFanKui;
    DataGrid* DBGridEhBaoJia;
    ClientDataSet* ClientDataSet1;

protected:
    void onQuery() override;
    void onBill() override;
    void onExcel() override;

private:
    void buildConditions();
    void buildResult();
    void clearConditions();
    void showDetail();
};

} // namespace qxd
