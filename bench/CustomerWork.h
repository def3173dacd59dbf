#pragma once
// What qxd-bench does with customers on our server: the rows it writes and the
// saves the registers make. The comparison with PostgreSQL writes the same values.
#include <QString>
#include <QStringList>

namespace qxd {
class RemoteConnection;
}

inline const QString kComm = QStringLiteral("DataSetProvider1");
inline const QString kLog = QStringLiteral("DataSetProviderLogFile");

// The 45 columns of T_KH_INFO that a register card writes, in table order
// (the database adds N_PY_KEY and N_SEARCH after them).
const QStringList& customerColumns();

// The values of customer `n` with key `id`, one per customerColumns() entry:
// every column filled, as a register card writes them.
QStringList customerValues(const QString& id, int n);

// "insert into T_KH_INFO values(...)" of customerValues(), N_PY_KEY and N_SEARCH left to the triggers.
QString customerInsert(const QString& id, int n);

// The key of the n-th (from 1) filled customer: BENCH000001, ...
QString benchCustomerId(int n);

// Fills account set 1 of the installation in `folder` with `count` customers, in-process.
void fillCustomers(const QString& folder, int count);

// Connects and logs in as admin on account set 1; ends the program on failure.
void connectOrDie(qxd::RemoteConnection& client, quint16 port);

// One register save: number, transaction, customer row, log row, commit.
bool saveCustomer(qxd::RemoteConnection& client, int n, QString* error);
