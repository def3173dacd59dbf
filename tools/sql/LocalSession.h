#pragma once
#include "tools/sql/SqlSession.h"

#include "server/engine/JetDatabase.h"

// Opens the databases of a data folder directly through the engine; with
// `mfg` every provider runs on the manufacturing host's data/mfg.db.
class LocalSession final : public SqlSession {
public:
    explicit LocalSession(const QString& programFolder, bool mfg = false);
    bool selectAccountSet(const QString& number) override;
    bool open(const QString& provider, const QString& sql, qxd::RowSet& rows) override;
    bool exec(const QString& provider, const QString& sql, qint64& affected) override;
    bool call(const QString& method, const QStringList& args, QCborValue& result) override;
    QString errorString() const override { return m_error; }

private:
    qxd::JetDatabase* database(const QString& provider);

    QString m_folder;
    bool m_mfg;
    QString m_error;
    qxd::JetDatabase m_accountSet;
    qxd::JetDatabase m_log;
    qxd::JetDatabase m_base;
};
