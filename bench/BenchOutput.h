#pragma once
// What the benchmark programs print: figures on standard output, a failure on
// standard error (then the program ends).
#include <QCoreApplication>
#include <QTextStream>

#include <cstdlib>

inline QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

[[noreturn]] inline void die(const QString& message)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << message << Qt::endl;
    std::exit(1);
}
