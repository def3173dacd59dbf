#pragma once
// The bills of materials read as a whole: which products each product's bill
// uses, the cycle a new component would close, and a product's structure down
// to its raw materials with the quantities multiplied along each path.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qxd::mfgset {

// One component line of a bill with its item's data.
struct BomLine {
    QString code; // the component's WZCODE
    QString name, size, unit;
    double quantity = 0; // per unit of the bill's product
};

// Every bill's component lines by product code (lower case), read in one statement.
class BomStructure {
public:
    // Reads every bill through ADOQryComm. Throws DataError.
    static BomStructure read();

    bool hasBill(const QString& productCode) const;
    QList<BomLine> lines(const QString& productCode) const;

    // The products from `component` back to `product` when putting `component`
    // into the bill of `product` would make a product its own component: empty
    // when it would not; ["A", "A"] for A itself; ["A", "B", "A"] when A is
    // already (directly or further down) a component of B.
    QStringList cycleThrough(const QString& product, const QString& component) const;
    // A cycle already in the stored bills below `product`, empty when none.
    QStringList storedCycle(const QString& product) const;

private:
    QHash<QString, QList<BomLine>> m_bills;
};

// "A → B → A".
QString cycleText(const QStringList& cycle);
// The message that refuses a component that closes `cycle`.
QString cycleMessage(const QStringList& cycle);

// One node of a product's structure: the component, its quantity per unit of
// its parent, and its quantity for the whole order (multiplied along the path).
struct BomNode {
    BomLine line;
    double total = 0;
    QList<BomNode> children; // empty for a raw material
};

// The structure of `quantity` units of `product`. Throws DataError naming a
// cycle found in the stored bills.
QList<BomNode> explodeTree(const BomStructure& bills, const QString& product, double quantity);

// The raw materials (components without a bill of their own) of `quantity`
// units of `product`, each once with its total quantity, in code order. A
// component reached through several branches is summed. Throws DataError as
// explodeTree.
QList<BomLine> explodeToRaw(const BomStructure& bills, const QString& product, double quantity);

// The loss rate a new component line starts with, from the item's CPL: a
// material's own loss rate, the rest of a product's yield rate to 100; 0 when
// the item has no rate.
QString componentLossRate(const QVariant& rate, bool product);

// A quantity as the lists show it: up to 15 significant digits, no trailing zeros.
QString quantityText(double value);

} // namespace qxd::mfgset
