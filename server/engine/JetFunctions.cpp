/*
 * Adds Jet's built-in functions, a date collation and type-guard triggers to one SQLite
 * connection. registerFunctions registers each scalar function from one table and then the JETDATE
 * collation. installTypeGuards writes triggers that call jet_store, so it needs a connection where
 * registerFunctions has already succeeded. dateDiff holds the unit arithmetic behind jet_datediff
 * and can also be called directly. Date arguments go through parseDateText, and a text that is not
 * a date becomes an SQLite error on the call's context.
 */
#include "server/engine/JetFunctions.h"

#include "common/core/DateText.h"
#include "common/core/RowSet.h"
#include "common/core/SqlQuote.h"
#include "server/engine/PinyinKey.h"

#include <QDateTime>
#include <QStringList>
#include <sqlite3.h>

#include <cmath>

namespace qxd::jet {

namespace {

QString argText(sqlite3_value* v)
{
    // The text pointer is fetched before the byte count because sqlite3_value_text may convert the
    // value, and the count only matches the converted form when it is taken afterwards.
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(data, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this function returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// Integer division rounded toward negative infinity rather than toward zero. For example,
// floorDiv(-1, 3600) gives q = 0, the remainder is nonzero and the signs differ, so the result is
// -1. A second before the epoch therefore falls in hour -1, not hour 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Reads a date argument; NULL stays NULL (the caller returns NULL).
bool argDate(sqlite3_context* ctx, sqlite3_value* v, DateValue& out)
{
    out = parseDateText(argText(v));
    if (!out.isValid()) {
        // The error is already set on ctx, so a caller that gets false just returns without
        // setting another result.
        resultError(ctx, QStringLiteral("数据类型不匹配：'%1' 不是有效的日期").arg(argText(v)));
        return false;
    }
    return true;
}

// now(), date() and time() are registered without the deterministic flag because each call may
// return a different value.
void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, nowText());
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

// argv[0] is the unit, argv[1] is the start date and argv[2] is the end date. A NULL date gives
// NULL. A bad date is reported before a bad unit is.
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    DateValue from, to;
    if (!argDate(ctx, argv[1], from) || !argDate(ctx, argv[2], to))
        return;
    bool ok = false;
    // Both dates are passed as their canonical text, which dateDiff parses again.
    const qint64 diff = dateDiff(argText(argv[0]), formatDateText(from), formatDateText(to), &ok);
    if (!ok) {
        resultError(ctx, QStringLiteral("datediff 的时间单位无效：'%1'").arg(argText(argv[0])));
        return;
    }
    sqlite3_result_int64(ctx, diff);
}

void fnIsNull(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Only SQL NULL gives 1; an empty text gives 0.
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Registered with one and with two arguments. With two arguments a NULL first value yields the
    // second value as it is, even when that is NULL too; with one argument it yields 0.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_int(ctx, 0);
}

// year(), month(), day(): part of a date text.
template <int Part> void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Part is fixed by the registration: 0 gives the year, 1 the month and 2 the day. For example,
    // month('2024/1/5') gives 1.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    DateValue d;
    if (!argDate(ctx, argv[0], d))
        return;
    const QDate date = d.value.date();
    sqlite3_result_int(ctx, Part == 0 ? date.year() : Part == 1 ? date.month() : date.day());
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The length is counted in UTF-16 code units of QString, so a character outside the Basic
    // Multilingual Plane counts as 2.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, argText(argv[0]).size());
}

// left(x, n), right(x, n), mid(x, start [, n]) count characters from 1, as Jet does.
void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // A negative count is clamped to 0 and gives an empty text; a count beyond the length gives
    // the whole text.
    resultText(ctx, argText(argv[0]).left(qMax(0, sqlite3_value_int(argv[1]))));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).right(qMax(0, sqlite3_value_int(argv[1]))));
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Converts the 1-based start to QString's 0-based index, treating a start below 1 as 1. A
    // count of -1 means "to the end". For example, mid('abcdef', 2, 3) gives start 1 and count 3,
    // so the result is 'bcd'.
    const int start = qMax(1, sqlite3_value_int(argv[1])) - 1;
    const int count = argc > 2 ? qMax(0, sqlite3_value_int(argv[2])) : -1;
    resultText(ctx, argText(argv[0]).mid(start, count));
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toUpper());
}

