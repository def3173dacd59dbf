#include "server/engine/PgDialect.h"

#include "server/engine/PgSchema.h"

#include "common/core/DateText.h"
#include "common/core/SqlQuote.h"

#include <QSet>

#include <cmath>

namespace qxd::pg {

using jet::matchingParen;
using jet::nextSignificant;
using jet::symbolIs;
using jet::Token;
using jet::wordIs;

namespace {

bool isKeyword(const Token& t, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (wordIs(t, QLatin1String(w)))
            return true;
    return false;
}

bool isSignificant(const Token& t)
{
    return t.kind != Token::Space && t.kind != Token::Comment;
}

qsizetype previousSignificant(const QList<Token>& tokens, qsizetype before)
{
    for (qsizetype i = before - 1; i >= 0; --i)
        if (isSignificant(tokens[i]))
            return i;
    return -1;
}

// A name as PostgreSQL folds it: the tables are created with unquoted names.
QString foldedName(const Token& t)
{
    QString name = t.text;
    if (t.kind == Token::QuotedName) {
        name = name.mid(1, name.size() - 2);
        if (t.text.startsWith(u'"'))
            name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        else if (t.text.startsWith(u'`'))
            name.replace(QStringLiteral("``"), QStringLiteral("`"));
    }
    for (QChar& c : name)
        if (c.unicode() < 128)
            c = c.toLower();
    return name;
}

bool isName(const Token& t)
{
    return t.kind == Token::Word || t.kind == Token::QuotedName;
}

QString literalText(const Token& t)
{
    return t.text.mid(1, t.text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

// A literal value: a quoted text, or a number with an optional sign. Its tokens
// are [first, last].
struct Literal {
    qsizetype first = -1;
    qsizetype last = -1;
    bool isText = false;
    QString value; // the text, or the number as written (with its sign)
    bool isValid() const { return first >= 0; }
};

// The literal that makes up tokens[from, to) on its own, if it does.
Literal literalBetween(const QList<Token>& tokens, qsizetype from, qsizetype to)
{
    Literal lit;
    qsizetype i = nextSignificant(tokens, from);
    if (i >= to)
        return {};
    QString sign;
    const qsizetype first = i;
    if (symbolIs(tokens[i], u'-') || symbolIs(tokens[i], u'+')) {
        sign = tokens[i].text == QLatin1String("-") ? QStringLiteral("-") : QString();
        i = nextSignificant(tokens, i + 1);
        if (i >= to || tokens[i].kind != Token::Number)
            return {};
    }
    if (i >= to || (tokens[i].kind != Token::String && tokens[i].kind != Token::Number))
        return {};
    if (nextSignificant(tokens, i + 1) < to)
        return {};
    lit.first = first;
    lit.last = i;
    lit.isText = tokens[i].kind == Token::String;
    lit.value = lit.isText ? literalText(tokens[i]) : sign + tokens[i].text;
    return lit;
}

// Replaces the literal's tokens with one token of `text`.
void replaceLiteral(QList<Token>& tokens, const Literal& lit, const QString& text)
{
    tokens[lit.first] = { Token::Word, text };
    for (qsizetype j = lit.first + 1; j <= lit.last; ++j)
        tokens[j] = { Token::Space, QString() };
}

QString refusal(const QString& column, const QString& value, const QString& what)
{
    return QStringLiteral("数据类型不匹配：字段 %1 的值 '%2' 不是有效的%3").arg(column, value, what);
}

// What a column of this kind stores for a literal written into it, as SQLite's
// column affinity and type guard make it: false with *error for a value that
// is not of the column's type.
bool storedLiteral(const SchemaColumn& column, const Literal& lit, QString* text, QString* error)
{
    const QString trimmed = lit.value.trimmed();
    const bool blank = lit.isText && trimmed.isEmpty();
    switch (column.type) {
    case FieldType::Date: {
        if (blank) {
            *text = QStringLiteral("NULL");
            return true;
        }
        const DateValue d = parseDateText(lit.value);
        if (!lit.isText || !d.isValid()) {
            *error = refusal(column.name, lit.value, QStringLiteral("日期"));
            return false;
        }
        *text = sqlQuote(formatDateText(d));
        return true;
    }
    case FieldType::Boolean: {
        bool isNumber = false;
        const double number = trimmed.toDouble(&isNumber);
        if (isNumber && std::isfinite(number)) {
            *text = number != 0.0 ? QStringLiteral("1") : QStringLiteral("0");
            return true;
        }
        const QString word = trimmed.toLower();
        if (blank || word == QLatin1String("false") || word == QLatin1String("no")
            || word == QLatin1String("off")) {
            *text = QStringLiteral("0");
            return true;
        }
        if (word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("on")) {
            *text = QStringLiteral("1");
            return true;
        }
        *error = refusal(column.name, lit.value, QStringLiteral("是/否值"));
        return false;
    }
    case FieldType::Integer:
    case FieldType::Number: {
        if (blank) {
            *text = QStringLiteral("NULL");
            return true;
        }
        bool isNumber = false;
        const double number = trimmed.toDouble(&isNumber);
        if (!isNumber || !std::isfinite(number)) {
            *error = refusal(column.name, lit.value, QStringLiteral("数字"));
            return false;
        }
        if (column.type == FieldType::Number || column.autoNumber) {
            *text = sqlQuote(trimmed);
            return true;
        }
        // A whole-number column rounds a fraction half to even, as Jet does.
        bool isWhole = false;
        const qint64 whole = trimmed.toLongLong(&isWhole);
        if (isWhole) {
            *text = QString::number(whole);
            return true;
        }
        const double rounded = std::nearbyint(number);
        if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
            *error = refusal(column.name, lit.value, QStringLiteral("整数"));
            return false;
        }
        *text = QString::number(qint64(rounded));
        return true;
    }
    case FieldType::Text:
    case FieldType::Memo:
        // A number written into a text column is stored as its text.
        if (!lit.isText)
            *text = sqlQuote(lit.value);
        return true;
    case FieldType::Unknown:
        return true;
    }
    return true;
}

bool storeInto(QList<Token>& tokens, const SchemaTable* table, const Token& columnName, qsizetype from,
    qsizetype to, QString* error)
{
    if (!table)
        return true;
    const SchemaColumn* column = table->column(foldedName(columnName));
    const Literal lit = literalBetween(tokens, from, to);
    if (!column || !lit.isValid())
        return true;
    QString text;
    if (!storedLiteral(*column, lit, &text, error))
        return false;
    if (!text.isEmpty())
        replaceLiteral(tokens, lit, text);
    return true;
}

// Positions of the commas at the top level of [from, to).
QList<qsizetype> topLevelCommas(const QList<Token>& tokens, qsizetype from, qsizetype to)
{
    QList<qsizetype> commas;
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (symbolIs(tokens[i], u'('))
            ++depth;
        else if (symbolIs(tokens[i], u')'))
            --depth;
        else if (depth == 0 && symbolIs(tokens[i], u','))
            commas.append(i);
    }
    return commas;
}

// The literals an INSERT … VALUES or an UPDATE … SET writes go through the
// column's type guard here, so that a bad value is refused with the message
// SQLite's guard gives and a blank number or date is stored as NULL.
bool checkWrittenValues(QList<Token>& tokens, QString* error)
{
    const SchemaModel& schema = deliveredSchema();
    const qsizetype first = nextSignificant(tokens, 0);
    if (first >= tokens.size())
        return true;
    if (wordIs(tokens[first], QLatin1String("insert"))) {
        const qsizetype into = nextSignificant(tokens, first + 1);
        if (into >= tokens.size() || !wordIs(tokens[into], QLatin1String("into")))
            return true;
        const qsizetype nameAt = nextSignificant(tokens, into + 1);
        if (nameAt >= tokens.size() || !isName(tokens[nameAt]))
            return true;
        const SchemaTable* table = schema.table(foldedName(tokens[nameAt]));
        if (!table)
            return true;
        QList<Token> columns;
        qsizetype at = nextSignificant(tokens, nameAt + 1);
        if (at < tokens.size() && symbolIs(tokens[at], u'(')) {
            const qsizetype close = matchingParen(tokens, at);
            if (close < 0)
                return true;
            for (qsizetype i = at + 1; i < close; ++i)
                if (isName(tokens[i]))
                    columns << tokens[i];
            at = nextSignificant(tokens, close + 1);
        } else {
            for (const SchemaColumn& c : table->columns)
                columns << Token { Token::Word, c.name };
        }
        if (at >= tokens.size() || !wordIs(tokens[at], QLatin1String("values")))
            return true;
        at = nextSignificant(tokens, at + 1);
        while (at < tokens.size() && symbolIs(tokens[at], u'(')) {
            const qsizetype close = matchingParen(tokens, at);
            if (close < 0)
                return true;
            QList<qsizetype> bounds = topLevelCommas(tokens, at + 1, close);
            bounds.prepend(at);
            bounds.append(close);
            for (qsizetype v = 0; v + 1 < bounds.size() && v < columns.size(); ++v)
                if (!storeInto(tokens, table, columns[v], bounds[v] + 1, bounds[v + 1], error))
                    return false;
            at = nextSignificant(tokens, close + 1);
            if (at < tokens.size() && symbolIs(tokens[at], u','))
                at = nextSignificant(tokens, at + 1);
        }
        return true;
    }
    if (wordIs(tokens[first], QLatin1String("update"))) {
        const qsizetype nameAt = nextSignificant(tokens, first + 1);
        if (nameAt >= tokens.size() || !isName(tokens[nameAt]))
            return true;
        const SchemaTable* table = schema.table(foldedName(tokens[nameAt]));
        qsizetype set = nextSignificant(tokens, nameAt + 1);
        if (!table || set >= tokens.size() || !wordIs(tokens[set], QLatin1String("set")))
            return true;
        qsizetype end = set + 1;
        for (int depth = 0; end < tokens.size(); ++end) {
            if (symbolIs(tokens[end], u'('))
                ++depth;
            else if (symbolIs(tokens[end], u')'))
                --depth;
            else if (depth == 0
                && (wordIs(tokens[end], QLatin1String("where")) || symbolIs(tokens[end], u';')))
                break;
        }
        QList<qsizetype> bounds = topLevelCommas(tokens, set + 1, end);
        bounds.prepend(set);
        bounds.append(end);
        for (qsizetype a = 0; a + 1 < bounds.size(); ++a) {
            const qsizetype nameToken = nextSignificant(tokens, bounds[a] + 1);
            const qsizetype equals = nextSignificant(tokens, nameToken + 1);
            if (equals >= bounds[a + 1] || !isName(tokens[nameToken]) || !symbolIs(tokens[equals], u'='))
                continue;
            if (!storeInto(tokens, table, tokens[nameToken], equals + 1, bounds[a + 1], error))
                return false;
        }
    }
    return true;
}

bool isComparison(const Token& t)
{
    static const QSet<QString> ops { QStringLiteral("="), QStringLiteral("=="), QStringLiteral("<>"),
        QStringLiteral("!="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
        QStringLiteral(">=") };
    return t.kind == Token::Symbol && ops.contains(t.text);
}

// The type of the column named by the significant token at `at` (a name,
// possibly after "alias."), else Unknown.
FieldType columnTypeAt(const QList<Token>& tokens, qsizetype at)
{
    if (at < 0 || at >= tokens.size() || !isName(tokens[at]))
        return FieldType::Unknown;
    return deliveredSchema().typeOfName(foldedName(tokens[at]));
}

// A literal compared with a column: a date text in another accepted form is
// compared in its stored form (the JETDATE collation does that on SQLite), and
// a number compared with a text column as its text (SQLite's text affinity).
void adjustLiteral(QList<Token>& tokens, FieldType type, const Literal& lit)
{
    if (!lit.isValid())
        return;
    if (type == FieldType::Date && lit.isText) {
        const DateValue d = parseDateText(lit.value);
        if (d.isValid() && formatDateText(d) != lit.value)
            replaceLiteral(tokens, lit, sqlQuote(formatDateText(d)));
    } else if ((type == FieldType::Text || type == FieldType::Memo) && !lit.isText) {
        replaceLiteral(tokens, lit, sqlQuote(lit.value));
    }
}

// The literal that starts at the significant token `at` and ends before a
// token that cannot continue it.
Literal literalAt(const QList<Token>& tokens, qsizetype at)
{
    if (at < 0 || at >= tokens.size())
        return {};
    qsizetype last = at;
    if (symbolIs(tokens[at], u'-') || symbolIs(tokens[at], u'+'))
        last = nextSignificant(tokens, at + 1);
    if (last >= tokens.size())
        return {};
    // "a = 1 + b": the literal is part of a larger expression.
    const qsizetype after = nextSignificant(tokens, last + 1);
    if (after < tokens.size() && tokens[after].kind == Token::Symbol
        && QStringLiteral("+-*/%|").contains(tokens[after].text.front()))
        return {};
    return literalBetween(tokens, at, last + 1);
}

void adjustComparisons(QList<Token>& tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (isComparison(t)) {
            const qsizetype left = previousSignificant(tokens, i);
            const qsizetype right = nextSignificant(tokens, i + 1);
            const FieldType leftType = columnTypeAt(tokens, left);
            if (leftType != FieldType::Unknown)
                adjustLiteral(tokens, leftType, literalAt(tokens, right));
            const FieldType rightType = columnTypeAt(tokens, right);
            if (rightType != FieldType::Unknown && left >= 0) {
                qsizetype start = left;
                const qsizetype beforeLeft = previousSignificant(tokens, left);
                if (beforeLeft >= 0
                    && (symbolIs(tokens[beforeLeft], u'-') || symbolIs(tokens[beforeLeft], u'+')))
                    start = beforeLeft;
                adjustLiteral(tokens, rightType, literalBetween(tokens, start, left + 1));
            }
        } else if (wordIs(t, QLatin1String("between"))) {
            const FieldType type = columnTypeAt(tokens, previousSignificant(tokens, i));
            if (type == FieldType::Unknown)
                continue;
            const qsizetype low = nextSignificant(tokens, i + 1);
            const Literal first = literalAt(tokens, low);
            if (!first.isValid())
                continue;
            const qsizetype andAt = nextSignificant(tokens, first.last + 1);
            adjustLiteral(tokens, type, first);
            if (andAt < tokens.size() && wordIs(tokens[andAt], QLatin1String("and")))
                adjustLiteral(tokens, type, literalAt(tokens, nextSignificant(tokens, andAt + 1)));
        } else if (wordIs(t, QLatin1String("in"))) {
            const FieldType type = columnTypeAt(tokens, previousSignificant(tokens, i));
            const qsizetype open = nextSignificant(tokens, i + 1);
            if (type == FieldType::Unknown || open >= tokens.size() || !symbolIs(tokens[open], u'('))
                continue;
            const qsizetype close = matchingParen(tokens, open);
            if (close < 0)
                continue;
            QList<qsizetype> bounds = topLevelCommas(tokens, open + 1, close);
            bounds.prepend(open);
            bounds.append(close);
            for (qsizetype v = 0; v + 1 < bounds.size(); ++v)
                adjustLiteral(tokens, type, literalBetween(tokens, bounds[v] + 1, bounds[v + 1]));
        }
    }
}

// PostgreSQL 15 wants a name for every subquery in FROM; SQLite does not.
void nameDerivedTables(QList<Token>& tokens)
{
    int made = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!symbolIs(tokens[i], u'('))
            continue;
        const qsizetype inner = nextSignificant(tokens, i + 1);
        if (inner >= tokens.size() || !wordIs(tokens[inner], QLatin1String("select")))
            continue;
        const qsizetype before = previousSignificant(tokens, i);
        bool inFrom = before >= 0 && isKeyword(tokens[before], { "from", "join" });
        if (before >= 0 && symbolIs(tokens[before], u',')) {
            // A comma of a FROM list: the clause keyword before it at this level is FROM.
            int depth = 0;
            for (qsizetype k = before - 1; k >= 0; --k) {
                if (symbolIs(tokens[k], u')'))
                    ++depth;
                else if (symbolIs(tokens[k], u'(')) {
                    if (depth-- == 0)
                        break;
                } else if (depth == 0
                    && isKeyword(tokens[k], { "from", "select", "where", "on", "set", "values" })) {
                    inFrom = wordIs(tokens[k], QLatin1String("from"));
                    break;
                }
            }
        }
        if (!inFrom)
            continue;
        const qsizetype close = matchingParen(tokens, i);
        if (close < 0)
            return;
        const qsizetype after = nextSignificant(tokens, close + 1);
        const bool named = after < tokens.size() && isName(tokens[after])
            && !isKeyword(tokens[after],
                { "where", "group", "order", "having", "limit", "offset", "on", "using", "join", "left",
                    "right", "inner", "outer", "cross", "full", "natural", "union", "except", "intersect",
                    "window" });
        if (!named)
            tokens.insert(close + 1, { Token::Word, QStringLiteral(" AS qxd_sub%1 ").arg(++made) });
    }
}

