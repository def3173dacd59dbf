/*
 * A modal list of the appointments due for the logged-in user. The due condition comes from
 * TfrmCustomerManagement::appointmentReminderCondition, with the server's clock. The constructor
 * registers the form in g_list, attaches ADOQryTotal to the data module and reads the list once;
 * loaded() tells whether that read worked, and showDueAppointments deletes the form when it did
 * not. Signing off updates T_KH_YUYUE through the data module's shared command query and then
 * rereads the list. Viewing opens the card read-only and rereads in the same way.
 */
#include "client/sales/KeHuYuYueTiXing.h"

#include "client/main/CustomerManagement.h"
#include "client/sales/KeHuYuYue.h"
#include "client/sales/KeHuYuYueQry.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

namespace {
// The QPointer becomes null on its own when the form is destroyed, so current() never returns a
// deleted form.
QPointer<TFrmKeHuYuYueTiXing> g_list;
const QString kSignOffQuestion = QStringLiteral("签收后将不再提示，确实要签收吗？");
const QString kSignOffFailure = QStringLiteral("签收失败！");
const QString kLoadFailure = QStringLiteral("读取数据失败！");

// The server clock is passed as a callable. Each call of dueCondition asks for the condition
// afresh, which signOffAll relies on.
QString dueCondition()
{
    return TfrmCustomerManagement::appointmentReminderCondition(LoginUserCode, [] { return ServerNow(); });
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
}

TFrmKeHuYuYueTiXing::TFrmKeHuYuYueTiXing(QWidget* parent)
    : QDialog(
        parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    // The newest form replaces any earlier one as current().
    g_list = this;
    setObjectName(QStringLiteral("FrmKeHuYuYueTiXing"));
    setWindowTitle(QStringLiteral("客户预约提醒"));
    ADOQryTotal = new ClientDataSet(QStringLiteral("ADOQryTotal"), this);
    frmDataModule->attach(ADOQryTotal, ProviderName);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    Button1 = button("Button1", QStringLiteral("单条签收"), panel);
    Button2 = button("Button2", QStringLiteral("全部签收"), panel);
    Button4 = button("Button4", QStringLiteral("查看"), panel);
    Button3 = button("Button3", QStringLiteral("关闭"), panel);
    auto* buttons = new QHBoxLayout(panel);
    for (QPushButton* b : { Button1, Button2, Button4, Button3 })
        buttons->addWidget(b);
    buttons->addStretch(1);

    DBGridTotal = new DataGrid(this);
    DBGridTotal->setObjectName(QStringLiteral("DBGridTotal"));
    DBGridTotal->setDataSet(ADOQryTotal);
    addAppointmentColumns(DBGridTotal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->addWidget(DBGridTotal, 1);
    resize(800, 420);

    connect(Button1, &QPushButton::clicked, this, &TFrmKeHuYuYueTiXing::signOffCurrent);
    connect(Button2, &QPushButton::clicked, this, &TFrmKeHuYuYueTiXing::signOffAll);
    connect(Button4, &QPushButton::clicked, this, &TFrmKeHuYuYueTiXing::viewCurrent);
    connect(DBGridTotal, &DataGrid::rowDoubleClicked, this, &TFrmKeHuYuYueTiXing::viewCurrent);
    connect(Button3, &QPushButton::clicked, this, &QWidget::close);

    // The server's time is read once here; the list is read again with it.
    m_loaded = RunShowingFailure(this, kLoadFailure, [this] {
        OpenSQLText(*ADOQryTotal, QStringLiteral("select * from T_KH_YUYUE where ") + dueCondition());
    });
}

TFrmKeHuYuYueTiXing::~TFrmKeHuYuYueTiXing()
{
    if (g_list == this)
        g_list = nullptr;
}

TFrmKeHuYuYueTiXing* TFrmKeHuYuYueTiXing::current()
{
    return g_list;
}

// The statement with its condition as read in the constructor is run again, so appointments that
// fell due later appear only in a new list. An empty key skips Locate.
bool TFrmKeHuYuYueTiXing::reopen(const QString& key)
{
    const QString sql = ADOQryTotal->commandText();
    return RunShowingFailure(this, kLoadFailure, [&] {
        OpenSQLText(*ADOQryTotal, sql);
        if (!key.isEmpty())
            ADOQryTotal->Locate(QStringLiteral("N_ID"), key);
    });
}

// The caller's where clause is appended as given. The sign-off date is the server's date, not the
// client's. A failed update shows kSignOffFailure and skips the reread.
bool TFrmKeHuYuYueTiXing::signOff(const QString& where)
{
    const bool done = RunShowingFailure(this, kSignOffFailure, [&] {
        const QString today = ServerDateText(QStringLiteral("Date"));
        ExecSQLText(*frmDataModule->ADOQryComm,
            QStringLiteral("update T_KH_YUYUE set D_QS_DATE = ") + sqlQuote(today)
                + QStringLiteral(", N_QS_ID_FK = '已签收' where ") + where);
    });
    return done && reopen();
}

bool TFrmKeHuYuYueTiXing::signOffCurrent()
{
    // An empty list or no current row returns false without asking.
    if (!ADOQryTotal->Active() || ADOQryTotal->IsEmpty() || ADOQryTotal->currentRow() < 0)
        return false;
    if (!Dialogs::question(this, kSignOffQuestion, QStringLiteral("提示")))
        return false;
    const QString key = ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString();
    // Only the current row's N_ID is signed off, quoted by sqlQuote.
    return signOff(QStringLiteral("N_ID = ") + sqlQuote(key));
}

bool TFrmKeHuYuYueTiXing::signOffAll()
{
    if (!Dialogs::question(this, kSignOffQuestion, QStringLiteral("提示")))
        return false;
    // Fresh server times: appointments that fell due since the list was read go too.
    QString condition;
    // Reading the condition can fail on the server. That shows kSignOffFailure, and nothing is
    // updated.
    if (!RunShowingFailure(this, kSignOffFailure, [&] { condition = dueCondition(); }))
        return false;
    return signOff(condition);
}

void TFrmKeHuYuYueTiXing::viewCurrent()
{
    if (!ADOQryTotal->Active() || ADOQryTotal->IsEmpty() || ADOQryTotal->currentRow() < 0)
        return;
    const QString key = ADOQryTotal->FieldByName(QStringLiteral("N_ID")).AsString();
    {
        // The block destroys the read-only card before reopen relocates the same appointment.
        TFrmKeHuYuYue card(this, key, true);
        card.exec();
    }
    reopen(key);
}

void showDueAppointments(QWidget* parent)
{
    auto* list = new TFrmKeHuYuYueTiXing(parent);
    // With WA_DeleteOnClose set, closing the shown list deletes it.
    list->setAttribute(Qt::WA_DeleteOnClose);
    if (!list->loaded()) {
        delete list; // the user has been told why
        return;
    }
    list->exec();
}

} // namespace qxd
