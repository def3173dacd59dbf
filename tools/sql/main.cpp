// qxd-sql: runs SQL on a provider and prints the rows, like psql.
//   qxd-sql (--data DIR [--mfg] | --host HOST [--port P] [--user U [--password PW]]) [--zt N] ACTION...
// Actions run in order: --open SQL, --exec SQL, --call METHOD ARG...
#include "common/core/CommandLine.h"
#include "tools/sql/LocalSession.h"
#include "tools/sql/RemoteSession.h"

#include <QCborArray>

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

#include <termios.h>
#include <unistd.h>

namespace {

// Printed for --help and with most command line errors.
const char* kUsage
    = "usage: qxd-sql (--data DIR [--mfg] | --host HOST [--port P] [--user NAME [--password PW]])\n"
      "               [--zt N] [--provider NAME] ACTION...\n"
      "  --data DIR        open the databases of DIR/data directly\n"
      "  --mfg             with --data: the manufacturing host's DIR/data/mfg.db instead\n"
      "  --host HOST       talk to the server on HOST (port 211 unless --port)\n"
      "  --zt N            select account set N first (default 0, the base database;\n"
      "                    through a server: the account set logged in to, default 1)\n"
      "  --user NAME       through a server: log in as NAME; without it only the\n"
      "                    methods allowed before a login (ListZT, Login, ...) work\n"
      "  --password PW     the password for --user; asked on the terminal when missing\n"
      "  --provider NAME   DataSetProvider1 (default), DataSetProviderLogFile or DataSetProviderBase\n"
      "actions, run in order on one connection:\n"
      "  --open SQL        print the rows, tab-separated, a header first, NULL as \\N\n"
      "  --exec SQL        print the number of rows affected\n"
      "  --call METHOD ARG...  call a method of the server object (arguments up to the\n"
      "                    next option) and print its result\n"
      "  --help, --version show this text, the version\n"
      "Exit codes: 0 done, 1 failed, 2 wrong command line.\n";

// Formats one --open cell so each row stays on one line. An invalid QVariant, meaning NULL,
// becomes \N. In other values, backslashes are doubled first and then tabs and newlines are
// escaped. The order matters: a, backslash, tab, b becomes a\\\tb, while escaping the tab first
// would give a\\\\tb, which reads back as two backslashes and a letter t.
QString cellText(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("\\N");
    QString text = qxd::valueText(v);
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\n', QStringLiteral("\\n"));
    return text;
}

// Formats a --call result. Booleans print as true or false, byte arrays only by their size, and
// arrays one item per line, with nested arrays recursing into further lines. Null and undefined
// print as an empty string, and anything else goes through valueText.
QString resultText(const QCborValue& v)
{
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isByteArray())
        return QStringLiteral("(%1 bytes)").arg(v.toByteArray().size());
    if (v.isArray()) {
        QStringList items;
        for (const QCborValue& item : v.toArray())
            items << resultText(item);
        return items.join(u'\n');
    }
    if (v.isNull() || v.isUndefined())
        return {};
    return qxd::valueText(v.toVariant());
}

// Reads a password from the terminal without showing it.
QString askPassword(QTextStream& err)
{
    // Flushed so the prompt appears before the read blocks.
    err << "Password: ";
    err.flush();
    termios saved {};
    // Echo is turned off only when stdin is a terminal whose settings could be read. Piped input
    // is read as it comes, and no newline is added after it.
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (terminal) {
        // The saved settings are restored after the read, and a newline is written because the
        // Enter key was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << "\n";
    }
    return password;
}