// Jet and SQLite functions that PostgreSQL has under the same name with
// another meaning, or as a keyword: called by their support-script names.
QString renamedFunction(const Token& t)
{
    static const QHash<QString, QString> names {
        { QStringLiteral("datediff"), QStringLiteral("jet_datediff") },
        { QStringLiteral("isnull"), QStringLiteral("jet_isnull") },
        { QStringLiteral("now"), QStringLiteral("jet_now") },
        { QStringLiteral("getdate"), QStringLiteral("jet_now") },
        { QStringLiteral("date"), QStringLiteral("jet_date") },
        { QStringLiteral("time"), QStringLiteral("jet_time") },
        { QStringLiteral("left"), QStringLiteral("jet_left") },
        { QStringLiteral("right"), QStringLiteral("jet_right") },
        { QStringLiteral("round"), QStringLiteral("jet_round") },
        { QStringLiteral("char"), QStringLiteral("jet_char") },
    };
    return names.value(t.text.toLower());
}

// SQLite's remainder: of the whole parts, with the dividend's sign, NULL for a
// divisor 0. The support script's operator, not PostgreSQL's own.
const QString kMod = QStringLiteral("OPERATOR(public.%)");

} // namespace

// A number column joined into a text (a || b, Jet's a & b) reads as SQLite
// writes a REAL, "3.0" and not "3": the column goes through jet_real_text.
void numbersJoinedAsSqliteWritesThem(QList<Token>& tokens)
{
    const auto isJoin = [](const Token& t) {
        return t.kind == Token::Symbol && (t.text == QLatin1String("||") || t.text == QLatin1String("&"));
    };
    // The tables the statement reads (after FROM and JOIN): a column name that
    // several tables declare with different types takes its type from them.
    QList<const SchemaTable*> tables;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (isKeyword(tokens[i], { "from", "join" }))
            if (const qsizetype at = nextSignificant(tokens, i + 1); at < tokens.size() && isName(tokens[at]))
                if (const SchemaTable* table = deliveredSchema().table(foldedName(tokens[at])))
                    tables.append(table);
    const auto typeOf = [&](const QString& column) {
        for (const SchemaTable* table : tables)
            if (const SchemaColumn* declared = table->column(column))
                return declared->type;
        return deliveredSchema().typeOfName(column);
    };
    // The column reference from `first` to `last` (a name, or qualifier . name).
    const auto wrapIfNumber = [&](qsizetype first, qsizetype last) {
        if (first < 0 || last >= tokens.size() || !isName(tokens[last]))
            return;
        if (typeOf(foldedName(tokens[last])) != FieldType::Number)
            return;
        tokens.insert(last + 1, { Token::Symbol, QStringLiteral(")") });
        tokens.insert(first, { Token::Symbol, QStringLiteral("jet_real_text(") });
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!isJoin(tokens[i]))
            continue;
        // After the operator: name, or qualifier . name (not a call).
        qsizetype first = nextSignificant(tokens, i + 1);
        qsizetype last = first;
        if (first < tokens.size() && isName(tokens[first])) {
            const qsizetype dot = nextSignificant(tokens, first + 1);
            if (dot < tokens.size() && symbolIs(tokens[dot], u'.'))
                last = nextSignificant(tokens, dot + 1);
            const qsizetype after = nextSignificant(tokens, last + 1);
            if (!(after < tokens.size() && symbolIs(tokens[after], u'(')))
                wrapIfNumber(first, last);
        }
        // Before the operator (positions may have moved by the wrapping above,
        // which only inserts after i).
        last = previousSignificant(tokens, i);
        first = last;
        if (last >= 0 && isName(tokens[last])) {
            const qsizetype dot = previousSignificant(tokens, last);
            if (dot >= 0 && symbolIs(tokens[dot], u'.'))
                first = previousSignificant(tokens, dot);
            const qsizetype before = previousSignificant(tokens, first);
            const bool keyword
                = before >= 0 && tokens[before].kind == Token::Word && isKeyword(tokens[before], { "as" });
            if (!keyword && first >= 0) {
                const qsizetype sizeBefore = tokens.size();
                wrapIfNumber(first, last);
                i += tokens.size() - sizeBefore; // the operator moved right
            }
        }
    }
}

