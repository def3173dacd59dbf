#pragma once
#include "server/engine/JetDatabase.h"

#include <QHostAddress>
#include <QString>
#include <QTime>

namespace qxd {

// The listening port: key `port` of section `server` in ServerIP.ini of the
// program folder (names in any letter case), 211 when it is not there. A value
// that is not a port gives 211 and a *warning.
quint16 serverPortFromIni(const QString& programFolder, QString* warning = nullptr);
// The notification port: key `notifyport` of the same section, 7476 when it is
// not there; likewise with a *warning for a value that is not a port.
quint16 notifyPortFromIni(const QString& programFolder, QString* warning = nullptr);

// The address both ports listen on: key `listen` of section `server` (an IP
// address, e.g. 192.168.1.5 or 127.0.0.1), `fallback` (all interfaces) when it is
// not there. A value that is not an address gives the fallback and a *warning.
QHostAddress listenAddressFromIni(
    const QString& programFolder, const QHostAddress& fallback, QString* warning = nullptr);

// Document store: the largest document a client may store, in bytes: key
// `maxsizemb` of section `document` (whole megabytes), 512 MB when it is not
// there. A value that is not a positive whole number gives the default and a *warning.
constexpr qint64 kDefaultMaxDocumentMegabytes = 512;
qint64 maxDocumentBytesFromIni(const QString& programFolder, QString* warning = nullptr);

// What one client statement may cost, section `limits`: `maxrows` (rows of one
// result, 2,000,000), `maxresultmb` (about the memory of one result, 1024),
// `maxseconds` (running time of one statement, 300) and `maxvaluemb` (one text
// or blob value, 64). A value that cannot be used gives its default and a *warning.
JetDatabase::Limits statementLimitsFromIni(const QString& programFolder, QString* warning = nullptr);

// Connections, section `limits`: `maxconnections` (200 at once) and
// `maxperaddress` (64 from one computer), on both ports; `loginseconds` (900:
// a connection that has not logged in by then is closed);
// `transactionidleseconds` (300: a transaction left open that long without a
// request is rolled back and its connection closed); `maxqueuemb` (64: a
// client that lets more answers than that pile up unread is dropped).
struct ConnectionLimits {
    qint64 total = 200;
    qint64 perAddress = 64;
    qint64 loginSeconds = 900;
    qint64 transactionIdleSeconds = 300;
    qint64 queueMegabytes = 64;
};
ConnectionLimits connectionLimitsFromIni(const QString& programFolder, QString* warning = nullptr);

// Opens and closes the base database once, as the server's start check.
bool checkBaseDatabase(const QString& programFolder, QString* error);

// ---- daily backup ----
// Section `backup`: `folder` (absolute, or relative to the program folder;
// without it there is no daily backup), `keep` (how many dated backups stay,
// 7 by default) and `time` (HH:mm, 02:00 by default). A value that cannot be
// used gives the default and a *warning.
struct BackupSchedule {
    QString folder; // absolute; empty: no daily backup
    int keep = 7;
    QTime time = QTime(2, 0);
};
BackupSchedule backupScheduleFromIni(const QString& programFolder, QString* warning = nullptr);

} // namespace qxd
