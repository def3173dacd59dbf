// The wire form of a result set: every value kind and the column types come
// back as they went, also for an empty result; damaged bytes are refused.
#include "common/core/RowSet.h"
#include "common/core/RowStore.h"

#include <QCborStreamWriter>
#include <QTest>

#include <limits>

using namespace qxd;

// Each private slot is a Qt Test case, run in the order declared. The first five cover RowSet and
// RowSetEncoder. The last three cover RowStore, which holds a result as its encoded bytes.
class TestRowSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip();
    void emptyResultKeepsColumns();
    void damagedBytesRefused();
    void sameBytesAsAStandardCborWriter();
    void encoderRowByRow();
    void storeReadsCellsFromTheWireBytes();
    void storeKeepsEditsAndOrder();
    void storeRefusesDamagedParts();
};

// Encodes four typed columns and two rows, then decodes them into a fresh RowSet. It checks the
// column count, the last column's type and every cell.
void TestRowSet::roundTrip()
{
    RowSet rows;
    rows.columns = { { QStringLiteral("N_ID"), FieldType::Text },
        { QStringLiteral("I_N"), FieldType::Integer }, { QStringLiteral("N_MONEY"), FieldType::Number },
        { QStringLiteral("D_DATE"), FieldType::Date } };
    // The first row mixes a non-ASCII text containing a quote, a negative integer, 0.1 + 0.2 and a
    // date kept as text. 0.1 + 0.2 is 0.30000000000000004, so any narrowing of the double would
    // fail the comparison. The second row holds null cells and 2^40, which does not fit in 32
    // bits.
    rows.rows = { { QStringLiteral("客户'甲"), qint64(-42), 0.1 + 0.2, QStringLiteral("2024-01-05") },
        { QVariant(), qint64(1) << 40, -1.5, QVariant() } };
    RowSet back;
    QVERIFY(RowSet::decode(rows.encode(), back));
    QCOMPARE(back.columns.size(), 4);
    QCOMPARE(back.columns[3].type, FieldType::Date);
    QCOMPARE(back.rows, rows.rows);
    // QVariant equality can compare numbers across types, so an integer that came back as a double
    // could still compare equal. The type ids pin LongLong and Double.
    QCOMPARE(back.rows[0][1].typeId(), int(QMetaType::LongLong));
    QCOMPARE(back.rows[0][2].typeId(), int(QMetaType::Double));
}

// With no rows the column list still travels. One Boolean column comes back and the row list is
// empty; the input is not refused as damaged.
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
    // With the last two bytes gone, the last row no longer holds the cells its array count
    // announces. Decoding must fail instead of reading past the end.
    QVERIFY(!RowSet::decode(bytes.left(bytes.size() - 2), back));
    // These nine bytes do not form an encoded row set. The explicit length keeps the embedded zero
    // byte, which the plain C-string constructor would stop at.
    QVERIFY(!RowSet::decode(QByteArray("\xff\x00garbage", 9), back));
    // An empty buffer is refused as well, not read as an empty result.
    QVERIFY(!RowSet::decode({}, back));
}

// The hand-written encoder and decoder speak the same CBOR as Qt's own writer,
// at every boundary of the integer and length forms.
void TestRowSet::sameBytesAsAStandardCborWriter()
{
    // Each neighbouring pair straddles a change of CBOR head size: 23/24, 255/256, 65535/65536 and
    // 4294967295/4294967296, then the qint64 extremes. -24/-25 and -257 do the same for negatives,
    // which are written as -1 - n. The 300-character text (900 UTF-8 bytes) and the 70000-byte
    // array push the length head to two and four bytes.
    const Row cells = { QVariant(), qint64(0), qint64(23), qint64(24), qint64(255), qint64(256),
        qint64(65535), qint64(65536), qint64(4294967295LL), qint64(4294967296LL),
        std::numeric_limits<qint64>::max(), qint64(-1), qint64(-24), qint64(-25), qint64(-257),
        std::numeric_limits<qint64>::min(), 0.0, -0.5, 0.1 + 0.2, 1e300, QString(), QStringLiteral("客户'甲"),
        QString(300, u'长'), QByteArray("\x00\xff", 2), QByteArray(70000, 'b') };
    RowSet rows;
    // There is one column per cell, named C0, C1 and so on, so each row is exactly as wide as the
    // column list.
    for (int c = 0; c < cells.size(); ++c)
        rows.columns.append({ QStringLiteral("C%1").arg(c), FieldType::Unknown });
    rows.rows = { cells, cells };

    QByteArray expected;
    QCborStreamWriter writer(&expected);
    // The expected bytes are a two-element array: the column list, then the row list. Each column
    // is a [name, type name] pair and each row an array of its cells, all with definite lengths.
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
        // The writer's append overloads choose the CBOR form from each cell's type. The null
        // QVariant, the only other kind in cells, becomes CBOR null.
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

    // Byte-for-byte equality means the encoder picks the same head sizes as the Qt writer at every
    // boundary above. The decoder then reads the library's own output.
    QCOMPARE(rows.encode(), expected);
    RowSet back;
    QVERIFY(RowSet::decode(expected, back));
    QCOMPARE(back.rows, rows.rows);
    // Every cut of the bytes is refused, never read past.
    for (qsizetype cut = 0; cut < expected.size(); cut += 97)
        QVERIFY(!RowSet::decode(expected.left(cut), back));
}

