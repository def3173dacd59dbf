#pragma once
// "服务项登记": the service items of the CRM, the item register's reduced
// configuration on the account-set database through the application server.
#include "plugins/common/ItemRegister.h"

namespace qxd::svcset {

class TfrmTech_Product : public ItemRegister {
    Q_OBJECT
public:
    explicit TfrmTech_Product(QWidget* parent = nullptr);

    QString enteringCode() const override; // the user name, as sales forms show it
    QString enteringName() const override;

    // Sales rows that name a service by its code: a service they use keeps its
    // code and cannot be deleted.
    static QStringList usesOf(const QString& code);

protected:
    void checkInUse(RecordOperation operation, const QString& storedCode, const QString& newCode) override;
};

// The form the export creates; null when none is open.
extern TfrmTech_Product* frmTech_Product;

} // namespace qxd::svcset
