// The client data set on rows held in the client: navigation, text forms,
// finding, local edits and sorting.
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"

#include <QSignalSpy>
#include <QTest>

using namespace qxd;

// Tests ClientDataSet on rows loaded in memory with loadRows, with no server behind it. The sample
// has a text id, a number and a date column, ids that differ in case, and one row of nulls. The
// tests drive a cursor: First, Next, Prior and Last move the current row, and FieldByName reads
// and writes through it. Append or Edit, followed by Post or Cancel, changes rows, and sortBy
// reorders them while keeping the cursor on the same record. Unknown field names, writes with no
// edit pending and opening a query without a server all throw DataError.
class TestClientDataSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void navigation();
    void emptyDataSet();
    void textForms_data();
    void textForms();
    void locate();
    void localEdits();
    void sorting();
    void withoutServerThrows();

private:
    // Builds fresh rows for each caller, so edits made in one test never reach another.
    static RowSet sample();
};

RowSet TestClientDataSet::sample()
{
    RowSet rows;
    rows.columns = { { QStringLiteral("N_ID"), FieldType::Text },
        { QStringLiteral("N_MONEY"), FieldType::Number }, { QStringLiteral("D_DATE"), FieldType::Date } };
    // 0.1 + 0.2 is stored as the inexact double so text forms must round it. "kh1" is lower case
    // for case-sensitive lookups. The third row is all nulls for null reads and sort placement.
    rows.rows = { { QStringLiteral("KH2"), 0.1 + 0.2, QStringLiteral("2024-01-05") },
        { QStringLiteral("kh1"), 100.0, QStringLiteral("2024-01-06 08:30:00") },
        { QStringLiteral("KH3"), QVariant(), QVariant() } };
    return rows;
}

void TestClientDataSet::navigation()
{
    ClientDataSet ds;
    ds.loadRows(sample());
    QStringList seen;
    // Field names match regardless of case: "n_id" finds N_ID.
    for (ds.First(); !ds.Eof(); ds.Next())
        seen << ds.FieldByName(QStringLiteral("n_id")).AsString();
    QCOMPARE(seen, (QStringList { QStringLiteral("KH2"), QStringLiteral("kh1"), QStringLiteral("KH3") }));
    QCOMPARE(ds.currentRow(), 2); // Next past the end keeps the last row
    ds.Last();
    // Last leaves the cursor on row 2 with Eof set; one Prior then clears Eof and moves to row 1.
    QVERIFY(ds.Eof());
    ds.Prior();
    QVERIFY(!ds.Eof());
    QCOMPARE(ds.currentRow(), 1);
    ds.Prior();
    ds.Prior();
    // From row 1, the first Prior reaches row 0; the second cannot go further, so it sets Bof and
    // stays on row 0.
    QVERIFY(ds.Bof());
    QCOMPARE(ds.currentRow(), 0);
    QCOMPARE(ds.RecordCount(), 3);
}

void TestClientDataSet::emptyDataSet()
{
    RowSet rows = sample();
    rows.rows.clear();
    ClientDataSet ds;
    ds.loadRows(rows);
    ds.First();
    QVERIFY(ds.Eof() && ds.Bof() && ds.IsEmpty());
    // Fields come from the columns even with no rows: a read gives null, and the type is the
    // column's.
    QVERIFY(ds.FieldByName(QStringLiteral("N_ID")).IsNull());
    QCOMPARE(ds.FieldByName(QStringLiteral("D_DATE")).DataType(), FieldType::Date);
    QVERIFY_THROWS_EXCEPTION(DataError, ds.FieldByName(QStringLiteral("NOPE")));
}

void TestClientDataSet::textForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // As a double, 0.1 + 0.2 is 0.30000000000000004, yet the Number text form must show "0.3".
    QTest::newRow("sum of tenths") << QVariant(0.1 + 0.2) << int(FieldType::Number) << "0.3";
    QTest::newRow("whole money") << QVariant(100.0) << int(FieldType::Number) << "100";
    QTest::newRow("half") << QVariant(12.5) << int(FieldType::Number) << "12.5";
    QTest::newRow("integer") << QVariant(qint64(42)) << int(FieldType::Integer) << "42";
    QTest::newRow("date") << QVariant(QStringLiteral("2024-01-05")) << int(FieldType::Date) << "2024-01-05";
    QTest::newRow("date-time") << QVariant(QStringLiteral("2024-01-05 08:30:00")) << int(FieldType::Date)
                               << "2024-01-05 08:30:00";
    // A Boolean column holding integer 1 reads as "True".
    QTest::newRow("yes") << QVariant(qint64(1)) << int(FieldType::Boolean) << "True";
    QTest::newRow("null") << QVariant() << int(FieldType::Text) << "";
}

