#pragma once
// "<客户简称>的历史售价信息": the sale lines of one customer, to look up the
// prices charged before, by date, service, sale number and salesperson.
#include "client/templates/pattern_qry.h"

class QComboBox;
class QPushButton;

namespace qxd {

class LabeledEdit;

class TFrmCustomerProductSaleHistory : public TfrmPattern_qry {
    Q_OBJECT
public:
    TFrmCustomerProductSaleHistory(QWidget* parent, const QString& customerKey, const QString& caption);

    LabeledEdit* LabeledEditCPMC;
    QPushButton* BitBtn1;
    LabeledEdit* LabeledEditXSDH;
    LabeledEdit* LabeledEditYWY;
    QPushButton* BitBtn2;
    QComboBox* ComboBox1;

    void onQuery() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_customerKey;
};

} // namespace qxd
