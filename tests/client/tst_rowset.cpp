// The wire form of a result set: every value kind and the column types come
// back as they went, also for an empty result; damaged bytes are refused.
#include "common/core/RowSet.h"

#include <QCborStreamWriter>
#include <QTest>

#include <limits>

using namespace qxd;

class TestRowSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip();
    void emptyResultKeepsColumns();
    void damagedBytesRefused();
    void sameBytesAsAStandardCborWriter();
    void encoderRowByRow();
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

// The hand-written encoder and decoder speak the same CBOR as Qt's own writer,
// at every boundary of the integer and length forms.
void TestRowSet::sameBytesAsAStandardCborWriter()
{
    const Row cells = { QVariant(), qint64(0), qint64(23), qint64(24), qint64(255), qint64(256),
        qint64(65535), qint64(65536), qint64(4294967295LL), qint64(4294967296LL),
        std::numeric_limits<qint64>::max(), qint64(-1), qint64(-24), qint64(-25), qint64(-257),
        std::numeric_limits<qint64>::min(), 0.0, -0.5, 0.1 + 0.2, 1e300, QString(), QStringLiteral("客户'甲"),
        QString(300, u'长'), QByteArray("\x00\xff", 2), QByteArray(70000, 'b') };
    RowSet rows;
    for (int c = 0; c < cells.size(); ++c)
        rows.columns.append({ QStringLiteral("C%1").arg(c), FieldType::Unknown });
    rows.rows = { cells, cells };

    QByteArray expected;
    QCborStreamWriter writer(&expected);
    writer.startArray(2);
    writer.startArray(quint64(rows.columns.size()));
    for (const Column& c : rows.columns) {
        writer.startArray(2);
        writer.append(c.name);
        writer.append(fieldTypeName(c.type));
        writer.endArray();
    }
    writer.endArray();
    writer.startArray(2);
    for (int r = 0; r < 2; ++r) {
        writer.startArray(quint64(cells.size()));
        for (const QVariant& v : cells) {
            if (v.typeId() == QMetaType::LongLong)
                writer.append(v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                writer.append(v.toDouble());
            else if (v.typeId() == QMetaType::QString)
                writer.append(v.toString());
            else if (v.typeId() == QMetaType::QByteArray)
                writer.append(v.toByteArray());
            else
                writer.appendNull();
        }
        writer.endArray();
    }
    writer.endArray();
    writer.endArray();

    QCOMPARE(rows.encode(), expected);
    RowSet back;
    QVERIFY(RowSet::decode(expected, back));
    QCOMPARE(back.rows, rows.rows);
    // Every cut of the bytes is refused, never read past.
    for (qsizetype cut = 0; cut < expected.size(); cut += 97)
        QVERIFY(!RowSet::decode(expected.left(cut), back));
}

void TestRowSet::encoderRowByRow()
{
    RowSetEncoder encoder;
    const QByteArray name("名称");
    encoder.beginRow(3);
    encoder.appendText(name.constData(), name.size());
    encoder.appendInteger(-7);
    encoder.appendNull();
    QCOMPARE(encoder.rowCount(), 1);
    const QList<Column> columns = { { QStringLiteral("N"), FieldType::Text },
        { QStringLiteral("I"), FieldType::Integer }, { QStringLiteral("D"), FieldType::Date } };
    const QByteArray bytes = encoder.finish(columns);
    QCOMPARE(encoder.rowCount(), 0);
    RowSet rows;
    rows.columns = columns;
    rows.rows = { { QStringLiteral("名称"), qint64(-7), QVariant() } };
    QCOMPARE(bytes, rows.encode());
}

QTEST_GUILESS_MAIN(TestRowSet)
#include "tst_rowset.moc"
