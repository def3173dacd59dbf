/*
 * Sets up the shared sales data on a ClientFixture. start() turns on the dialogs' test mode,
 * creates the client, logs in as admin and then runs each setup statement in turn, stopping at the
 * first one that fails. Rows inserted before a failure stay in place. The other members hand their
 * calls to that client, so start() must have returned true before any of them is used.
 */
#pragma once
// The small firm the quote, opportunity, contract and pipeline tests share:
// two customers, three services (two of them named alike at different
// prices) and the opportunity stages of the dictionary.
#include "common/ui/Dialogs.h"
#include "tests/support/ClientFixture.h"

#include <QTest>

#include <memory>

namespace qxd {

class DealsFixture {
public:
    // Customer keys, codes, short names and salespeople.
    static constexpr const char* kFirm = "KH90000001"; // 甲律师事务所客户, 王五
    static constexpr const char* kPerson = "KH90000002"; // 个人客户 李雷

    bool start()
    {
        Dialogs::setTestMode(true);
        m_client = std::make_unique<ClientFixture>();
        if (!m_client->isReady() || !m_client->logInAsAdmin())
            return false;
        // The delete of dictionary key '29' comes before the four stage inserts, so after setup
        // those four are the only rows under that key.
        const QStringList setup {
            QStringLiteral(
                "insert into T_KH_INFO(N_ID, N_KH_ID, N_KY_TYPE, N_KH_S_NAME, N_KH_NAME, N_YWYG_ID) "
                "values('KH90000001', 'C-001', '集团客户', '甲公司', '甲公司有限责任公司', '王五')"),
            QStringLiteral(
                "insert into T_KH_INFO(N_ID, N_KH_ID, N_KY_TYPE, N_KH_S_NAME, N_KH_NAME, N_YWYG_ID) "
                "values('KH90000002', 'P-002', '个人客户', '李雷', '李雷', '张三')"),
            QStringLiteral("insert into JCGL_WZLBWH(WZLBCODE, WZLBMC) values('01', '法律服务')"),
            QStringLiteral("insert into JCGL_WZWH(WZCODE, WZMC, WZGG, WZXH, WZDW, WZDJ, WZLBCODE) "
                           "values('S1', '咨询', '标准', '年度', '次', 100, '01')"),
            QStringLiteral("insert into JCGL_WZWH(WZCODE, WZMC, WZDW, WZDJ, WZLBCODE) values('S2', '咨询', "
                           "'次', 50, '01')"),
            QStringLiteral("insert into JCGL_WZWH(WZCODE, WZMC, WZDW, WZDJ, WZLBCODE) values('S3', '诉讼', "
                           "'件', 30.5, '01')"),
            QStringLiteral("delete from T_DIC_M where N_KEY_FK = '29'"),
            stage("D901", "初步接洽", "000001", "10"),
            stage("D902", "方案报价", "000002", "50"),
            stage("D903", "签约成交", "000003", "100"),
            stage("D904", "失败", "000004", "0"),
        };
        for (const QString& sql : setup)
            if (!m_client->run(QStringLiteral("1"), sql))
                return false;
        return true;
    }

    // m_client is null until start() has run, so calling this earlier dereferences a null pointer.
    ClientFixture& client() { return *m_client; }
    QString value(const QString& sql) { return m_client->value(sql); }
    bool run(const QString& sql) { return m_client->run(QStringLiteral("1"), sql); }
    int logCount(const QString& remark, const QString& event)
    {
        const RowSet rows = m_client->read(QStringLiteral("1"),
            QStringLiteral("select count(*) from LogFile where Remark = '%1' and Ting = '%2'")
                .arg(remark, event),
            QStringLiteral("DataSetProviderLogFile"));
        // count(*) yields one row, so -1 comes back only when the read returned no rows at all.
        return rows.rows.isEmpty() ? -1 : rows.rows.first().first().toInt();
    }

private:
    // Builds the insert for one stage under dictionary key '29', always with B_SELECT '1'. The
    // name is decoded from UTF-8 and the other three from Latin-1. For example, stage("D902",
    // "方案报价", "000002", "50") stores D902, 29, 方案报价, 1, 000002 and 50 in that column order.
    static QString stage(const char* key, const char* name, const char* order, const char* percent)
    {
        return QStringLiteral(
            "insert into T_DIC_M(N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) "
            "values('%1', '29', '%2', '1', '%3', '%4')")
            .arg(QLatin1String(key), QString::fromUtf8(name), QLatin1String(order), QLatin1String(percent));
    }

    std::unique_ptr<ClientFixture> m_client;
};

} // namespace qxd