// RowSetEncoder builds rows without any RowSet: beginRow gives the cell count, the appends fill
// the cells, and finish adds the column list. The bytes must equal RowSet::encode of the same
// values.
void TestRowSet::encoderRowByRow()
{
    RowSetEncoder encoder;
    // appendText takes UTF-8 bytes and their byte length. Here that is 6 for the two three-byte
    // characters, not the character count of 2.
    const QByteArray name("名称");
    encoder.beginRow(3);
    encoder.appendText(name.constData(), name.size());
    encoder.appendInteger(-7);
    // This null sits under what will become a Date column; the encoder knows no column types until
    // finish.
    encoder.appendNull();
    QCOMPARE(encoder.rowCount(), 1);
    const QList<Column> columns = { { QStringLiteral("N"), FieldType::Text },
        { QStringLiteral("I"), FieldType::Integer }, { QStringLiteral("D"), FieldType::Date } };
    // finish joins the buffered rows with the columns and, as the next check shows, leaves
    // rowCount at 0.
    const QByteArray bytes = encoder.finish(columns);
    QCOMPARE(encoder.rowCount(), 0);
    RowSet rows;
    rows.columns = columns;
    rows.rows = { { QStringLiteral("名称"), qint64(-7), QVariant() } };
    QCOMPARE(bytes, rows.encode());
}

namespace {
// Rows of every kind of cell, as a server sends them.
RowSet sampleRows(int count)
{
    RowSet rows;
    rows.columns
        = { { QStringLiteral("N_ID"), FieldType::Text }, { QStringLiteral("I_N"), FieldType::Integer },
              { QStringLiteral("N_MONEY"), FieldType::Number }, { QStringLiteral("D_DATE"), FieldType::Date },
              { QStringLiteral("B_OK"), FieldType::Boolean }, { QStringLiteral("N_MEMO"), FieldType::Memo } };
    // Row r holds, in order: text that is null on every fifth row (r = 0, 5, ...); the integer r -
    // 2, negative for rows 0 and 1; the number r * 0.01; a date on odd rows only; the Boolean
    // column as integer -1 on odd rows and 0 on even; and on row 3 a memo of 1 048 576 characters,
    // elsewhere an empty QString.
    for (int r = 0; r < count; ++r)
        rows.rows.append({ r % 5 == 0 ? QVariant() : QVariant(QStringLiteral("客户'%1").arg(r)),
            qint64(r) - 2, r * 0.01, r % 2 ? QVariant(QStringLiteral("2024-02-29")) : QVariant(),
            qint64(r % 2 ? -1 : 0), r == 3 ? QVariant(QString(1 << 20, u'备')) : QVariant(QString()) });
    return rows;
}

// The rows of `rows` in parts of `perPart` rows, as a large result arrives.
bool storeInParts(const RowSet& rows, int perPart, RowStore& store)
{
    // Cleared first so a reused store ends up holding only these rows.
    store.clear();
    // For 7 rows and perPart 3 the parts hold rows 0-2, 3-5 and 6. The qMin keeps the last part
    // from running past the end.
    for (int from = 0; from < rows.rows.size(); from += perPart) {
        RowSetEncoder encoder;
        for (int r = from; r < qMin(from + perPart, int(rows.rows.size())); ++r) {
            encoder.beginRow(int(rows.rows[r].size()));
            for (const QVariant& v : rows.rows[r])
                encoder.appendValue(v);
        }
        qint64 count = 0;
        // takeRows hands over the encoded rows without a column list and reports their number
        // through count. appendWireRows is given that count to check against the bytes.
        const QByteArray part = encoder.takeRows(&count);
        if (!store.appendWireRows(part, count))
            return false;
    }
    // Columns come only after every part. setColumns can refuse them when they do not fit the rows
    // already stored.
    return store.setColumns(rows.columns);
}
} // namespace

