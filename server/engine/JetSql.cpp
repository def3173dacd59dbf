/*
 * Splits Jet SQL into a flat token list and rewrites it as SQLite SQL. tokenize puts each
 * character into exactly one token, so joining the token texts gives back the input. translate
 * runs tokenize, then quotesClosed, then rewriteTop, which moves TOP n to a LIMIT. A final pass
 * swaps Jet-only words and symbols for SQLite ones. The helpers are exported because another
 * rewriting of the same tokens uses them.
 */
#include "server/engine/JetSql.h"

namespace qxd::jet {

namespace {

bool isWordStart(QChar c)
{
    // Characters above 127 count as word characters, so names in Chinese are single Word tokens.
    return c.isLetter() || c == u'_' || c.unicode() > 127;
}

bool isWordChar(QChar c)
{
    // '$' and digits may continue a word but cannot start one.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127;
}

// Where the select starting at `select` ends: before the ')' closing its
// level, a ';', a set operator at its level, or the end of the text.
qsizetype selectEnd(const QList<Token>& tokens, qsizetype select)
{
    // depth counts parentheses opened after the select. A ')' at depth 0 closes the subquery
    // around it; for example, in "(select top 2 b from t) x" the inner select ends at ')'.
    int depth = 0;
    for (qsizetype i = select + 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (symbolIs(t, u'('))
            ++depth;
        else if (symbolIs(t, u')')) {
            if (depth == 0)
                return i;
            --depth;
        } else if (depth == 0
            && (symbolIs(t, u';') || wordIs(t, QLatin1String("union")) || wordIs(t, QLatin1String("except"))
                || wordIs(t, QLatin1String("intersect")))) {
            return i;
        }
    }
    // Trailing white space stays after the limit.
    qsizetype end = tokens.size();
    // Only white space is skipped, so LIMIT goes before trailing spaces.
    while (end > select + 1 && (tokens[end - 1].kind == Token::Space))
        --end;
    return end;
}

Token word(const QString& text)
{
    return { Token::Word, text };
}

} // namespace

bool wordIs(const Token& t, QLatin1String word)
{
    // Only Word tokens can match, so a quoted name never equals a keyword.
    return t.kind == Token::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool symbolIs(const Token& t, QChar c)
{
    // Requires a one-character token, so '<>' does not match '<'.
    return t.kind == Token::Symbol && t.text.size() == 1 && t.text[0] == c;
}

qsizetype nextSignificant(const QList<Token>& tokens, qsizetype from)
{
    while (from < tokens.size() && (tokens[from].kind == Token::Space || tokens[from].kind == Token::Comment))
        ++from;
    return from;
}

qsizetype matchingParen(const QList<Token>& tokens, qsizetype open)
{
    // open must index a '(': it raises depth to 1, and the ')' that brings depth back to 0 is
    // returned.
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (symbolIs(tokens[i], u'('))
            ++depth;
        else if (symbolIs(tokens[i], u')') && --depth == 0)
            return i;
    }
    return -1;
}

QList<Token> tokenize(QStringView sql)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            tokens.append({ Token::Space, sql.mid(start, i - start).toString() });
        } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            // A '[' closes with ']'; every other quote closes with the same character.
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            bool closed = false;
            while (i < n) {
                if (sql[i] == close) {
                    // A doubled quote inside a literal stands for one quote.
                    if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            const Token::Kind kind = c == u'\'' ? Token::String : Token::QuotedName;
            // An unterminated literal keeps its text; translate() refuses it.
            tokens.append({ kind, sql.mid(start, i - start).toString() });
            // Marking an unclosed literal as Symbol lets quotesClosed find it by its first
            // character.
            if (!closed)
                tokens.last().kind = Token::Symbol;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment stops before the newline, which becomes a Space token.
            while (i < n && sql[i] != u'\n')
                ++i;
            tokens.append({ Token::Comment, sql.mid(start, i - start).toString() });
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype endAt = sql.indexOf(u"*/", i + 2);
            // An unterminated block comment takes the rest of the text.
            i = endAt < 0 ? n : endAt + 2;
            tokens.append({ Token::Comment, sql.mid(start, i - start).toString() });
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            // Letters and dots continue a number, so '1e5' and '0x1F' are single tokens, while
            // '1e-5' splits at '-'.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'.'))
                ++i;
            tokens.append({ Token::Number, sql.mid(start, i - start).toString() });
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            tokens.append({ Token::Word, sql.mid(start, i - start).toString() });
        } else {
            // Two-character operators stay together so that rewriting sees them whole.
            static const QStringView pairs[] = { u"<>", u"<=", u">=", u"!=", u"==", u"||" };
            qsizetype len = 1;
            for (QStringView p : pairs)
                if (sql.mid(i, 2) == p)
                    len = 2;
            i += len;
            tokens.append({ Token::Symbol, sql.mid(start, len).toString() });
        }
    }
    return tokens;
}

bool quotesClosed(const QList<Token>& tokens, QString* error)
{
    for (const Token& t : tokens) {
        // A Symbol starts with a quote character only when tokenize marked an unclosed literal.
        if (t.kind == Token::Symbol
            && (t.text.startsWith(u'\'') || t.text.startsWith(u'"') || t.text.startsWith(u'[')
                || t.text.startsWith(u'`'))) {
            if (error)
                *error = QStringLiteral("SQL 语句中的引号或方括号没有闭合");
            return false;
        }
    }
    return true;
}

