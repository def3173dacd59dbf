// The wire form of a result set: every value kind and the column types come
// back as they went, also for an empty result; damaged bytes are refused.
#include "common/core/RowSet.h"

#include <QTest>

using namespace qxd;

class TestRowSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip();
    void emptyResultKeepsColumns();
    void damagedBytesRefused();
};

void TestRowSet::roundTrip()
{
    RowSet rows;
    rows.columns = { { QStringLiteral("N_ID"), FieldType::Text },
        { QStringLiteral("I_N"), FieldType::Integer }, { QStringLiteral("N_MONEY"), FieldType::Number },
        { QStringLiteral("D_DATE"), FieldType::Date } };
    rows.rows = { { QStringLiteral("客户'甲"), qint64(-42), 0.1 + 0.2, QStringLiteral("2024-01-05") },
        { QVariant(), qint64(1) << 40, -1.5, QVariant() } };
    RowSet back;
    QVERIFY(RowSet::decode(rows.encode(), back));
    QCOMPARE(back.columns.size(), 4);
    QCOMPARE(back.columns[3].type, FieldType::Date);
    QCOMPARE(back.rows, rows.rows);
    QCOMPARE(back.rows[0][1].typeId(), int(QMetaType::LongLong));
    QCOMPARE(back.rows[0][2].typeId(), int(QMetaType::Double));
}

void TestRowSet::emptyResultKeepsColumns()
{
    RowSet rows;
    rows.columns = { { QStringLiteral("B_X"), FieldType::Boolean } };
    RowSet back;
    QVERIFY(RowSet::decode(rows.encode(), back));
    QCOMPARE(back.columns.size(), 1);
    QCOMPARE(back.columns[0].type, FieldType::Boolean);
    QVERIFY(back.rows.isEmpty());
}

void TestRowSet::damagedBytesRefused()
{
    RowSet rows;
    rows.columns = { { QStringLiteral("A"), FieldType::Text }, { QStringLiteral("B"), FieldType::Text } };
    rows.rows = { { QStringLiteral("x"), QStringLiteral("y") } };
    const QByteArray bytes = rows.encode();
    RowSet back;
    QVERIFY(!RowSet::decode(bytes.left(bytes.size() - 2), back));
    QVERIFY(!RowSet::decode(QByteArray("\xff\x00garbage", 9), back));
    QVERIFY(!RowSet::decode({}, back));
}

QTEST_GUILESS_MAIN(TestRowSet)
#include "tst_rowset.moc"
