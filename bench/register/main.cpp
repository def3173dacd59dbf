// qxd-bench-register [--rows N]
//
// Drives the real customer register over a real server on N customers
// (default 100,000) with varied Chinese names: how long the register takes to
// open with its first card on screen, and how long one keystroke of the quick
// search takes until the card shows the first match. Beside each search, the
// same search statement run by SQLite in-process on the same database file is
// timed as the reference, so the figures read as ratios on a noisy machine.
#include "bench/BenchOutput.h"
#include "bench/ServerProcess.h"
#include "bench/Stats.h"

#include "client/customers/CustomerXinXi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/data/ServerLogin.h"
#include "common/ui/Dialogs.h"
#include "server/engine/DataFolder.h"
#include "server/engine/JetDatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextStream>

using namespace qxd;

namespace {

// Names a firm's book really holds: city + trade word + kind, so that pinyin
// initials and full pinyin hit a realistic share of the rows.
QString customerName(int n, QString* shortName)
{
    // The four lists are static, so they are built once across all the calls of a fill. Their
    // sizes are the moduli used below: 16 cities, 16 words and 16 trades give 4096 distinct stems
    // before the pattern repeats.
    static const QStringList cities = { QStringLiteral("北京"), QStringLiteral("上海"),
        QStringLiteral("广州"), QStringLiteral("深圳"), QStringLiteral("杭州"), QStringLiteral("成都"),
        QStringLiteral("武汉"), QStringLiteral("南京"), QStringLiteral("西安"), QStringLiteral("重庆"),
        QStringLiteral("天津"), QStringLiteral("苏州"), QStringLiteral("长沙"), QStringLiteral("郑州"),
        QStringLiteral("青岛"), QStringLiteral("厦门") };
    static const QStringList trades = { QStringLiteral("科技"), QStringLiteral("贸易"),
        QStringLiteral("物流"), QStringLiteral("建设"), QStringLiteral("餐饮"), QStringLiteral("律师"),
        QStringLiteral("医药"), QStringLiteral("教育"), QStringLiteral("电子"), QStringLiteral("文化"),
        QStringLiteral("机械"), QStringLiteral("咨询"), QStringLiteral("能源"), QStringLiteral("食品"),
        QStringLiteral("服装"), QStringLiteral("传媒") };
    static const QStringList words = { QStringLiteral("华夏"), QStringLiteral("东方"), QStringLiteral("长江"),
        QStringLiteral("天成"), QStringLiteral("金石"), QStringLiteral("新元"), QStringLiteral("宏图"),
        QStringLiteral("安泰"), QStringLiteral("瑞丰"), QStringLiteral("恒通"), QStringLiteral("博远"),
        QStringLiteral("鑫达"), QStringLiteral("永盛"), QStringLiteral("嘉禾"), QStringLiteral("中科"),
        QStringLiteral("正德") };
    static const QStringList kinds = { QStringLiteral("有限公司"), QStringLiteral("集团"),
        QStringLiteral("事务所"), QStringLiteral("股份有限公司") };
    // Each part moves at its own rate of n, so neighbouring rows differ first in the city and the
    // kind changes only every 4096 rows. Example for n = 4113: the city is 4113 % 16 = 1 (上海), the
    // word is 257 % 16 = 1 (东方), the trade is 16 % 16 = 0 (科技) and the kind is 1 % 4 = 1 (集团).
    // That gives the name 上海东方科技集团 and the short name 上海东方科技39, because 4113 % 97 = 39.
    const QString city = cities[n % cities.size()];
    const QString word = words[(n / 16) % words.size()];
    const QString trade = trades[(n / 256) % trades.size()];
    *shortName = city + word + trade + QString::number(n % 97);
    return city + word + trade + kinds[(n / 4096) % kinds.size()];
}

// Writes straight into account set "1" under the server's data folder through an in-process
// JetDatabase, inside one transaction. Any failure ends the run through die. main calls it before
// the server is started, so the server opens a book that is already filled.
void fillCustomers(const QString& folder, int count)
{
    JetDatabase db;
    if (!db.open(accountSetPath(folder, QStringLiteral("1"))) || !db.beginTrans())
        die(db.errorString());
    for (int i = 1; i <= count; ++i) {
        QString shortName;
        const QString name = customerName(i, &shortName);
        // The key is "KH" and i padded to eight digits, so i = 9 gives KH00000009. The same quoted
        // key fills both N_ID and N_KH_ID, because %1 appears twice in the statement.
        const QString key = QStringLiteral("KH%1").arg(i, 8, 10, QLatin1Char('0'));
        const QString sql
            = QStringLiteral("insert into T_KH_INFO(N_ID, D_R_DATE, N_KH_ID, N_KY_TYPE, N_KH_S_NAME, "
                             "N_KH_NAME, N_LIANXIREN, N_TEL, N_STATE, N_KH_JB, N_KY_PHASE, N_KH_LY, "
                             "N_YWYG_ID, N_ADD) values(%1, '2024-03-15', %1, %2, %3, %4, %5, %6, "
                             "'正常', 'A级', '洽谈', '网络', '张三', '某区某路1号')")
                  .arg(sqlQuote(key),
                      sqlQuote(i % 5 == 0 ? QStringLiteral("个人客户") : QStringLiteral("集团客户")),
                      sqlQuote(shortName), sqlQuote(name), sqlQuote(QStringLiteral("联系人%1").arg(i % 1000)),
                      sqlQuote(QStringLiteral("0571-8%1").arg(i, 7, 10, QLatin1Char('0'))));
        // Each row is its own statement. A failure dies with the transaction still open and
        // uncommitted.
        if (!db.execute(sql))
            die(db.errorString());
    }
    if (!db.commitTrans())
        die(db.errorString());
}

// The search statement the register's quick search sends, run in-process.
double referenceSearchMs(JetDatabase& db, const QString& sql)
{
    RowSet rows;
    QElapsedTimer timer;
    timer.start();
    if (!db.query(sql, rows))
        die(db.errorString());
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must be set before QApplication is constructed, because the platform plugin is chosen there.
    // The forms then render without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({ QStringLiteral("rows"), QStringLiteral("customers in the book"), QStringLiteral("N"),
        QStringLiteral("100000") });
    parser.process(app);
    // toInt gives 0 for text that is not a number, so a bad --rows value fills no customers at
    // all.
    const int rowCount = parser.value(QStringLiteral("rows")).toInt();
    Dialogs::setTestMode(true); // nothing modal may stop the run

    // The server's folder is used for the fill before start() is called; isValid is checked first
    // so that a missing folder stops the run early.
    ServerProcess server;
    if (!server.isValid())
        die(server.errorString());
    // One timer serves every phase; restart() resets it before each measurement.
    QElapsedTimer timer;
    timer.start();
    fillCustomers(server.folder(), rowCount);
    out() << "filled " << rowCount << " customers (pinyin keys by the database) in " << timer.elapsed()
          << " ms\n";
    if (!server.start())
        die(server.errorString());

    TfrmDataModule module;
    if (!module.SocketConnection1->connectToServer(QStringLiteral("127.0.0.1"), server.port()))
        die(module.SocketConnection1->errorString());
    const LoginAnswer login = logIn(
        *module.SocketConnection1, QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("530726"));
    if (login.status != LoginAnswer::Status::LoggedIn)
        die(login.message);
    // No login dialog runs here, so the globals it would fill are set by hand before any form is
    // created.
    LoginUserName = login.userName;
    LoginUserCode = login.userCode;
    ProviderName = QStringLiteral("DataSetProvider1");

    // Opening: the form is created, shows its first card and is painted.
    QList<double> opens;
    // Each pass builds a fresh form, which is destroyed at the end of the pass. The time covers
    // construction, show and one processEvents pass that lets it paint. Five samples feed the
    // median and the 95th percentile.
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        TFrmCustomerXinXi form;
        form.show();
        QApplication::processEvents();
        opens.push_back(timer.nsecsElapsed() / 1e6);
    }
    const Stats open = Stats::of(opens);
    out() << "open with first card: median " << open.median << " ms, 95th " << open.p95 << " ms (" << rowCount
          << " customers)\n";

    // A second, in-process handle on the same account-set file as the running server. All
    // reference timings go through it.
    JetDatabase reference;
    if (!reference.open(accountSetPath(server.folder(), QStringLiteral("1"))))
        die(reference.errorString());
    // One form serves every search. It is shown and settled before any timing, so its opening cost
    // stays out of the keystroke figures.
    TFrmCustomerXinXi form;
    form.show();
    QApplication::processEvents();
    out() << "\nkeystroke of the quick search (until the first match is on the card), 7 runs each:\n";
    out() << "typed\tregister median ms\t95th\tSQLite in-process median ms\tratio"
             "\tin-process without the trigram index ms\n";
    // Covers Chinese text, one letter, pinyin initials, full pinyin, a key prefix, a contact name,
    // a string meant to match nothing, and one with an apostrophe that the statement must quote.
    const QStringList typings = { QStringLiteral("北"), QStringLiteral("北京"), QStringLiteral("b"),
        QStringLiteral("bj"), QStringLiteral("bjhx"), QStringLiteral("beijing"),
        QStringLiteral("beijinghuaxia"), QStringLiteral("华夏科技"), QStringLiteral("KH0009"),
        QStringLiteral("联系人77"), QStringLiteral("zzzz"), QStringLiteral("O'Brien") };
    for (const QString& typed : typings) {
        QList<double> searches;
        QList<double> references;
        QList<double> withoutIndex;
        // The same statement with its LIKE alone, as it was before the trigram index.
        static const QRegularExpression indexed(
            QStringLiteral("T_KH_INFO\\.rowid in \\(select rowid from T_KH_INFO_FTS where [^)]*\\) and "));
        // Built once per typing, outside the timed runs. replace() edits the temporary that
        // searchQuery returned.
        const QString plain = form.searchQuery(typed, QStringLiteral("N_ID")).replace(indexed, QString());
        // Within each run the three timings interleave: the register, then the indexed statement,
        // then the stripped one.
        for (int run = 0; run < 7; ++run) {
            timer.restart();
            form.searchNow(typed);
            QApplication::processEvents();
            searches.push_back(timer.nsecsElapsed() / 1e6);
            // searchQuery is evaluated as an argument before referenceSearchMs starts its timer,
            // so building the statement is not timed.
            references.push_back(
                referenceSearchMs(reference, form.searchQuery(typed, QStringLiteral("N_ID"))));
            withoutIndex.push_back(referenceSearchMs(reference, plain));
        }
        const Stats s = Stats::of(searches);
        const Stats r = Stats::of(references);
        // The ratio is register median over reference median; 12 ms against 3 ms prints 4. A zero
        // reference median prints 0 instead of dividing by zero.
        out() << typed << '\t' << s.median << '\t' << s.p95 << '\t' << r.median << '\t'
              << (r.median > 0 ? s.median / r.median : 0) << '\t' << Stats::of(withoutIndex).median << '\n';
        // Flushed per typing, so the lines already measured are written out even if a later typing
        // runs long or dies.
        out().flush();
    }
    return 0;
}
