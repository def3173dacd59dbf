/*
 * Builds the service-item register as one configuration of the shared item register, with
 * service-specific rules added on top. The constructor passes serviceConfig to ItemRegister and
 * publishes the form through frmTech_Product. enteringCode and enteringName supply the user
 * recorded on entries. checkInUse, given the operation and the stored and new codes, asks usesOf
 * how many sales rows name the stored code and throws RecordRefusal when any do.
 */
#include "plugins/svcset/tech_product.h"

#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"

namespace qxd::svcset {

TfrmTech_Product* frmTech_Product = nullptr;

namespace {

ItemRegisterConfig serviceConfig()
{
    using K = ItemField::Kind;
    ItemRegisterConfig c;
    c.caption = QStringLiteral("服务项登记");
    c.categoryGroup = QStringLiteral("服务类别");
    c.registerGroup = QStringLiteral("服务项登记");
    c.codePrefix = QStringLiteral("FW");
    // Each field row names the edit, its label and the column it fills, with an optional kind for
    // the price and memo entries.
    c.fields = {
        { QStringLiteral("EditNum"), QStringLiteral("服务编号："), QStringLiteral("WZCODE") },
        { QStringLiteral("EditName"), QStringLiteral("服务名称："), QStringLiteral("WZMC") },
        { QStringLiteral("EditUnit"), QStringLiteral("单 位："), QStringLiteral("WZDW") },
        { QStringLiteral("EditPrice"), QStringLiteral("单 价："), QStringLiteral("WZDJ"), K::Price },
        { QStringLiteral("Memo"), QStringLiteral("备 注："), QStringLiteral("WZBZH"), K::Memo },
    };
    // Display format of the price column: grouped thousands and always two decimals.
    const QString money = QStringLiteral("#,###,###,###,###,###,##0.00");
    c.columns = {
        { QStringLiteral("WZCODE"), QStringLiteral("服务编号"), 100 },
        { QStringLiteral("WZMC"), QStringLiteral("服务名称"), 160 },
        { QStringLiteral("WZDJ"), QStringLiteral("单价"), 80, money },
        { QStringLiteral("WZDW"), QStringLiteral("单位"), 60 },
        { QStringLiteral("LRYGCODE"), QStringLiteral("录入人员"), 80 },
        { QStringLiteral("LRRQ"), QStringLiteral("录入日期"), 90 },
        { QStringLiteral("WZLBMC"), QStringLiteral("服务类别"), 100 },
        { QStringLiteral("WZBZH"), QStringLiteral("备注"), 160 },
    };
    // The three messages follow the three required fields in the same order.
    c.requiredFields = { QStringLiteral("EditNum"), QStringLiteral("EditName"), QStringLiteral("EditPrice") };
    c.requiredMessages = { QStringLiteral("服务项编号不能为空!"), QStringLiteral("服务项名称不能为空!"),
        QStringLiteral("服务项单价不能为空!") };
    // The code can be edited, which is why checkInUse has to guard updates that change it.
    c.codeEditable = true;
    c.noCategoryMessage = QStringLiteral("请先选择服务类别!");
    c.deleteQuestion = QStringLiteral("确实要删除该服务项吗?");
    c.subCategoryMessage = QStringLiteral("该类别底下还有子服务项，不允许删除!");
    c.categoryInUseMessage = QStringLiteral("该类别底下还有服务项，不允许删除!");
    c.categoryDuplicateMessage = QStringLiteral("产品类别名称有重复，请重新输入！");
    c.logNoun = QStringLiteral("服务项");
    c.exportTitle = QStringLiteral("服务");
    return c;
}

} // namespace

TfrmTech_Product::TfrmTech_Product(QWidget* parent)
    : ItemRegister(parent, serviceConfig())
{
    frmTech_Product = this;
    // The lambda has no receiver, so it runs whenever the form is destroyed and leaves the pointer
    // null.
    connect(this, &QObject::destroyed, [] { frmTech_Product = nullptr; });
}

QString TfrmTech_Product::enteringCode() const
{
    return LoginUserName;
}

QString TfrmTech_Product::enteringName() const
{
    return LoginUserName;
}

QStringList TfrmTech_Product::usesOf(const QString& code)
{
    // Table, column, and what a user calls its rows.
    static const struct {
        const char* table;
        const char* column;
        const char* what;
    } uses[] = {
        { "T_KH_CP_XSJL", "N_PRO_ID_FK", "销售记录" },
        { "T_KH_PRO_PRICE", "N_PRO_ID", "产品报价" },
        { "T_KH_PRODUCETS", "N_PRO_ID_FK", "客户产品" },
        { "T_KH_RETURN", "N_PRO_ID", "退货记录" },
    };
    QStringList found;
    // Every table is counted through the data module's shared query, and each OpenSQLText call
    // replaces its result.
    ClientDataSet& query = *frmDataModule->ADOQryComm;
    for (const auto& use : uses) {
        OpenSQLText(query,
            QStringLiteral("select count(*) from %1 where %2 = %3")
                .arg(QLatin1String(use.table), QLatin1String(use.column), sqlQuote(code)));
        const qint64 count = query.Fields(0).AsInteger();
        // Only tables with rows are listed: three sales rows and one return give "销售记录 3 条" and
        // "退货记录 1 条", and no rows give an empty list.
        if (count > 0)
            found << QStringLiteral("%1 %2 条").arg(QString::fromUtf8(use.what)).arg(count);
    }
    return found;
}

void TfrmTech_Product::checkInUse(
    RecordOperation operation, const QString& storedCode, const QString& newCode)
{
    // The codes are compared without case, so an update from "fw001" to "FW001" counts as keeping
    // the code and is not checked.
    if (operation == RecordOperation::Update && storedCode.compare(newCode, Qt::CaseInsensitive) == 0)
        return;
    const QStringList uses = usesOf(storedCode);
    if (uses.isEmpty())
        return;
    const QString why = QStringLiteral("（%1）").arg(uses.join(QStringLiteral("，")));
    // A delete gets the deletion message, joined as "（销售记录 3 条，退货记录 1 条）"; any other operation
    // that reaches here gets the message that the code may not change.
    throw RecordRefusal(operation == RecordOperation::Delete
            ? QStringLiteral("该服务项已被销售数据使用%1，不允许删除!").arg(why)
            : QStringLiteral("该服务项已被销售数据使用%1，不允许修改编号!").arg(why));
}

} // namespace qxd::svcset
