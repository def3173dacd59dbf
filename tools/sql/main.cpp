// qxd-sql: runs SQL on a provider and prints the rows, like psql.
//   qxd-sql --data DIR [--zt N] [--provider NAME] ACTION...
// Actions run in order: --open SQL, --exec SQL.
#include "LocalSession.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

namespace {

const char* kUsage =
    "usage: qxd-sql --data DIR [--zt N] [--provider NAME] ACTION...\n"
    "  --data DIR        open the databases of DIR/data directly\n"
    "  --zt N            select account set N first (default 0, the base database)\n"
    "  --provider NAME   DataSetProvider1 (default), DataSetProviderLogFile or DataSetProviderBase\n"
    "actions, run in order on one connection:\n"
    "  --open SQL        print the rows, tab-separated, a header first, NULL as \\N\n"
    "  --exec SQL        print the number of rows affected\n";

QString cellText(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("\\N");
    QString text = qxd::valueText(v);
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\t', QStringLiteral("\\t")).replace(u'\n', QStringLiteral("\\n"));
    return text;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);

    QString dataDir, zt = QStringLiteral("0"), provider = QStringLiteral("DataSetProvider1");
    QList<QPair<QString, QString>> actions;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << kUsage;
            return 0;
        }
        if (!hasValue) {
            err << "qxd-sql: " << a << " needs a value\n" << kUsage;
            return 2;
        }
        if (a == QLatin1String("--data"))
            dataDir = args[++i];
        else if (a == QLatin1String("--zt"))
            zt = args[++i];
        else if (a == QLatin1String("--provider"))
            provider = args[++i];
        else if (a == QLatin1String("--open") || a == QLatin1String("--exec"))
            actions.append({a, args[++i]});
        else {
            err << "qxd-sql: unknown option " << a << "\n" << kUsage;
            return 2;
        }
    }
    if (dataDir.isEmpty() || actions.isEmpty()) {
        err << kUsage;
        return 2;
    }

    std::unique_ptr<SqlSession> session = std::make_unique<LocalSession>(dataDir);
    if (!session->selectAccountSet(zt)) {
        err << session->errorString() << "\n";
        return 1;
    }
    for (const auto& [action, sql] : actions) {
        if (action == QLatin1String("--open")) {
            qxd::RowSet rows;
            if (!session->open(provider, sql, rows)) {
                err << session->errorString() << "\n";
                return 1;
            }
            QStringList header;
            for (const qxd::Column& c : rows.columns)
                header << c.name;
            out << header.join(u'\t') << "\n";
            for (const qxd::Row& row : rows.rows) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << cellText(v);
                out << cells.join(u'\t') << "\n";
            }
        } else {
            qint64 affected = 0;
            if (!session->exec(provider, sql, affected)) {
                err << session->errorString() << "\n";
                return 1;
            }
            out << affected << "\n";
        }
        out.flush();
    }
    return 0;
}
