#pragma once
#include <QList>
#include <QString>

// A statement the queries and statistics send, with the name the figures use.
struct HistoryStatement {
    QString name;
    QString sql;
};

// The statements of the query and statistics forms, as the forms build them
// for their default conditions.
QList<HistoryStatement> historyStatements();
