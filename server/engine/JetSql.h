#pragma once
#include <QList>
#include <QString>
#include <QStringView>

// Rewrites the Jet SQL text that clients send into SQLite SQL with the same
// meaning. A small tokenizer that knows quoted literals does the work, so a
// value inside quotes is never rewritten.
namespace qxd::jet {

struct Token {
    enum Kind { Space, Word, Number, String, QuotedName, Symbol, Comment };
    Kind kind;
    QString text;
};

QList<Token> tokenize(QStringView sql);

// Returns the SQLite text, or an empty text with *error set when the statement
// uses something that cannot be carried (an unterminated literal, TOP … PERCENT).
QString translate(QStringView jetSql, QString* error);

} // namespace qxd::jet
