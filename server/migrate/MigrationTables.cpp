#include "server/migrate/MigrationTables.h"

#include "server/engine/DataFolder.h"
#include "server/engine/PgSchema.h"

namespace qxd {

namespace {

// The customers' search key and search text, kept by the triggers of
// customer_keys.sql from the names. Each backend reads
// the pinyin of a name its own way (ICU by the whole word on SQLite, character
// by character on PostgreSQL), so the target's key may differ from the source's.
const QList<std::pair<QLatin1String, QLatin1String>> kDerivedColumns = {
    { QLatin1String("T_KH_INFO"), QLatin1String("N_PY_KEY") },
    { QLatin1String("T_KH_INFO"), QLatin1String("N_SEARCH") },
};

QList<TableLayout> layouts(const QStringList& scripts)
{
    pg::SchemaModel model;
    for (const QString& script : scripts)
        model.addScript(script);
    QList<TableLayout> tables;
    for (const QString& name : model.tableNames()) {
        const pg::SchemaTable* table = model.table(name);
        TableLayout layout { table->name, {}, table->primaryKey, {} };
        for (const pg::SchemaColumn& column : table->columns) {
            layout.columns << column.name;
            if (column.autoNumber)
                layout.autoNumber = column.name;
            for (const auto& [derivedTable, derivedColumn] : kDerivedColumns)
                if (table->name.compare(derivedTable, Qt::CaseInsensitive) == 0
                    && column.name.compare(derivedColumn, Qt::CaseInsensitive) == 0)
                    layout.derived << column.name;
        }
        tables.append(layout);
    }
    return tables;
}

} // namespace

QList<TableLayout> tablesOf(DatabaseKind kind)
{
    if (kind == DatabaseKind::Log)
        return layouts(logDatabaseScripts());
    // The columns later versions added come with the scripts that add them.
    QStringList scripts = accountDatabaseScripts();
    for (const SchemaUpgrade& upgrade : schemaUpgrades())
        scripts << schemaScript(QLatin1String(upgrade.script));
    return layouts(scripts);
}

} // namespace qxd