void TestClientDataSet::textForms()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, text);
    RowSet rows;
    rows.columns = { { QStringLiteral("X"), FieldType(type) } };
    rows.rows = { { value } };
    ClientDataSet ds;
    ds.loadRows(rows);
    QCOMPARE(ds.FieldByName(QStringLiteral("X")).AsString(), text);
}

void TestClientDataSet::locate()
{
    ClientDataSet ds;
    ds.loadRows(sample());
    // The default match is exact and case-sensitive, so "KH1" misses "kh1".
    QVERIFY(!ds.Locate(QStringLiteral("N_ID"), QStringLiteral("KH1")));
    QVERIFY(ds.Locate(QStringLiteral("N_ID"), QStringLiteral("KH1"), ClientDataSet::CaseInsensitive));
    QCOMPARE(ds.currentRow(), 1);
    // An int 100 matches the stored double 100.0 in the Number column.
    QVERIFY(ds.Locate(QStringLiteral("N_MONEY"), 100));
    QCOMPARE(ds.currentRow(), 1);
    // A partial key matches a prefix; the search starts at the top, so "KH2" on row 0 is found
    // first.
    QVERIFY(ds.Locate(QStringLiteral("N_ID"), QStringLiteral("KH"), ClientDataSet::PartialKey));
    QCOMPARE(ds.currentRow(), 0);
    QCOMPARE(ds.FieldByName(QStringLiteral("D_DATE")).AsDateTime().date(), QDate(2024, 1, 5));
}

void TestClientDataSet::localEdits()
{
    ClientDataSet ds;
    ds.loadRows(sample());
    QSignalSpy inserted(&ds, &ClientDataSet::rowInserted);
    ds.Append();
    ds.FieldByName(QStringLiteral("N_ID")).setAsString(QStringLiteral("KH4"));
    // The appended row stays pending until Post, so it is not counted yet.
    QCOMPARE(ds.RecordCount(), 3); // not there before Post
    ds.Post();
    QCOMPARE(ds.RecordCount(), 4);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(ds.FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("KH4"));

    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("N_MONEY")).setValue(7.0);
    ds.Cancel();
    // Cancel drops the 7.0 and shows the stored 0.1 + 0.2 again, which still reads "0.3".
    QCOMPARE(ds.FieldByName(QStringLiteral("N_MONEY")).AsString(), QStringLiteral("0.3"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("N_MONEY")).setValue(7.0);
    ds.Post();
    QCOMPARE(ds.FieldByName(QStringLiteral("N_MONEY")).AsFloat(), 7.0);

    ds.Last();
    // Deletes the appended KH4 row at index 3; the cursor falls back to the new last row, 2.
    ds.Delete();
    QCOMPARE(ds.RecordCount(), 3);
    QCOMPARE(ds.currentRow(), 2);
    // With no Append or Edit pending, writing a field throws.
    QVERIFY_THROWS_EXCEPTION(DataError, ds.FieldByName(QStringLiteral("N_ID")).setValue(QStringLiteral("x")));
}

void TestClientDataSet::sorting()
{
    ClientDataSet ds;
    ds.loadRows(sample());
    ds.setCurrentRow(1); // kh1
    // Column 1 is N_MONEY. Descending gives 100, then 0.3, then the null row.
    ds.sortBy(1, Qt::DescendingOrder);
    QCOMPARE(ds.value(0, 1), QVariant(100.0));
    QVERIFY(!ds.value(2, 1).isValid()); // NULL last when descending
    QCOMPARE(ds.FieldByName(QStringLiteral("N_ID")).AsString(), QStringLiteral("kh1")); // current row kept
    // Column 2 is D_DATE. Ascending puts the null first, then "2024-01-05", then "2024-01-06
    // 08:30:00".
    ds.sortBy(2, Qt::AscendingOrder);
    QVERIFY(!ds.value(0, 2).isValid());
    QCOMPARE(ds.value(1, 2).toString(), QStringLiteral("2024-01-05"));
}

void TestClientDataSet::withoutServerThrows()
{
    ClientDataSet ds(QStringLiteral("ADOQryComm"));
    // No server is attached to this data set, so opening a query throws and the data set stays
    // inactive.
    QVERIFY_THROWS_EXCEPTION(DataError, OpenSQLText(ds, QStringLiteral("select 1")));
    QVERIFY(!ds.Active());
}

QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
