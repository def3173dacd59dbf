/*
 * Builds the customer rows the benchmarks write and the client steps they time. customerColumns
 * and customerValues give one customer's 45 values in table order, and customerInsert turns them
 * into a single insert without a column list. fillCustomers writes many of these directly into
 * account set 1's database, in one transaction, before any server runs. connectOrDie logs a remote
 * client in as admin. saveCustomer then repeats a register's save over that connection, and the
 * PostgreSQL paths reuse customerValues so both sides hold the same text.
 */
#include "bench/CustomerWork.h"

#include "bench/BenchOutput.h"

#include "common/core/SqlQuote.h"
#include "common/data/ServerLogin.h"
#include "common/net/RemoteConnection.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

// A function-local static is built once, on first call, and is initialised safely even from
// several threads. Its order must match the table's, because customerInsert names no columns.
const QStringList& customerColumns()
{
    static const QStringList columns = { QStringLiteral("N_ID"), QStringLiteral("D_R_DATE"),
        QStringLiteral("N_KH_ID"), QStringLiteral("N_KY_TYPE"), QStringLiteral("N_KH_S_NAME"),
        QStringLiteral("N_KH_NAME"), QStringLiteral("N_KH_LY"), QStringLiteral("N_STATE"),
        QStringLiteral("N_KH_JB"), QStringLiteral("N_KY_PHASE"), QStringLiteral("N_LIANXIREN"),
        QStringLiteral("N_TEL"), QStringLiteral("N_CZHEN"), QStringLiteral("N_ADD"), QStringLiteral("N_YB"),
        QStringLiteral("N_WEBSITE"), QStringLiteral("N_E_MAIL"), QStringLiteral("N_YWYG_ID"),
        QStringLiteral("N_REMARK"), QStringLiteral("N_GUEIM"), QStringLiteral("N_XINGZ"),
        QStringLiteral("N_HYZZ"), QStringLiteral("N_SHUIHAO"), QStringLiteral("D_REG_DATE"),
        QStringLiteral("N_REG_ZJ"), QStringLiteral("N_ZHONGZC"), QStringLiteral("N_KAIHH"),
        QStringLiteral("N_ZHANGHAO"), QStringLiteral("N_JINYFW"), QStringLiteral("N_JINYCP"),
        QStringLiteral("N_REG_NAME"), QStringLiteral("N_REG_ID_FK"), QStringLiteral("D_LS_DATE"),
        QStringLiteral("N_LSYY"), QStringLiteral("N_KH_ZJ_ID"), QStringLiteral("N_KH_ID_FK"),
        QStringLiteral("N_CSMP"), QStringLiteral("N_HANGYE"), QStringLiteral("N_SF"),
        QStringLiteral("N_CITY"), QStringLiteral("N_YJCN"), QStringLiteral("N_ZYQK"),
        QStringLiteral("N_FZQS"), QStringLiteral("N_PJFX"), QStringLiteral("N_QY_FR") };
    return columns;
}

// 2 + 21 + 1 + 8 + 1 + 12 = 45 values, one per customerColumns() entry. Only the first list gets
// the number appended: for n = 7 the third value is "KHCODE7". That makes the names and codes
// differ between customers.
QStringList customerValues(const QString& id, int n)
{
    QStringList values = { id, QStringLiteral("2024-03-15") };
    for (const char* text : { "KHCODE", "集团客户", "简称", "客户全称有限公司", "网络", "正常", "A级", "洽谈",
             "张三", "010-12345678", "010-87654321", "北京市海淀区中关村大街1号", "100080", "www.example.com",
             "info@example.com", "YG00000001", "备注文字，较长的一段说明。", "50人", "有限责任公司",
             "营业执照", "110108123456789" })
        values.append(QString::fromUtf8(text) + QString::number(n));
    values.append(QStringLiteral("2010-06-01"));
    for (const char* text :
        { "100万", "张总", "工商银行", "6222000011112222", "软件开发、技术服务", "管理软件", "李四", "FK01" })
        values.append(QString::fromUtf8(text));
    values.append(QStringLiteral("2024-01-01"));
    for (const char* text : { "无", "ZJ01", "KHFK01", "是", "信息技术", "北京", "北京", "承诺", "主要情况",
             "发展趋势", "评价分析", "法人代表" })
        values.append(QString::fromUtf8(text));
    return values;
}

