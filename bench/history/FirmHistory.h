#pragma once
#include <QString>

namespace qxd {
class JetDatabase;
}

// A firm with a real history in one account set: customers of both kinds over
// the last three years (some lost), staff, service items in categories, sales
// with their lines and contact records, all dated relative to today so that
// the statistics' periods counted back from today find rows in every period.
struct FirmHistory {
    int customers = 100000;
    int sales = 300000;
    int lines = 1000000;
    int contacts = 300000;

    // Fills the account database in one transaction; false with the engine's
    // message in *error.
    bool fill(qxd::JetDatabase& db, QString* error) const;
};
