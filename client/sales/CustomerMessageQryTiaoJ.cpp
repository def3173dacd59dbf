/*
 * Builds the advanced-query dialog for customer messages and fills its three customer lists from
 * the dictionary. It turns the chosen date range and list values into one select statement. The
 * statement is opened on the data set handed in by the caller, so the caller's list shows the
 * filtered messages once the dialog is accepted; a failed open keeps the dialog open.
 */
#include "client/sales/CustomerMessageQryTiaoJ.h"

#include "client/customers/DictionaryLists.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/DialogFrame.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

namespace {
// Every list starts with this entry, and while it is chosen, statement() adds no condition for
// that list.
const QString kAll = QStringLiteral("全部");

QComboBox* listBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItem(kAll);
    return box;
}
}

TFrmCustomerMessageQryTiaoJ::TFrmCustomerMessageQryTiaoJ(QWidget* parent, ClientDataSet* messages)
    : QDialog(parent, kFixedDialogFrame)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("FrmCustomerMessageQryTiaoJ"));
    setWindowTitle(QStringLiteral("高级查询"));
    const QDate today = QDate::currentDate();
    // The defaults cover the current month up to today: on the 17th the range starts on the 1st.
    // Either picker may be blanked to drop its bound.
    DateTimePicker1 = new BlankableDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDateValue(QDate(today.year(), today.month(), 1));
    DateTimePicker2 = new BlankableDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setDateValue(today);
    ComboBoxType = listBox("ComboBoxType", this);
    ComboBoxState = listBox("ComboBoxState", this);
    ComboBox1 = listBox("ComboBox1", this);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("提醒时间从："), DateTimePicker1);
    fields->addRow(QStringLiteral("到："), DateTimePicker2);
    fields->addRow(QStringLiteral("客户类型："), ComboBoxType);
    fields->addRow(QStringLiteral("客户状态："), ComboBoxState);
    fields->addRow(QStringLiteral("客户阶段："), ComboBox1);
    auto* buttons = rightAlignedButtons({ Button1, Button2 });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedSize(320, 240);

    // A failed dictionary read is reported, but the dialog still opens, with each list holding
    // only the "全部" entry.
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [this] {
        ComboBoxType->addItems(dictionaryEntries(DictionaryKey::CustomerKind));
        ComboBoxState->addItems(dictionaryEntries(DictionaryKey::State));
        ComboBox1->addItems(dictionaryEntries(DictionaryKey::Stage));
    });

    connect(Button1, &QPushButton::clicked, this, &TFrmCustomerMessageQryTiaoJ::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrmCustomerMessageQryTiaoJ::statement() const
{
    QString sql = QStringLiteral(
        "select T_KH_ACTION.*,N_KH_S_NAME from T_KH_ACTION left join T_KH_INFO on T_KH_INFO.N_ID = "
        "T_KH_ACTION.N_KH_ID_FK WHERE T_KH_ACTION.N_LOG = '主'");
    // datediff('d', a, b) counts the days from a to b, so "<= 0" keeps reminders on or after the
    // from date and ">= 0" below keeps those on or before the to date; both bounds include their
    // own day.
    if (!DateTimePicker1->isBlank())
        sql += QStringLiteral(" AND datediff('d',T_KH_ACTION.D_DATE,") + sqlQuote(DateTimePicker1->dateText())
            + QStringLiteral(") <= 0");
    if (!DateTimePicker2->isBlank())
        sql += QStringLiteral(" AND datediff('d',T_KH_ACTION.D_DATE,") + sqlQuote(DateTimePicker2->dateText())
            + QStringLiteral(") >= 0");
    // Conditions join with AND, so choosing both a type and a stage keeps only customers that
    // match both.
    const auto condition = [&sql](const QComboBox* box, const char* column) {
        if (box->currentText() != kAll)
            sql += QStringLiteral(" and T_KH_INFO.") + QLatin1String(column) + QStringLiteral(" = ")
                + sqlQuote(box->currentText());
    };
    condition(ComboBoxType, "N_KY_TYPE");
    condition(ComboBox1, "N_KY_PHASE");
    condition(ComboBoxState, "N_STATE");
    // The highest message ids come first.
    return sql + QStringLiteral(" order by T_KH_ACTION.N_ID desc");
}

void TFrmCustomerMessageQryTiaoJ::confirm()
{
    const QString sql = statement();
    // The dialog closes only when the open succeeded; on failure the message is shown and the
    // choices stay for another try.
    if (RunShowingFailure(this, QStringLiteral("查询失败！"), [&] { OpenSQLText(*m_messages, sql); }))
        accept();
}

} // namespace qxd
