/*
 * Finds stored customers that may be the same as one about to be saved, and asks whether to save
 * anyway. duplicateCustomersQuery ORs exact trimmed name and short-name matches with digit-only
 * matches of the typed phone and fax against both stored columns. findDuplicateCustomers runs that
 * query on the caller's data set, copies the rows out, closes the set, and appends an N_MATCH
 * column that names what matched. confirmDespiteDuplicates shows the grid dialog only when rows
 * were found, and returns whether the user chose to save anyway.
 */
#include "client/customers/CustomerDuplicates.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/ui/DialogFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

// Shorter numbers are ignored, both in the query and in the labels. For example, "12-34" becomes
// "1234", which has too few digits and is skipped.
constexpr int kShortestComparedNumber = 5;

// The stored number with spaces and dashes removed, in SQL.
QString storedDigits(const QString& column)
{
    // Example: N_TEL becomes replace(replace(N_TEL, ' ', ''), '-', ''), so a stored "0571-8888
    // 6666" compares as "057188886666".
    return QStringLiteral("replace(replace(%1, ' ', ''), '-', '')").arg(column);
}

} // namespace

QString phoneDigits(const QString& number)
{
    QString digits;
    // Drops whitespace and dashes; every other character, such as '+' or '(', is kept.
    for (const QChar c : number)
        if (!c.isSpace() && c != u'-')
            digits += c;
    return digits;
}

QString duplicateCustomersQuery(const CustomerIdentity& customer, int limit)
{
    QStringList conditions;
    // A blank name or short name adds no condition.
    if (!customer.fullName.trimmed().isEmpty())
        conditions << QStringLiteral("trim(N_KH_NAME) = %1").arg(sqlQuote(customer.fullName.trimmed()));
    if (!customer.shortName.trimmed().isEmpty())
        conditions << QStringLiteral("trim(N_KH_S_NAME) = %1").arg(sqlQuote(customer.shortName.trimmed()));
    QStringList numbers;
    // If the telephone and fax reduce to the same digits, the number is listed once.
    for (const QString& typed : { customer.telephone, customer.fax }) {
        const QString digits = phoneDigits(typed);
        if (digits.size() >= kShortestComparedNumber && !numbers.contains(sqlQuote(digits)))
            numbers << sqlQuote(digits);
    }
    if (!numbers.isEmpty()) {
        const QString list = numbers.join(QStringLiteral(", "));
        // Both stored columns are compared with the whole list, so a typed telephone that equals a
        // stored fax also matches.
        conditions << QStringLiteral("%1 in (%2)").arg(storedDigits(QStringLiteral("N_TEL")), list)
                   << QStringLiteral("%1 in (%2)").arg(storedDigits(QStringLiteral("N_CZHEN")), list);
    }
    // With no usable input the query is empty, and findDuplicateCustomers returns no rows without
    // querying.
    if (conditions.isEmpty())
        return {};
    return QStringLiteral("select top %1 N_ID, N_KH_ID, N_KH_S_NAME, N_KH_NAME, N_TEL, N_CZHEN, N_KY_TYPE "
                          "from T_KH_INFO where %2 order by N_ID")
        .arg(limit)
        .arg(conditions.join(QStringLiteral(" or ")));
}