bool rewriteTop(QList<Token>& tokens, QString* error)
{
    // TOP n: removed from the select and carried as a LIMIT at the select's end.
    // Innermost selects are handled first so that positions stay valid.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        // Scanning from the end handles inner selects first. Their insertions lie after the inner
        // select and so after any outer select's index, and each outer end is found again by
        // selectEnd.
        if (!wordIs(tokens[i], QLatin1String("select")))
            continue;
        qsizetype k = nextSignificant(tokens, i + 1);
        if (k < tokens.size()
            && (wordIs(tokens[k], QLatin1String("distinct"))
                || wordIs(tokens[k], QLatin1String("distinctrow"))
                || wordIs(tokens[k], QLatin1String("all")))) {
            // DISTINCTROW becomes DISTINCT even when no TOP follows.
            if (wordIs(tokens[k], QLatin1String("distinctrow")))
                tokens[k].text = QStringLiteral("distinct");
            k = nextSignificant(tokens, k + 1);
        }
        if (k >= tokens.size() || !wordIs(tokens[k], QLatin1String("top")))
            continue;
        const qsizetype numberAt = nextSignificant(tokens, k + 1);
        bool isCount = false;
        // The count must be a Number token that parses as an integer, so 'top 2.5' is refused.
        if (numberAt < tokens.size() && tokens[numberAt].kind == Token::Number)
            tokens[numberAt].text.toLongLong(&isCount);
        if (!isCount) {
            if (error)
                *error = QStringLiteral("TOP 后面应为一个整数");
            return false;
        }
        const qsizetype afterNumber = nextSignificant(tokens, numberAt + 1);
        if (afterNumber < tokens.size() && wordIs(tokens[afterNumber], QLatin1String("percent"))) {
            if (error)
                *error = QStringLiteral("不支持 TOP … PERCENT");
            return false;
        }
        const QString count = tokens[numberAt].text;
        // The insertion point lies after numberAt, so k and numberAt still point at TOP and its
        // count. For example, "select top 5 * from t order by x" becomes "select ... * from t
        // order by x LIMIT 5", with extra spaces where TOP stood.
        const qsizetype end = selectEnd(tokens, i);
        tokens.insert(end, { Token::Space, QStringLiteral(" ") });
        tokens.insert(end + 1, word(QStringLiteral("LIMIT ") + count));
        tokens.insert(end + 2, { Token::Space, QStringLiteral(" ") });
        // Blank out "top n" (keeping one space).
        for (qsizetype j = k; j <= numberAt; ++j)
            tokens[j] = { Token::Space, QString() };
        tokens[k].text = QStringLiteral(" ");
    }
    return true;
}

QString translate(QStringView jetSql, QString* error)
{
    QList<Token> tokens = tokenize(jetSql);
    if (!quotesClosed(tokens, error) || !rewriteTop(tokens, error))
        return {};

    QString out;
    out.reserve(jetSql.size() + 32);
    // The token indices stay valid because this loop never inserts or removes tokens.
    QList<qsizetype> closeCast; // positions of ')' that end a CAST(... AS INTEGER)
    const Token* previousWord = nullptr; // the significant token before t
    const Token* current = nullptr;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind != Token::Space && t.kind != Token::Comment) {
            previousWord = current;
            current = &t;
        }
        if (t.kind == Token::Word) {
            const qsizetype next = nextSignificant(tokens, i + 1);
            // A name is treated as a call only when '(' follows, so a column named isnull is left
            // as it is.
            const bool isCall = next < tokens.size() && symbolIs(tokens[next], u'(');
            if (isCall && wordIs(t, QLatin1String("datediff"))) {
                // The result compares with quoted numbers as a number, as in Jet.
                const qsizetype close = matchingParen(tokens, next);
                if (close > 0)
                    closeCast.append(close);
                // The '(' token follows this text, and the recorded ')' becomes ") AS INTEGER)".
                // For example, datediff('d', a, b) becomes CAST(jet_datediff('d', a, b) AS
                // INTEGER).
                out += QStringLiteral("CAST(jet_datediff");
                continue;
            }
            if (isCall && wordIs(t, QLatin1String("isnull"))) {
                out += QStringLiteral("jet_isnull");
                continue;
            }
            // mod becomes '%' wherever it appears as a word, not only between operands.
            if (wordIs(t, QLatin1String("mod"))) {
                out += u'%';
                continue;
            }
            if (wordIs(t, QLatin1String("true"))) {
                out += u'1';
                continue;
            }
            if (wordIs(t, QLatin1String("false"))) {
                out += u'0';
                continue;
            }
        } else if (symbolIs(t, u'&')) {
            out += QStringLiteral("||");
            continue;
        } else if (symbolIs(t, u'*') && previousWord && wordIs(*previousWord, QLatin1String("delete"))) {
            continue; // Jet's "delete * from T"
        } else if (symbolIs(t, u')') && closeCast.contains(i)) {
            out += QStringLiteral(") AS INTEGER)");
            continue;
        }
        out += t.text;
    }
    return out;
}

} // namespace qxd::jet