// A result kept as its wire bytes gives the same values and types, cell by
// cell, as the decoded rows, whole or in parts.
void TestRowSet::storeReadsCellsFromTheWireBytes()
{
    // The counts cover an empty result, a single row, parts of 3 that do not divide evenly (7 = 3
    // + 3 + 1) and a long result. Both 7 and 40 include row 3 with its large memo.
    for (const int count : { 0, 1, 7, 40 }) {
        const RowSet rows = sampleRows(count);
        RowStore whole;
        // assignWire takes one whole encoded result, columns included. The parted store is instead
        // filled from row parts and given its columns last.
        QVERIFY(whole.assignWire(rows.encode()));
        RowStore parted;
        QVERIFY(storeInParts(rows, 3, parted));
        for (const RowStore* store : { &whole, &parted }) {
            QCOMPARE(store->rowCount(), count);
            QCOMPARE(store->columns().size(), rows.columns.size());
            QCOMPARE(store->columns()[4].type, FieldType::Boolean);
            // Column lookup ignores case: n_money finds N_MONEY at index 2.
            QCOMPARE(store->columnIndex(QStringLiteral("n_money")), 2);
            for (int r = 0; r < count; ++r) {
                QCOMPARE(store->row(r), rows.rows[r]);
                for (int c = 0; c < rows.columns.size(); ++c) {
                    const QVariant v = store->value(r, c);
                    QCOMPARE(v, rows.rows[r][c]);
                    // Type ids are compared too, since QVariant equality alone can match numbers
                    // of different types.
                    QCOMPARE(v.typeId(), rows.rows[r][c].typeId());
                }
            }
            // Out-of-range reads (one row past the end, or column 99 of six) give an invalid
            // QVariant instead of failing.
            QCOMPARE(store->value(count, 0), QVariant());
            QCOMPARE(store->value(0, 99), QVariant());
            QCOMPARE(store->toRowSet().rows, rows.rows);
        }
    }
}

// Rows changed, added, removed and reordered in the client keep their values,
// whether they came as wire bytes or were added as values.
void TestRowSet::storeKeepsEditsAndOrder()
{
    // Six rows are stored in parts of 4 and 2, so the edits below touch rows from both parts.
    const RowSet rows = sampleRows(6);
    RowStore store;
    QVERIFY(storeInParts(rows, 4, store));
    Row changed = rows.rows[1];
    changed[0] = QStringLiteral("改过");
    // replaceRow puts values in place of a wire row; value later reads the edited text from it.
    store.replaceRow(1, changed);
    store.replaceRow(1, changed); // twice: the held copy is replaced, not added
    Row added = rows.rows[2];
    added[1] = qint64(99);
    // A row given as values, not wire bytes, is appended after the six stored rows.
    store.appendRow(added);
    // Removing row 0 shifts every later row down by one, so the changed row is now at index 0.
    store.removeRow(0);
    // Now: 1', 2, 3, 4, 5, added. Reverse it.
    store.reorder({ 5, 4, 3, 2, 1, 0 });
    // The order is a full reversal, which reads the same whichever way reorder's indexes are
    // taken. The expected list is therefore the current rows backwards.
    const QList<Row> expected = { added, rows.rows[5], rows.rows[4], rows.rows[3], rows.rows[2], changed };
    QCOMPARE(store.toRowSet().rows, expected);
    // The changed row, now at the end at index 5, still reads its edited text through value.
    QCOMPARE(store.value(5, 0).toString(), QStringLiteral("改过"));
}

void TestRowSet::storeRefusesDamagedParts()
{
    const RowSet rows = sampleRows(4);
    RowStore store;
    const QByteArray wire = rows.encode();
    // Cuts start at 1 byte and step by 4099 through the whole encoding, which the memo of row 3,
    // over a million characters, makes large.
    for (qsizetype cut = 1; cut < wire.size(); cut += 4099) {
        QVERIFY(!store.assignWire(wire.left(cut)));
        // A refused assignWire leaves no partial rows behind.
        QCOMPARE(store.rowCount(), 0);
    }
    // A part whose count says more rows than it holds, or rows of another width.
    RowSetEncoder encoder;
    // One row of two integers, so takeRows reports a count of 1.
    encoder.beginRow(2);
    encoder.appendInteger(1);
    encoder.appendInteger(2);
    qint64 count = 0;
    const QByteArray part = encoder.takeRows(&count);
    // A part claiming 2 rows while holding 1 is refused, and the store stays empty.
    QVERIFY(!store.appendWireRows(part, 2));
    QCOMPARE(store.rowCount(), 0);
    // The true count is accepted, leaving one stored row of two cells.
    QVERIFY(store.appendWireRows(part, 1));
    QVERIFY(!store.setColumns(rows.columns)); // six columns for rows of two cells
    // The encoder is used again, now for one row of three nulls.
    encoder.beginRow(3);
    for (int c = 0; c < 3; ++c)
        encoder.appendNull();
    const QByteArray wider = encoder.takeRows(&count);
    // Rows three cells wide do not match the two-cell row already stored. This part is refused and
    // the store keeps its one row.
    QVERIFY(!store.appendWireRows(wider, count));
    QCOMPARE(store.rowCount(), 1);
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRowSet)
#include "tst_rowset.moc"
