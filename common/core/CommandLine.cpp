/*
 * Helpers that main() functions share to read their arguments and to answer help, version and
 * usage errors with the shared exit codes.
 */
#include "common/core/CommandLine.h"

#include <QTextStream>

namespace qxd {

QString programVersion()
{
    return QStringLiteral(QXD_VERSION);
}

std::optional<int> answerHelpOrVersion(const QStringList& arguments, const char* program, const char* usage)
{
    // The first --help, -h or --version wins, wherever it stands; no other argument is checked
    // here.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            QTextStream(stdout) << usage;
            return ExitOk;
        }
        if (argument == QLatin1String("--version")) {
            QTextStream(stdout) << program << ' ' << programVersion() << '\n';
            return ExitOk;
        }
    }
    return std::nullopt;
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

bool takeOption(QStringList& arguments, const QString& name, QString* value)
{
    const qsizetype at = arguments.indexOf(name);
    // With the option absent the result is true and *value is left untouched, so the caller's
    // default stays.
    if (at < 0)
        return true;
    if (at + 1 >= arguments.size())
        return false;
    *value = arguments.takeAt(at + 1);
    // The value was taken first, so `at` still points at the name.
    arguments.removeAt(at);
    return true;
}

int usageError(const char* program, const QString& problem, const char* usage)
{
    QTextStream err(stderr);
    // An empty problem prints only the usage.
    if (!problem.isEmpty())
        err << program << ": " << problem << '\n';
    err << usage;
    return ExitUsage;
}

std::optional<int> refuseArguments(int argc, char* argv[], const char* program, const char* usage)
{
    if (argc <= 1)
        return std::nullopt;
    // Only the first leftover argument is named in the message.
    return usageError(program, QStringLiteral("unknown argument ") + QString::fromLocal8Bit(argv[1]), usage);
}

} // namespace qxd