RowSet findDuplicateCustomers(ClientDataSet& dataSet, const CustomerIdentity& customer)
{
    const QString sql = duplicateCustomersQuery(customer);
    if (sql.isEmpty())
        return {};
    OpenSQLText(dataSet, sql);
    // The rows are copied out and the set is closed, so the caller's data set is not left open.
    RowSet found = dataSet.toRowSet();
    dataSet.Close();
    // What each found customer has in common with the new one, so the user
    // sees why it is listed ("电话" when only the digits are the same).
    const auto text = [&](const Row& row, const char* column) {
        // Stored values are trimmed here, as the query trims them.
        return valueText(row.value(found.columnIndex(QLatin1String(column)))).trimmed();
    };
    const QString telephone = phoneDigits(customer.telephone);
    const QString fax = phoneDigits(customer.fax);
    const auto sameNumber = [&](const QString& stored) {
        const QString digits = phoneDigits(stored);
        // Applies the same five-digit rule as the query when labelling a stored number.
        return digits.size() >= kShortestComparedNumber && (digits == telephone || digits == fax);
    };
    // The column is added before each row gets its value, keeping cells aligned with columns.
    found.columns.append({ QStringLiteral("N_MATCH"), FieldType::Text });
    for (Row& row : found.rows) {
        QStringList same;
        if (!customer.fullName.trimmed().isEmpty() && text(row, "N_KH_NAME") == customer.fullName.trimmed())
            same << QStringLiteral("全称");
        if (!customer.shortName.trimmed().isEmpty()
            && text(row, "N_KH_S_NAME") == customer.shortName.trimmed())
            same << QStringLiteral("简称");
        if (sameNumber(text(row, "N_TEL")))
            same << QStringLiteral("电话");
        if (sameNumber(text(row, "N_CZHEN")))
            same << QStringLiteral("传真");
        // Example: when the full name and the stored telephone both match, the cell reads "全称、电话".
        row.append(same.join(QStringLiteral("、")));
    }
    return found;
}

TfrmCustomerDuplicates::TfrmCustomerDuplicates(QWidget* parent, const RowSet& matches)
    : QDialog(parent, kFixedDialogFrame)
    , m_matches(new ClientDataSet(QStringLiteral("CDSDuplicates"), this))
{
    setObjectName(QStringLiteral("frmCustomerDuplicates"));
    setWindowTitle(QStringLiteral("客户可能重复"));

    LabelHint = new QLabel(
        QStringLiteral("以下客户的名称、电话或传真与新客户相同，可能是同一个客户。\n确定仍然保存新客户吗？"),
        this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));

    // The rows go into the dialog's own data set, which the grid shows.
    m_matches->loadRows(matches);
    DBGridDuplicates = new DataGrid(this);
    DBGridDuplicates->setObjectName(QStringLiteral("DBGridDuplicates"));
    DBGridDuplicates->setAccessibleName(QStringLiteral("相同的客户"));
    DBGridDuplicates->setDataSet(m_matches);
    DBGridDuplicates->addColumn(QStringLiteral("N_MATCH"), QStringLiteral("相同项"), 80);
    DBGridDuplicates->addColumn(QStringLiteral("N_KH_ID"), QStringLiteral("客户编码"), 90);
    DBGridDuplicates->addColumn(QStringLiteral("N_KH_S_NAME"), QStringLiteral("客户简称"), 110);
    DBGridDuplicates->addColumn(QStringLiteral("N_KH_NAME"), QStringLiteral("客户全称"), 200);
    DBGridDuplicates->addColumn(QStringLiteral("N_TEL"), QStringLiteral("电话"), 110);
    DBGridDuplicates->addColumn(QStringLiteral("N_CZHEN"), QStringLiteral("传真"), 110);
    DBGridDuplicates->addColumn(QStringLiteral("N_KY_TYPE"), QStringLiteral("客户类型"), 70);

    ButtonSaveAnyway = new QPushButton(QStringLiteral("仍然保存"), this);
    ButtonSaveAnyway->setObjectName(QStringLiteral("ButtonSaveAnyway"));
    ButtonSaveAnyway->setAutoDefault(false);
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setDefault(true); // Enter does not store a duplicate by accident
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonSaveAnyway);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelHint);
    layout->addWidget(DBGridDuplicates, 1);
    layout->addLayout(buttons);
    // Fixed size of 760 by 320.
    setFixedSize(760, 320);

    connect(ButtonSaveAnyway, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool confirmDespiteDuplicates(QWidget* parent, const RowSet& matches)
{
    // With no matches the save goes ahead and no dialog is shown.
    if (matches.rows.isEmpty())
        return true;
    TfrmCustomerDuplicates dialog(parent, matches);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qxd
