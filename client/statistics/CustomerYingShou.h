#pragma once
#include "client/templates/pattern_qry.h"

#include <QDate>

namespace qxd {

class LabeledEdit;

// "应收账款": what each customer still owes. Per customer the total owed, the
// number of unpaid sales, the oldest unpaid sale's date and its age in days and
// in buckets (0-30, 31-60, 61-90, over 90 days) counted to the server's date;
// a footer total. A sale owing nothing to the cent is not unpaid. "单据" or a
// double-click opens the customer's register; "导到Excel" (the template's) exports the list.
class TFrmCustomerYingShou : public TfrmPattern_qry {
    Q_OBJECT
public:
    explicit TFrmCustomerYingShou(QWidget* parent = nullptr);

    // The statement "查询" runs for the conditions on the form, ages counted to `today`.
    QString queryStatement(const QDate& today) const;

    LabeledEdit* LabeledEditKHMC;

protected:
    void onQuery() override;
    void onBill() override;

private:
    void addResultColumns();
    void showTotal();
};

} // namespace qxd
