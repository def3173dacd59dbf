#pragma once
#include <QStringList>

#include <optional>

namespace qxd {

// Exit codes every program shares, so that scripts can tell a wrong command
// line from work that failed.
enum ExitCode : int {
    ExitOk = 0,
    ExitFailure = 1, // the work failed; the message says why
    ExitUsage = 2, // the command line was wrong; nothing was done
};

// The version of the system, as the build names it ("1.0").
QString programVersion();

// Answers --help / -h (the usage on stdout) and --version ("NAME VERSION")
// when `arguments` (without the program) hold one. Returns the exit code to end
// with, or nothing when neither was asked for.
std::optional<int> answerHelpOrVersion(const QStringList& arguments, const char* program, const char* usage);
// The arguments of main() as texts, without the program.
QStringList argumentsOf(int argc, char* argv[]);
// Takes "NAME VALUE" out of `arguments` into *value; false when NAME is the
// last argument (its value is missing). Arguments without NAME stay as they are.
bool takeOption(QStringList& arguments, const QString& name, QString* value);
// Prints "PROGRAM: problem" and the usage on stderr; returns ExitUsage.
int usageError(const char* program, const QString& problem, const char* usage);
// For a program that takes no arguments, once Qt has taken its own options
// (-platform, -style, ...) out of argv: refuses what is left with usageError().
std::optional<int> refuseArguments(int argc, char* argv[], const char* program, const char* usage);

} // namespace qxd
