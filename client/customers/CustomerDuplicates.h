#pragma once
// The warning before a new customer is stored: customers that already carry
// the same full name, short name, telephone or fax number.
#include "common/core/RowSet.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace qxd {

class ClientDataSet;
class DataGrid;

// What a new customer is compared by.
struct CustomerIdentity {
    QString fullName;
    QString shortName;
    QString telephone;
    QString fax;
};

// A telephone or fax number reduced to what identifies it: spaces and dashes
// removed, so "0571-8888 1234" and "057188881234" are the same number.
QString phoneDigits(const QString& number);

// The query for customers that share a name or a number with `customer`
// (any kind; at most `limit` rows, key order). Numbers shorter than five
// digits are not compared: too many customers would share them.
QString duplicateCustomersQuery(const CustomerIdentity& customer, int limit = 50);

// Reads those customers through `dataSet`. Throws DataError.
RowSet findDuplicateCustomers(ClientDataSet& dataSet, const CustomerIdentity& customer);

// Lists the customers found and asks whether to store the new one anyway:
// "仍然保存" accepts, "取消" rejects.
class TfrmCustomerDuplicates : public QDialog {
    Q_OBJECT
public:
    TfrmCustomerDuplicates(QWidget* parent, const RowSet& matches);

    QLabel* LabelHint;
    DataGrid* DBGridDuplicates;
    QPushButton* ButtonSaveAnyway;
    QPushButton* ButtonCancel;

private:
    ClientDataSet* m_matches;
};

// Asks when `matches` is not empty; true when the new customer may be stored.
bool confirmDespiteDuplicates(QWidget* parent, const RowSet& matches);

} // namespace qxd
