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

// Helpers over a token list, shared by the SQLite and PostgreSQL rewriting.
bool wordIs(const Token& t, QLatin1String word);
bool symbolIs(const Token& t, QChar c);
// Index of the next token that is not white space or a comment, or size().
qsizetype nextSignificant(const QList<Token>& tokens, qsizetype from);
// Index of the ')' that closes the '(' at open, or -1.
qsizetype matchingParen(const QList<Token>& tokens, qsizetype open);
// False with *error when a literal or quoted name is not closed.
bool quotesClosed(const QList<Token>& tokens, QString* error);
// TOP n of every select, at any level, becomes LIMIT n at the end of its
// select; DISTINCTROW becomes DISTINCT. False with *error for TOP without a
// count or TOP … PERCENT.
bool rewriteTop(QList<Token>& tokens, QString* error);

// Returns the SQLite text, or an empty text with *error set when the statement
// uses something that cannot be carried (an unterminated literal, TOP … PERCENT).
QString translate(QStringView jetSql, QString* error);

} // namespace qxd::jet
