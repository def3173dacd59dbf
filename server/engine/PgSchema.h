#pragma once
#include "common/core/RowSet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

// The PostgreSQL side of the one schema in schema/*.sql: its DDL is generated
// from the SQLite scripts at run time, never kept as a second copy.
namespace qxd::pg {

struct SchemaColumn {
    QString name; // as declared
    FieldType type = FieldType::Unknown;
    bool noCase = false; // TEXT COLLATE NOCASE
    bool autoNumber = false; // INTEGER PRIMARY KEY
};

struct SchemaTable {
    QString name; // as declared
    QList<SchemaColumn> columns;
    QStringList primaryKey; // the key's columns, in the key's order
    const SchemaColumn* column(QStringView name) const;
};

// Tables and columns declared by CREATE TABLE and ALTER TABLE … ADD COLUMN.
class SchemaModel {
public:
    void addScript(QStringView sqliteScript);
    const SchemaTable* table(QStringView name) const;
    // The tables' names, in the order the scripts declare them.
    QStringList tableNames() const { return m_order; }
    // The kind of a column name in whichever table declares it (names of one
    // kind share a prefix here: D_ dates, F_ amounts …); Unknown when the
    // tables disagree or none has it.
    FieldType typeOfName(QStringView column) const;
    SchemaTable& tableForChange(QStringView name);

private:
    QHash<QString, SchemaTable> m_tables; // by lower-case name
    QStringList m_order;
    QHash<QString, FieldType> m_nameTypes;
};

// Every delivered script (account, base, log, mfg and the upgrade scripts).
const SchemaModel& deliveredSchema();

// A schema script as written in schema/*.sql rewritten as PostgreSQL DDL, with
// the type guards of its tables. Empty with *error for what it cannot carry.
QString schemaScript(QStringView sqliteScript, QString* error);

// What every database needs before schemaScript's output runs: extensions,
// the Jet functions the translated statements call, the type guards' checks
// and the pinyin key. Idempotent.
QString supportScript();

// The statement that creates a database for schemaScript: UTF-8 with the "C"
// collation and character classes, so that lower() and ILIKE fold ASCII
// letters only, as SQLite's NOCASE and LIKE do. `name` is quoted here.
QString createDatabaseStatement(const QString& name, const QString& templateName = QString());

// The rows of table qxd_pinyin that qxd_pinyin_key reads: each Han character
// with its pinyin syllable (lower case, no tone) as ICU reads it alone, and
// each other letter that ICU folds to ASCII (Ä, Ｂ) with its ASCII letters.
struct PinyinRow {
    QString character;
    QString latin;
    bool han = false;
};
QList<PinyinRow> pinyinTable();
// pinyinTable() as INSERT statements of up to `perStatement` rows each.
QStringList pinyinTableInserts(int perStatement = 1000);

} // namespace qxd::pg
