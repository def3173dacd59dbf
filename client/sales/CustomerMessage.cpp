/*
 * Runs the entry dialog for one customer reminder. The constructor builds the form, lists the
 * addressees and starts in mode 1 (new); setMessage switches to mode 2 and fills the fields from a
 * stored row. save runs writeMessage in a transaction and accepts the dialog only when it
 * succeeds. In mode 1 writeMessage inserts a row numbered "TX" plus the next bill number of
 * T_KH_ACTION with N_LOG 主. In mode 2 it first checks that the row still exists and then updates
 * it by N_ID.
 */
#include "client/sales/CustomerMessage.h"

#include "client/customers/SelectCustomer.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/Picker.h"
#include "common/ui/DialogFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

namespace {
const QString kEverybody = QStringLiteral("全体人员");
const QString kLogSubsystem = QStringLiteral("客户管理");
}

TFrmCustomerMessage::TFrmCustomerMessage(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("FrmCustomerMessage"));
    setWindowTitle(QStringLiteral("客户提醒"));

    GroupBox1 = new QGroupBox(QStringLiteral("提醒信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true); // filled by the customer picker
    BitBtn1 = new QPushButton(QStringLiteral("..."), GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFixedWidth(30);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false); // only a listed addressee
    DBDateTimeEditEh1 = new QDateTimeEdit(QDateTime::currentDateTime(), GroupBox1);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh1->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    DBDateTimeEditEh1->setCalendarPopup(true);
    CheckBox1 = new QCheckBox(QStringLiteral("是否提醒"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("关闭"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(Edit1, 1);
    customerRow->addWidget(BitBtn1);
    auto* fields = new QFormLayout(GroupBox1);
    fields->addRow(QStringLiteral("客户名称："), customerRow);
    fields->addRow(QStringLiteral("提醒内容："), Memo1);
    fields->addRow(QStringLiteral("提醒对象："), ComboBox1);
    fields->addRow(QStringLiteral("提醒时间："), DBDateTimeEditEh1);
    fields->addRow(QString(), CheckBox1);
    auto* buttons = rightAlignedButtons({ Button1, Button2 });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    setFixedSize(420, 330);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrmCustomerMessage::chooseCustomer);
    connect(Button1, &QPushButton::clicked, this, &TFrmCustomerMessage::save);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);

    // The Tag property mirrors m_mode, which is 1 here; setMessage sets both to 2.
    Button1->setProperty("Tag", m_mode);
    // Index 0 is always 全体人员, so a new message starts addressed to everybody.
    loadAddressees();
}

// "全体人员", then every user name once, in the order the server returns them.
void TFrmCustomerMessage::loadAddressees()
{
    ComboBox1->addItem(kEverybody);
    // If reading the users fails, the failure is shown and the box keeps only 全体人员; the dialog
    // still opens.
    RunShowingFailure(this, QStringLiteral("读取用户失败！"), [this] {
        ClientDataSet& users = *frmDataModule->ADOQryComm;
        OpenSQLText(users, QStringLiteral("select YHCODE, YHMC from YH"));
        for (; !users.Eof(); users.Next()) {
            const QString name = users.FieldByName(QStringLiteral("YHMC")).AsString();
            // A name is added only once, compared exactly and case-sensitively.
            if (ComboBox1->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
                ComboBox1->addItem(name);
        }
    });
    ComboBox1->setCurrentIndex(0);
}

void TFrmCustomerMessage::setMessage(const Message& message)
{
    // Mode 2 makes writeMessage update the row whose N_ID is m_number instead of inserting a new
    // one.
    m_mode = 2;
    Button1->setProperty("Tag", m_mode);
    m_number = message.number;
    m_customerKey = message.customerKey;
    Edit1->setText(message.customerName);
    Memo1->setPlainText(message.content);
    int object = ComboBox1->findText(message.object, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (object < 0 && !message.object.isEmpty()) {
        // A user since removed: kept, so saving does not readdress the message.
        ComboBox1->addItem(message.object);
        object = ComboBox1->count() - 1;
    }
    // qMax turns an empty addressee (index -1) into index 0, 全体人员.
    ComboBox1->setCurrentIndex(qMax(object, 0));
    // The stored time is tried with seconds first, then as a date only, which gives midnight. If
    // neither parses, the edit keeps the current time set in the constructor.
    const QDateTime when = QDateTime::fromString(message.when, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDateTime day = QDateTime::fromString(message.when, QStringLiteral("yyyy-MM-dd"));
    if (when.isValid())
        DBDateTimeEditEh1->setDateTime(when);
    else if (day.isValid())
        DBDateTimeEditEh1->setDateTime(day);
    CheckBox1->setChecked(message.active);
}

void TFrmCustomerMessage::chooseCustomer()
{
    // A picker closed without a choice leaves the customer key and name unchanged.
    if (const auto customer = pick<TFrmSelectCustomer>(this)) {
        m_customerKey = customer->key;
        Edit1->setText(customer->shortName);
    }
}

void TFrmCustomerMessage::writeMessage(const QString& active, const QString& when)
{
    ClientDataSet& comm = *frmDataModule->ADOQryComm;
    SqlRow row;
    // These fields are shared by insert and update. D_DATE is the "yyyy/MM/dd HH:mm:ss" text from
    // save, D_R_DATE is the server date, and the registrant comes from the login state, so a
    // modification re-registers the current user.
    row.set(QStringLiteral("N_KH_ID_FK"), m_customerKey)
        .set(QStringLiteral("N_CONTET"), Memo1->toPlainText())
        .set(QStringLiteral("N_OBJECT"), ComboBox1->currentText())
        .set(QStringLiteral("D_DATE"), when)
        .set(QStringLiteral("N_ACCPET"), active)
        .set(QStringLiteral("D_R_DATE"), ServerDateText(QStringLiteral("Date")))
        .set(QStringLiteral("N_REG_NAME"), LoginUserName)
        .set(QStringLiteral("N_REG_ID_FK"), LoginUserCode);
    if (m_mode == 1) {
        // The number is allocated inside the transaction of save; a rollback makes save restore
        // m_number.
        const QString number = QStringLiteral("TX") + NextBillNo(QStringLiteral("T_KH_ACTION"), 1);
        row.set(QStringLiteral("N_ID"), number).set(QStringLiteral("N_LOG"), QStringLiteral("主"));
        ExecSQLText(comm, row.insertInto(QStringLiteral("T_KH_ACTION")));
        WriteLog(kLogSubsystem, QStringLiteral("新增客户提醒") + number, QStringLiteral("新增"));
        // number() then reports the new message, and the list uses it to locate the row.
        m_number = number;
        return;
    }
    // A message deleted meanwhile is not "saved" by an update that matches nothing.
    OpenSQLText(*frmDataModule->ADOQryComm2,
        QStringLiteral("select N_ID from T_KH_ACTION where N_ID = ") + sqlQuote(m_number));
    if (frmDataModule->ADOQryComm2->IsEmpty())
        throw DataError(QStringLiteral("提醒 %1 已不存在（可能已被删除）。").arg(m_number));
    ExecSQLText(
        comm, row.updateOf(QStringLiteral("T_KH_ACTION"), QStringLiteral("N_ID = ") + sqlQuote(m_number)));
    WriteLog(kLogSubsystem, QStringLiteral("修改客户提醒") + m_number, QStringLiteral("修改"));
}

bool TFrmCustomerMessage::save()
{
    // Stored in N_ACCPET. The reminder thread selects only rows with 是.
    const QString active = CheckBox1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    const QString when = DBDateTimeEditEh1->dateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // Kept because writeMessage sets m_number before the transaction is known to have committed.
    const QString numberBefore = m_number;
    const bool saved = RunShowingFailure(
        this, QStringLiteral("保存失败!"), [&] { RunInTransaction([&] { writeMessage(active, when); }); });
    if (!saved) {
        m_number = numberBefore; // a new message keeps no number of a rolled-back save
        return false;
    }
    // Accepted only after a stored message, so callers can test exec() == Accepted before reading
    // number().
    accept();
    return true;
}

} // namespace qxd