// The two trailing nulls bring the statement to 47 values, the table's full width.
QString customerInsert(const QString& id, int n)
{
    QStringList values;
    for (const QString& value : customerValues(id, n))
        values.append(qxd::sqlQuote(value));
    values.append(QStringLiteral("null")); // N_PY_KEY: the database's trigger fills it
    values.append(QStringLiteral("null")); // N_SEARCH: the same
    return QStringLiteral("insert into T_KH_INFO values(%1)").arg(values.join(u','));
}

QString benchCustomerId(int n)
{
    // Zero-padded to six digits, so n = 42 gives BENCH000042 and text order equals number order up
    // to 999,999. A wider number only makes the key longer.
    return QStringLiteral("BENCH%1").arg(n, 6, 10, QLatin1Char('0'));
}

// All rows go into one transaction. Any failed insert ends the program before the commit, so a
// half-filled set is never measured.
void fillCustomers(const QString& folder, int count)
{
    qxd::JetDatabase db;
    if (!db.open(qxd::accountSetPath(folder, QStringLiteral("1"))) || !db.beginTrans())
        die(db.errorString());
    for (int i = 1; i <= count; ++i)
        if (!db.execute(customerInsert(benchCustomerId(i), i)))
            die(db.errorString());
    if (!db.commitTrans())
        die(db.errorString());
}

// Always connects over loopback and logs in to account set 1. Any login status other than LoggedIn
// ends the program with the server's message.
void connectOrDie(qxd::RemoteConnection& client, quint16 port)
{
    if (!client.connectToServer(QStringLiteral("127.0.0.1"), port))
        die(client.errorString());
    const qxd::LoginAnswer login
        = qxd::logIn(client, QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("530726"));
    if (login.status != qxd::LoginAnswer::Status::LoggedIn)
        die(login.message);
}

// The number is fetched in its own call before writes are held. The begin, both inserts and the
// commit then travel together when CommitTrans is called.
bool saveCustomer(qxd::RemoteConnection& client, int n, QString* error)
{
    QCborValue number;
    // As the forms save (RunInTransaction, WriteLog): the statements wait and
    // go with the commit, in one batch.
    const auto fail = [&] {
        *error = client.errorString();
        // Held writes are released before the rollback is sent, so RollbackTrans goes out now and
        // is not queued behind the failed batch.
        client.endHeldWrites();
        client.call(QStringLiteral("Sting"), { QStringLiteral("RollbackTrans") });
        return false;
    };
    if (!client.call(QStringLiteral("NextBillNo"), { QStringLiteral("T_KH_INFO"), 1, QString() }, &number))
        return fail();
    client.holdWrites();
    if (!client.call(QStringLiteral("Sting"), { QStringLiteral("BeginTrans") }))
        return fail();
    // The key is "KH" plus the number the server handed out, so concurrent clients write distinct
    // keys.
    const QString id = QStringLiteral("KH") + number.toString();
    const QString log
        = QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values("
                         "now(),'客户管理','admin','新增','BENCH',%1)")
              .arg(qxd::sqlQuote(QStringLiteral("新增客户：") + id));
    QCborValue committed;
    if (!client.exec(kComm, customerInsert(id, n)))
        return fail();
    // The log write's result is not checked; only the customer insert and the commit decide
    // whether the save counts.
    client.execOptional(kLog, log);
    if (!client.call(QStringLiteral("Sting"), { QStringLiteral("CommitTrans") }, &committed))
        return fail();
    client.endHeldWrites();
    return true;
}