// kind is the option name as typed, text is the SQL or method name, and args is filled only for
// --call.
struct Action {
    QString kind;
    QString text;
    QStringList args;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);

    QString dataDir, host, port = QStringLiteral("211"), zt, provider = QStringLiteral("DataSetProvider1");
    QList<Action> actions;
    QString user, password;
    bool passwordGiven = false;
    bool mfg = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Checked before the option name, so any option given last, other than help, version and
        // --mfg, is reported as needing a value, even an unknown one.
        const bool hasValue = i + 1 < args.size();
        // Help and version are answered at once, without checking the rest of the command line.
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("--version"))
            return *qxd::answerHelpOrVersion({ a }, "qxd-sql", kUsage);
        if (a == QLatin1String("--mfg")) {
            mfg = true;
            continue;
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
        else if (a == QLatin1String("--host"))
            host = args[++i];
        else if (a == QLatin1String("--user"))
            user = args[++i];
        else if (a == QLatin1String("--password")) {
            password = args[++i];
            passwordGiven = true;
        } else if (a == QLatin1String("--port"))
            port = args[++i];
        else if (a == QLatin1String("--open") || a == QLatin1String("--exec"))
            actions.append({ a, args[++i], {} });
        else if (a == QLatin1String("--call")) {
            Action call { a, args[++i], {} };
            // Arguments run up to the next word starting with "--", so such a word cannot be
            // passed as an argument, while one starting with a single '-' can.
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                call.args << args[++i];
            actions.append(call);
        } else {
            err << "qxd-sql: unknown option " << a << "\n" << kUsage;
            return 2;
        }
    }
    // Exactly one of --data and --host must be given: giving both or neither makes the two
    // isEmpty() results equal. At least one action is required, and --mfg only works with --data.
    if (dataDir.isEmpty() == host.isEmpty() || actions.isEmpty() || (mfg && dataDir.isEmpty())) {
        err << kUsage;
        return 2;
    }
    bool portOk = false;
    // Checked even with --data, where the port is never used. 0 and anything above 65535, such as
    // 70000, are refused.
    const uint portNumber = port.toUInt(&portOk);
    if (!portOk || portNumber == 0 || portNumber > 65535) {
        err << "qxd-sql: invalid port " << port << "\n";
        return 2;
    }

    std::unique_ptr<SqlSession> session;
    if (!host.isEmpty()) {
        auto remote = std::make_unique<RemoteSession>();
        if (!remote->connectTo(host, quint16(portNumber))) {
            err << remote->errorString() << "\n";
            return 1;
        }
        if (!user.isEmpty()) {
            if (!passwordGiven)
                password = askPassword(err);
            // A login needs an account set, so it defaults to 1 here; zt is cleared afterwards so
            // selectAccountSet is not called again. Without --user, a given --zt goes to
            // selectAccountSet below with no login.
            if (zt.isEmpty())
                zt = QStringLiteral("1");
            if (!remote->logIn(zt, user, password)) {
                err << remote->errorString() << "\n";
                return 1;
            }
            zt.clear(); // the login is on it already
        }
        session = std::move(remote);
    } else {
        session = std::make_unique<LocalSession>(dataDir, mfg);
        // Locally the default is account set 0; with --mfg none is selected unless --zt is given.
        if (zt.isEmpty() && !mfg)
            zt = QStringLiteral("0");
    }
    if (!zt.isEmpty() && !session->selectAccountSet(zt)) {
        err << session->errorString() << "\n";
        return 1;
    }
    // Actions run in command-line order on the one session. The first failure ends the program
    // with exit code 1, after the output of earlier actions.
    for (const Action& a : actions) {
        const QString& action = a.kind;
        const QString& sql = a.text;
        if (action == QLatin1String("--call")) {
            QCborValue result;
            if (!session->call(a.text, a.args, result)) {
                err << session->errorString() << "\n";
                return 1;
            }
            out << resultText(result) << "\n";
        } else if (action == QLatin1String("--open")) {
            qxd::RowSet rows;
            if (!session->open(provider, sql, rows)) {
                err << session->errorString() << "\n";
                return 1;
            }
            // The header is printed even when no rows come back.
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
        // Flushed after each action so its output is written before a later action's error on
        // stderr.
        out.flush();
    }
    return 0;
}