void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toLower());
}

// jet_store(kind, column, value): the value as a column of that kind stores it,
// or an error for a value that is not of the kind. Kinds: date, integer,
// number, boolean. An empty text stores NULL (a blank edit box).
void fnStore(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // argv[1], the column name, is used only in error messages.
    const QString kind = argText(argv[0]);
    sqlite3_value* v = argv[2];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto refuse = [&](const QString& what) {
        resultError(ctx,
            QStringLiteral("数据类型不匹配：字段 %1 的值 '%2' 不是有效的%3")
                .arg(argText(argv[1]), argText(v), what));
    };
    // Only a text made entirely of white space counts as blank; the number 0 does not.
    const bool blank = type == SQLITE_TEXT && argText(v).trimmed().isEmpty();
    if (kind == QLatin1String("date")) {
        if (blank)
            return sqlite3_result_null(ctx);
        const DateValue d = parseDateText(argText(v));
        if (type != SQLITE_TEXT || !d.isValid())
            return refuse(QStringLiteral("日期"));
        // The date is stored in its canonical form, so '2024/1/5' and '2024-01-05' are stored as
        // the same text.
        return resultText(ctx, formatDateText(d));
    }
    if (kind == QLatin1String("boolean")) {
        // Any nonzero number becomes 1; for example, 2.5 stores 1.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_result_int(ctx, sqlite3_value_double(v) != 0.0 ? 1 : 0);
        const QString t = argText(v).trimmed().toLower();
        // Words are matched after trimming and lowercasing, so ' Yes ' stores 1. A text not in
        // either list is refused.
        if (blank || t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off"))
            return sqlite3_result_int(ctx, 0);
        if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on"))
            return sqlite3_result_int(ctx, 1);
        return refuse(QStringLiteral("是/否值"));
    }
    // integer and number: the column's affinity has already converted numeric texts.
    if (blank)
        return sqlite3_result_null(ctx);
    // A text that reaches this point was not converted by the column's affinity, so it is not a
    // number.
    if (type == SQLITE_TEXT || type == SQLITE_BLOB)
        return refuse(QStringLiteral("数字"));
    if (type == SQLITE_FLOAT && !std::isfinite(sqlite3_value_double(v)))
        return refuse(QStringLiteral("数字"));
    if (kind == QLatin1String("integer") && type == SQLITE_FLOAT) {
        // Jet rounds a fraction written into a whole-number column (half to even);
        // a value beyond the 64-bit range would wrap, so it is refused.
        const double rounded = std::nearbyint(sqlite3_value_double(v));
        // -2^63 is exact as a double, and 2^63 is excluded. nearbyint under the default rounding
        // mode rounds half to even, so 2.5 becomes 2 and 3.5 becomes 4.
        if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
            return refuse(QStringLiteral("整数"));
        return sqlite3_result_int64(ctx, qint64(rounded));
    }
    // An integer value, or any finite value outside an integer column, is stored unchanged.
    sqlite3_result_value(ctx, v);
}

// qxd_pinyin_key(text, ...): the search key of names (PinyinKey.h); NULL
// arguments are left out, and all NULL gives NULL.
void fnPinyinKey(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Registered with -1 arguments, so any count is accepted. A call with no arguments also gives
    // NULL.
    QStringList texts;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            texts << argText(argv[i]);
    if (texts.isEmpty())
        return sqlite3_result_null(ctx);
    resultText(ctx, pinyinKey(texts));
}

// Date texts compare by their stored form, so '2024/1/5' equals '2024-01-05'.
int compareDates(void*, int lenA, const void* a, int lenB, const void* b)
{
    // Each side is made canonical on its own; a text that is not a date compares by its raw bytes.
    const auto canonical = [](const void* data, int len) {
        const QByteArray raw(static_cast<const char*>(data), len);
        const DateValue d = parseDateText(QString::fromUtf8(raw));
        return d.isValid() ? formatDateText(d).toUtf8() : raw;
    };
    const QByteArray x = canonical(a, lenA);
    const QByteArray y = canonical(b, lenB);
    // Compares bytewise over the shorter length, and the shorter text sorts first on a tie. For
    // example, 'abc' sorts before 'abcd'.
    const int c = std::memcmp(x.constData(), y.constData(), size_t(qMin(x.size(), y.size())));
    if (c != 0)
        return c;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

} // namespace

// Every unit except w and s counts boundaries crossed, not whole units elapsed. For example, yyyy
// from 2023-12-31 to 2024-01-01 gives 1.
qint64 dateDiff(const QString& unit, const QString& fromText, const QString& toText, bool* ok)
{
    *ok = false;
    const DateValue from = parseDateText(fromText);
    const DateValue to = parseDateText(toText);
    if (!from.isValid() || !to.isValid())
        return 0;
    const QDate a = from.value.date();
    const QDate b = to.value.date();
    const qint64 secsA = from.value.toSecsSinceEpoch();
    const qint64 secsB = to.value.toSecsSinceEpoch();
    // The unit is trimmed and lowercased, so ' YYYY ' is accepted.
    const QString u = unit.trimmed().toLower();
    *ok = true;
    if (u == QLatin1String("yyyy"))
        return b.year() - a.year();
    if (u == QLatin1String("q"))
        return (b.year() * 4 + (b.month() - 1) / 3) - (a.year() * 4 + (a.month() - 1) / 3);
    if (u == QLatin1String("m"))
        return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
    // d and y both give the day count.
    if (u == QLatin1String("d") || u == QLatin1String("y"))
        return a.daysTo(b);
    // C++ division truncates toward zero, so 13 days give 1 and -13 days give -1.
    if (u == QLatin1String("w"))
        return a.daysTo(b) / 7; // whole weeks, truncated toward zero
    if (u == QLatin1String("ww")) {
        // Sundays crossed: calendar weeks beginning on Sunday.
        const QDate weekA = a.addDays(-(a.dayOfWeek() % 7));
        const QDate weekB = b.addDays(-(b.dayOfWeek() % 7));
        return weekA.daysTo(weekB) / 7;
    }
    // Counts hour boundaries of the epoch second crossed, so 10:59 to 11:00 gives 1.
    if (u == QLatin1String("h"))
        return floorDiv(secsB, 3600) - floorDiv(secsA, 3600);
    if (u == QLatin1String("n"))
        return floorDiv(secsB, 60) - floorDiv(secsA, 60);
    if (u == QLatin1String("s"))
        return secsB - secsA;
    *ok = false;
    return 0;
}

bool registerFunctions(sqlite3* db)
{
    struct Def {
        const char* name;
        int args;
        Fn fn;
        bool deterministic;
    };
    // nz and mid appear twice because SQLite picks the function by its argument count.
    static const Def defs[] = {
        { "now", 0, fnNow, false },
        { "date", 0, fnDate, false },
        { "time", 0, fnTime, false },
        { "getdate", 0, fnNow, false },
        { "jet_datediff", 3, fnDateDiff, true },
        { "jet_isnull", 1, fnIsNull, true },
        { "nz", 1, fnNz, true },
        { "nz", 2, fnNz, true },
        { "year", 1, fnDatePart<0>, true },
        { "month", 1, fnDatePart<1>, true },
        { "day", 1, fnDatePart<2>, true },
        { "len", 1, fnLen, true },
        { "left", 2, fnLeft, true },
        { "right", 2, fnRight, true },
        { "mid", 2, fnMid, true },
        { "mid", 3, fnMid, true },
        { "ucase", 1, fnUCase, true },
        { "lcase", 1, fnLCase, true },
        { "jet_store", 3, fnStore, true },
        { "qxd_pinyin_key", -1, fnPinyinKey, true },
    };
    for (const Def& d : defs) {
        // SQLITE_INNOCUOUS lets the deterministic functions run from schema objects such as the
        // guard triggers, even when trusted_schema is off.
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
        // Registration stops at the first failure; functions registered before it stay registered.
        if (sqlite3_create_function_v2(db, d.name, d.args, flags, nullptr, d.fn, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return false;
    }
    // The collation is registered only after every function has succeeded.
    return sqlite3_create_collation_v2(db, "JETDATE", SQLITE_UTF8, nullptr, compareDates, nullptr)
        == SQLITE_OK;
}

namespace {

bool runSql(sqlite3* db, const QString& sql, QString* error)
{
    char* message = nullptr;
    // sqlite3_exec runs each statement in the text in order and stops at the first error.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

QStringList selectColumn(sqlite3* db, const QString& sql, int column)
{
    QStringList values;
    sqlite3_stmt* stmt = nullptr;
    // A statement that fails to prepare gives an empty list with no error reported.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return values;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))));
    sqlite3_finalize(stmt);
    return values;
}

} // namespace

bool installTypeGuards(sqlite3* db, QString* error)
{
    // Excludes SQLite's internal tables, virtual tables, and tables whose name starts with a
    // virtual table's name followed by '_'. For example, a virtual table idx excludes idx_data.
    const QStringList tables = selectColumn(db,
        // Virtual tables (the search index) and their shadow tables keep their own data.
        QStringLiteral(
            "select name from sqlite_master m where type = 'table' and name not like 'sqlite%' "
            "and sql not like 'CREATE VIRTUAL TABLE%' and not exists (select 1 from sqlite_master v "
            "where v.type = 'table' and v.sql like 'CREATE VIRTUAL TABLE%' "
            "and substr(m.name, 1, length(v.name) + 1) = v.name || '_') order by name"),
        0);
    for (const QString& table : tables) {
        // The table name is passed as an SQL literal with its quotes doubled.
        const QString info = QStringLiteral("select name, type, pk from pragma_table_info(%1)")
                                 .arg(u'\'' + QString(table).replace(u'\'', QStringLiteral("''")) + u'\'');
        // The same query runs three times, once per column, and the three lists line up by row.
        const QStringList names = selectColumn(db, info, 0);
        const QStringList types = selectColumn(db, info, 1);
        const QStringList keys = selectColumn(db, info, 2);
        QStringList assignments, changed, columns;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const FieldType type = fieldTypeFromDeclared(types[i]);
            // A key column declared exactly INTEGER counts as an autonumber and gets no integer
            // guard.
            const bool autoNumber = keys[i] != QLatin1String("0")
                && types[i].compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
            QString kind;
            if (type == FieldType::Date)
                kind = QStringLiteral("date");
            else if (type == FieldType::Boolean)
                kind = QStringLiteral("boolean");
            else if (type == FieldType::Integer && !autoNumber)
                kind = QStringLiteral("integer");
            else if (type == FieldType::Number)
                kind = QStringLiteral("number");
            // Text, memo and unknown columns get no guard.
            if (kind.isEmpty())
                continue;
            const QString col = sqlQuoteName(names[i]);
            // The column name is embedded as a literal only for jet_store's error message.
            const QString store = QStringLiteral("jet_store('%1', '%2', %3)")
                                      .arg(kind, QString(names[i]).replace(u'\'', QStringLiteral("''")), col);
            assignments << col + QStringLiteral(" = ") + store;
            // BINARY: the date collation would call '2024/1/5' and '2024-01-05' equal.
            changed << col + QStringLiteral(" IS NOT ") + store + QStringLiteral(" COLLATE BINARY");
            columns << col;
        }
        if (columns.isEmpty())
            continue;
        const QString t = sqlQuoteName(table);
        // One UPDATE rewrites every guarded column of the new row through jet_store.
        const QString body
            = QStringLiteral(" BEGIN UPDATE %1 SET %2 WHERE rowid = NEW.rowid AND (%3); END;")
                  .arg(t, assignments.join(QStringLiteral(", ")), changed.join(QStringLiteral(" OR ")));
        const QString base = QStringLiteral("jet_guard_") + table;
        // Dropping first lets installTypeGuards run again and replace the triggers. The update
        // trigger fires only for updates that name a guarded column.
        const QString sql = QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2;")
                                .arg(sqlQuoteName(base + QStringLiteral("_ins")),
                                    sqlQuoteName(base + QStringLiteral("_upd")))
            + QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2")
                  .arg(sqlQuoteName(base + QStringLiteral("_ins")), t)
            + body
            + QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3")
                  .arg(sqlQuoteName(base + QStringLiteral("_upd")), columns.join(QStringLiteral(", ")), t)
            + body;
        // Stops at the first table that fails; tables handled before it keep their triggers.
        if (!runSql(db, sql, error))
            return false;
    }
    return true;
}

} // namespace qxd::jet