QString rewriteTokens(QList<Token> tokens, QString* error)
{
    if (!checkWrittenValues(tokens, error))
        return {};
    adjustComparisons(tokens);
    nameDerivedTables(tokens);
    numbersJoinedAsSqliteWritesThem(tokens);

    QString out;
    const Token* previous = nullptr; // the significant token before t
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const Token* before = previous;
        if (isSignificant(t))
            previous = &t;
        if (t.kind == Token::Word) {
            const qsizetype next = nextSignificant(tokens, i + 1);
            const bool isCall = next < tokens.size() && symbolIs(tokens[next], u'(');
            if (isCall && !(before && symbolIs(*before, u'.'))) {
                const QString renamed = renamedFunction(t);
                if (!renamed.isEmpty()) {
                    out += renamed;
                    continue;
                }
            }
            if (wordIs(t, QLatin1String("mod"))) {
                out += kMod;
            } else if (wordIs(t, QLatin1String("true"))) {
                out += u'1';
            } else if (wordIs(t, QLatin1String("false"))) {
                out += u'0';
            } else if (wordIs(t, QLatin1String("like"))) {
                out += QStringLiteral("ILIKE"); // SQLite's LIKE folds ASCII letters, as ILIKE under "C" does
            } else if (wordIs(t, QLatin1String("rowid"))) {
                out += QStringLiteral("ctid");
            } else if (wordIs(t, QLatin1String("is")) && next < tokens.size()) {
                // SQLite's IS compares NULL-safely with any value.
                const bool negated = wordIs(tokens[next], QLatin1String("not"));
                const qsizetype operand = negated ? nextSignificant(tokens, next + 1) : next;
                if (operand < tokens.size() && !wordIs(tokens[operand], QLatin1String("null"))) {
                    out += negated ? QStringLiteral("IS DISTINCT FROM")
                                   : QStringLiteral("IS NOT DISTINCT FROM");
                    for (qsizetype j = i + 1; negated && j <= next; ++j)
                        tokens[j] = { Token::Space, QString() };
                } else {
                    out += t.text;
                }
            } else if (wordIs(t, QLatin1String("collate")) && next < tokens.size()) {
                // COLLATE binds to the operand before it, as a cast does.
                if (wordIs(tokens[next], QLatin1String("nocase")))
                    out += QStringLiteral("::citext COLLATE \"C\"");
                else
                    out += QStringLiteral("::text COLLATE \"C\"");
                for (qsizetype j = i + 1; j <= next; ++j)
                    tokens[j] = { Token::Space, QString() };
            } else {
                out += t.text;
            }
            continue;
        }
        if (t.kind == Token::QuotedName) {
            out += u'"' + foldedName(t).replace(u'"', QStringLiteral("\"\"")) + u'"';
        } else if (symbolIs(t, u'%')) {
            out += kMod;
        } else if (symbolIs(t, u'&')) {
            out += QStringLiteral("||");
        } else if (t.kind == Token::Symbol && t.text == QLatin1String("==")) {
            out += u'=';
        } else if (symbolIs(t, u'*') && before && wordIs(*before, QLatin1String("delete"))) {
            // Jet's "delete * from T"
        } else {
            out += t.text;
        }
    }
    return out;
}

QString translate(QStringView jetSql, QString* error)
{
    QList<Token> tokens = jet::tokenize(jetSql);
    if (!jet::quotesClosed(tokens, error) || !jet::rewriteTop(tokens, error))
        return {};
    return rewriteTokens(std::move(tokens), error);
}

} // namespace qxd::pg
