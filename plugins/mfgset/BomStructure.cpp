/*
 * Reads every bill of materials in one query into a map keyed by lower-case product code, then
 * answers questions by walking that map. cycleThrough tests a component before it is added, and
 * storedCycle finds a loop already stored. explodeTree multiplies quantities down each path, and
 * explodeToRaw sums the leaves of that tree. explodeTree calls storedCycle first and throws
 * DataError naming any loop it finds, before it builds any nodes.
 */
#include "plugins/mfgset/BomStructure.h"

#include "common/core/Money.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"

#include <QMap>
#include <QSet>

#include <functional>

namespace qxd::mfgset {

BomStructure BomStructure::read()
{
    BomStructure structure;
    ClientDataSet& q = *frmDataModule->ADOQryComm;
    // Lines hold the component's ID; a line of an older program its code.
    OpenSQLText(q,
        QStringLiteral("select B.CPCODE, coalesce(W.WZCODE, C.WZCODE, M.WLCODE), coalesce(W.WZMC, C.WZMC), "
                       "coalesce(W.WZGG, C.WZGG), coalesce(W.WZDW, C.WZDW), M.XQ_NUM from JCGL_BOMMX1 M "
                       "join JCGL_BOMZB B on B.BOMCODE = M.BOMCODE left join JCGL_WZWH W on W.ID = M.WLCODE "
                       "left join JCGL_WZWH C on C.WZCODE = M.WLCODE order by B.CPCODE, M.NUM"));
    for (; !q.Eof(); q.Next()) {
        // Field 1 takes the item found by ID first, then the item found by code, and falls back to
        // the raw WLCODE, so a line whose item is missing still has a code.
        BomLine line { q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString(),
            q.Fields(4).AsString(), q.Fields(5).AsFloat() };
        // Keys are lower-cased so that hasBill, lines and the walks match codes in any letter
        // case. The query's order by CPCODE, NUM keeps each bill's lines in their stored order.
        structure.m_bills[q.Fields(0).AsString().toLower()].append(line);
    }
    return structure;
}

bool BomStructure::hasBill(const QString& productCode) const
{
    return m_bills.contains(productCode.toLower());
}

QList<BomLine> BomStructure::lines(const QString& productCode) const
{
    return m_bills.value(productCode.toLower());
}

QStringList BomStructure::cycleThrough(const QString& product, const QString& component) const
{
    if (product.compare(component, Qt::CaseInsensitive) == 0)
        return { product, product };
    // Depth first from the component: a path that reaches the product closes the cycle.
    QStringList path { component };
    QSet<QString> seen;
    std::function<bool(const QString&)> reaches = [&](const QString& from) {
        if (seen.contains(from.toLower()))
            return false;
        seen.insert(from.toLower());
        for (const BomLine& line : lines(from)) {
            path.append(line.code);
            // Example: product A, component B, and B's bill holds A. Path [B] gets A appended, A
            // matches, and prepending the product gives [A, B, A].
            if (line.code.compare(product, Qt::CaseInsensitive) == 0 || reaches(line.code))
                return true;
            path.removeLast();
        }
        return false;
    };
    if (!reaches(component))
        return {};
    path.prepend(product);
    return path;
}

QStringList BomStructure::storedCycle(const QString& product) const
{
    QStringList path;
    QSet<QString> done;
    QStringList found;
    std::function<bool(const QString&)> walk = [&](const QString& code) {
        // A code already on the current path closes a loop. The cycle is cut from where that code
        // first appears and the code is appended again, so path [P, X, Y] meeting X gives [X, Y,
        // X].
        const qsizetype at = path.indexOf(code);
        if (at >= 0) {
            found = path.mid(at) << code;
            return true;
        }
        if (done.contains(code.toLower()))
            return false;
        path.append(code);
        for (const BomLine& line : lines(code))
            if (walk(line.code))
                return true;
        path.removeLast();
        // A code that was searched without finding a loop goes into done, so a component shared by
        // several branches is searched only once.
        done.insert(code.toLower());
        return false;
    };
    walk(product);
    return found;
}

QString cycleText(const QStringList& cycle)
{
    return cycle.join(QStringLiteral(" → "));
}

QString cycleMessage(const QStringList& cycle)
{
    if (cycle.size() == 2)
        return QStringLiteral("不能选择自身为半成品!");
    return QStringLiteral("“%1”已用在“%2”的BOM中，不能再作为它的半成品：%3")
        .arg(cycle.first(), cycle[1], cycleText(cycle));
}

QList<BomNode> explodeTree(const BomStructure& bills, const QString& product, double quantity)
{
    const QStringList cycle = bills.storedCycle(product);
    if (!cycle.isEmpty())
        throw DataError(QStringLiteral("BOM中有循环：%1").arg(cycleText(cycle)));
    // Each node's total is its parent's units times its line quantity. For 2 units, where the
    // product's line needs 3 of B and B's line needs 4 of C, B gets 6 and C gets 24.
    std::function<QList<BomNode>(const QString&, double)> below = [&](const QString& code, double units) {
        QList<BomNode> nodes;
        for (const BomLine& line : bills.lines(code)) {
            BomNode node { line, units * line.quantity, {} };
            node.children = below(line.code, node.total);
            nodes.append(node);
        }
        return nodes;
    };
    return below(product, quantity);
}

QList<BomLine> explodeToRaw(const BomStructure& bills, const QString& product, double quantity)
{
    QMap<QString, BomLine> raw; // by code in lower case, so the list comes out in code order
    std::function<void(const QList<BomNode>&)> collect = [&](const QList<BomNode>& nodes) {
        for (const BomNode& node : nodes) {
            if (!node.children.isEmpty()) {
                collect(node.children);
                continue;
            }
            // Leaves are summed per lower-case code. The first time a code is met, its line is
            // copied with the quantity zeroed, so the map ends up holding order totals rather than
            // per-unit quantities.
            BomLine& total = raw[node.line.code.toLower()];
            if (total.code.isEmpty()) {
                total = node.line;
                total.quantity = 0;
            }
            total.quantity += node.total;
        }
    };
    collect(explodeTree(bills, product, quantity));
    return raw.values();
}

QString componentLossRate(const QVariant& rate, bool product)
{
    if (rate.isNull())
        return QStringLiteral("0");
    const qint64 cents = money::centsOf(rate);
    return money::text(product ? 10000 - cents : cents);
}

QString quantityText(double value)
{
    // 'g' with 15 significant digits drops trailing zeros and hides float noise, so 0.1 * 3 shows
    // as "0.3".
    return QString::number(value, 'g', 15);
}

} // namespace qxd::mfgset
