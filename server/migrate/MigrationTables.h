#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace qxd {

// The tables of a database as the one schema (schema/*.sql) declares them:
// what a migration copies and compares, column by column, in key order.
struct TableLayout {
    QString name;
    QStringList columns;
    QStringList key; // the primary key's columns
    QString autoNumber; // the INTEGER PRIMARY KEY column that numbers rows by itself, if any
    // Columns the database computes itself from the row's other columns: copied,
    // but made anew by the target, so not compared.
    QStringList derived;
};

enum class DatabaseKind {
    Account, // the base and every account set
    Log,
};

QList<TableLayout> tablesOf(DatabaseKind kind);

} // namespace qxd
