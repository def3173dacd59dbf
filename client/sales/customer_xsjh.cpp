/*
 * Builds and runs the entry dialog of one sales opportunity. The constructor lays out and wires
 * the controls, loadStages fills the stage combo from the dictionary, and setOpportunity fills
 * every control from a stored row. The expected amount is held as cents in m_amountCents, and
 * m_lineCents keeps, row for row with ListBox1, the price each service line added, so removing a
 * line takes back exactly what it added. The probability shown follows the combo's text. save
 * checks the stage, runs the caller's store function and accepts the dialog only when that did not
 * fail.
 */
#include "client/sales/customer_xsjh.h"

#include "client/sales/select_Product2.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/kit/Picker.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

namespace {
// "添加" and "删除" read top to bottom beside the list.
QString vertical(const QString& caption)
{
    // Puts a newline between each pair of characters of the trimmed caption, so "添加 " becomes "添",
    // newline, "加"; trimming drops the trailing blank, and an empty caption gives an empty string.
    QString text;
    for (const QChar c : caption.trimmed()) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += c;
    }
    return text;
}
} // namespace

Tfrmcustomer_xsjh::Tfrmcustomer_xsjh(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("frmcustomer_xsjh"));
    setWindowTitle(QStringLiteral("销售机会"));

    GroupBox1 = new QGroupBox(QStringLiteral("销售机会信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setAccessibleName(QStringLiteral("机会阶段"));
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("预期机率："), GroupBox1);
    LabeledEdit2->setReadOnly(true);
    LabeledEdit2->setText(QStringLiteral("0.00%"));
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("服务列表"));
    BitBtn1 = new QPushButton(vertical(QStringLiteral("添加 ")), GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAccessibleName(QStringLiteral("添加"));
    BitBtn2 = new QPushButton(vertical(QStringLiteral("删除")), GroupBox1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAccessibleName(QStringLiteral("删除"));
    // Narrow and tall to fit the vertical captions; autoDefault is off so Enter reaches "保存", the
    // dialog's default button.
    for (QPushButton* button : { BitBtn1, BitBtn2 }) {
        button->setAutoDefault(false);
        button->setFixedWidth(32);
        button->setMinimumHeight(60);
    }
    // The amount is the sum of the services' prices: shown, not typed.
    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("预期金额："), GroupBox1);
    LabeledEdit1->setReadOnly(true);
    LabeledEdit1->setText(QStringLiteral("￥0"));
    LabeledEdit3 = new LabeledEdit(QStringLiteral("LabeledEdit3"), QStringLiteral("业 务 员："), GroupBox1);
    Button3 = new QPushButton(QStringLiteral("..."), GroupBox1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAccessibleName(QStringLiteral("选择业务员"));
    Button3->setAutoDefault(false);
    Button3->setFixedWidth(28);
    DBDateTimeEditEh1 = new BlankableDateEdit(GroupBox1);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh1->setAccessibleName(QStringLiteral("现阶段完成日期"));
    DBDateTimeEditEh1->setDateValue(QDate::currentDate());
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("备注"));
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(60);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* services = new QHBoxLayout;
    services->addWidget(ListBox1, 1);
    auto* serviceButtons = new QVBoxLayout;
    serviceButtons->addWidget(BitBtn1);
    serviceButtons->addWidget(BitBtn2);
    serviceButtons->addStretch(1);
    services->addLayout(serviceButtons);
    auto* salesperson = new QHBoxLayout;
    salesperson->setSpacing(2);
    salesperson->addWidget(LabeledEdit3, 1);
    salesperson->addWidget(Button3);
    auto* fields = new QFormLayout(GroupBox1);
    fields->addRow(QStringLiteral("客户名称："), Label2);
    fields->addRow(QStringLiteral("机会阶段："), ComboBox1);
    fields->addRow(LabeledEdit2->EditLabel(), LabeledEdit2);
    fields->addRow(QStringLiteral("服务列表："), services);
    fields->addRow(LabeledEdit1->EditLabel(), LabeledEdit1);
    fields->addRow(LabeledEdit3->EditLabel(), salesperson);
    fields->addRow(QStringLiteral("现阶段完\n成日期："), DBDateTimeEditEh1);
    fields->addRow(QStringLiteral("备    注："), Memo1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(rightAlignedButtons({ Button1, Button2 }));
    setFixedSize(440, 480);

    // Any change of the stage text, whether chosen from the list or typed, shows the probability
    // again from m_stages.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &Tfrmcustomer_xsjh::showProbability);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmcustomer_xsjh::pickService);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmcustomer_xsjh::removeSelectedService);
    connect(Button3, &QPushButton::clicked, this, &Tfrmcustomer_xsjh::pickSalesperson);
    connect(Button1, &QPushButton::clicked, this, &Tfrmcustomer_xsjh::save);
    // "取消" rejects at once and never calls the store function.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfrmcustomer_xsjh::loadStages()
{
    // On a read failure RunShowingFailure shows the message, the combo is left as it was and false
    // goes back to the caller.
    if (!RunShowingFailure(
            this, QStringLiteral("读取数据失败！"), [this] { m_stages = opportunityStages(); }))
        return false;
    // Signals are blocked while the combo is refilled, so showProbability is not run once per
    // item; it runs once below instead.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->clear();
    for (const OpportunityStage& stage : m_stages)
        ComboBox1->addItem(stage.name);
    // With no stages the combo has no current item (-1), and the probability then shows blank.
    ComboBox1->setCurrentIndex(m_stages.isEmpty() ? -1 : 0);
    showProbability();
    return true;
}

void Tfrmcustomer_xsjh::setCustomerName(const QString& fullName)
{
    Label2->setText(fullName);
}

void Tfrmcustomer_xsjh::setOpportunity(const Opportunity& opportunity)
{
    // A stored stage still in the list selects its row; setEditText then sets the text exactly as
    // stored, which also covers a stage the dictionary no longer has.
    if (const OpportunityStage* stage = findStage(m_stages, opportunity.stage))
        ComboBox1->setCurrentIndex(int(stage - m_stages.constData()));
    ComboBox1->setEditText(opportunity.stage);
    // The probability as stored, which the stage may have had before the dictionary changed.
    LabeledEdit2->setText(opportunity.probability.isEmpty() ? QString() : opportunity.probability + u'%');
    // The list and m_lineCents are cleared together so they keep the same length and order.
    ListBox1->clear();
    m_lineCents.clear();
    if (!opportunity.services.isEmpty()) {
        const QStringList names = opportunity.services.split(u',');
        ClientDataSet& read = *frmDataModule->ADOQryComm2;
        for (const QString& name : names) {
            // The price the line stands for: the service's price now, 0 when it is gone.
            qint64 cents = 0;
            // A failed lookup is swallowed: the line is still added, standing for 0 cents. When
            // several items share the name, the one with the lowest WZCODE gives the price.
            try {
                OpenSQLText(read,
                    QStringLiteral("select WZDJ from JCGL_WZWH where WZMC = %1 order by WZCODE")
                        .arg(sqlQuote(name)));
                if (!read.IsEmpty())
                    cents = money::centsOf(read.Fields(0).Value());
            } catch (const DataError&) {
            }
            ListBox1->addItem(name);
            m_lineCents << cents;
        }
        ListBox1->setCurrentRow(0);
    }
    // The amount is the stored F_JE, not the sum of the looked-up prices, so the two can differ:
    // with 50000 cents stored and one line now priced 30000, removing that line leaves 20000.
    m_amountCents = money::centsOf(opportunity.amount);
    showAmount();
    LabeledEdit3->setText(opportunity.salesperson);
    // An invalid stored date leaves the date blank instead of keeping today's date set by the
    // constructor.
    if (opportunity.completion.isValid())
        DBDateTimeEditEh1->setDateValue(opportunity.completion);
    else
        DBDateTimeEditEh1->setBlank();
    Memo1->setPlainText(opportunity.remark);
}

QString Tfrmcustomer_xsjh::stageText() const
{
    return ComboBox1->currentText().trimmed();
}

QString Tfrmcustomer_xsjh::servicesText() const
{
    QStringList names;
    for (int i = 0; i < ListBox1->count(); ++i)
        names << ListBox1->item(i)->text();
    return names.join(u',');
}

std::optional<QString> Tfrmcustomer_xsjh::probability() const
{
    // A stage typed by hand that the list lacks finds nothing, so no probability is returned and
    // the box shows blank.
    const OpportunityStage* stage = findStage(m_stages, stageText());
    return stage ? stage->probability : std::nullopt;
}

QString Tfrmcustomer_xsjh::salesperson() const
{
    return LabeledEdit3->text().trimmed();
}

QString Tfrmcustomer_xsjh::completionText() const
{
    return DBDateTimeEditEh1->dateText();
}

QString Tfrmcustomer_xsjh::remark() const
{
    return Memo1->toPlainText();
}

void Tfrmcustomer_xsjh::showProbability()
{
    const std::optional<QString> percent = probability();
    LabeledEdit2->setText(percent ? *percent + u'%' : QString());
}

void Tfrmcustomer_xsjh::showAmount()
{
    LabeledEdit1->setText(QStringLiteral("￥") + money::text(m_amountCents));
}

void Tfrmcustomer_xsjh::pickService()
{
    // Nothing is added when the picker closes without a choice; the price text of the chosen row
    // is turned into cents.
    if (const auto service = pick<TfrmSelect_Product2>(this))
        addService(service->name, money::centsOf(service->price));
}

void Tfrmcustomer_xsjh::addService(const QString& name, qint64 priceCents)
{
    ListBox1->addItem(name);
    m_lineCents << priceCents;
    // The selection goes back to the first row after each add, not to the new line.
    ListBox1->setCurrentRow(0);
    m_amountCents += priceCents;
    showAmount();
}

// The line takes back the price it added, whatever the item master says now.
void Tfrmcustomer_xsjh::removeSelectedService()
{
    const int row = ListBox1->currentRow();
    // No selection (-1), or a row with no matching price entry, does nothing.
    if (row < 0 || row >= m_lineCents.size())
        return;
    delete ListBox1->takeItem(row);
    // The amount never goes below zero: an amount of 20000 with a 30000 line removed becomes 0,
    // not -10000.
    m_amountCents = qMax<qint64>(0, m_amountCents - m_lineCents.takeAt(row));
    showAmount();
    // The first row is selected again so "删除" keeps working without a new click.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void Tfrmcustomer_xsjh::pickSalesperson()
{
    if (const auto person = pick<TfrmSelect_Person>(this))
        LabeledEdit3->setText(person->name);
}

bool Tfrmcustomer_xsjh::save()
{
    // The stage is the only required field; it is checked before the store runs.
    if (stageText().isEmpty()) {
        Dialogs::information(this, QStringLiteral("请输入机会阶段!"));
        ComboBox1->setFocus();
        return false;
    }
    // With no store set, saving just accepts. When the store throws, "保存失败！" is shown and the
    // dialog stays open with its entry.
    if (m_store && !RunShowingFailure(this, QStringLiteral("保存失败！"), m_store))
        return false;
    accept();
    return true;
}

} // namespace qxd
