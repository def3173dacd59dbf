/*
 * Offers the price and quantity of one service for a sale and hands back the line with its amount.
 * setLine takes the service and any earlier price and quantity, keeps the whole line in m_line,
 * and loads into the grid the earlier sale lines stored under the same service code. While either
 * box changes, showAmount recomputes the amount label; confirm refuses the dialog until price,
 * quantity and their product are valid. line() then returns the kept line with the typed price,
 * quantity and amount, so the hidden size, model and material pass through unchanged.
 */
#include "client/sales/customerADDSaleProduct.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qxd {

TfrmcustomerADDSaleProduct::TfrmcustomerADDSaleProduct(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
    , ClientDataSetADD(new ClientDataSet(QStringLiteral("ClientDataSetADD"), this))
{
    setObjectName(QStringLiteral("frmcustomerADDSaleProduct"));
    setWindowTitle(QStringLiteral("添加服务"));
    // Attached to the data module's provider before OpenSQLText uses it.
    frmDataModule->attach(ClientDataSetADD, ProviderName);

    const auto label = [this](const char* name) {
        auto* shown = new QLabel(this);
        shown->setObjectName(QLatin1String(name));
        return shown;
    };
    Label1 = label("Label1");
    Label2 = label("Label2");
    Label3 = label("Label3");
    Label4 = label("Label4");
    Label5 = label("Label5");
    Label6 = label("Label6");
    // Label10 is the computed amount, shown in bold red beside "元".
    Label10 = label("Label10");
    Label10->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    // Digits and one decimal point: amounts cannot be typed negative.
    const auto amountBox = [this](const char* name, const QString& caption) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setAccessibleName(caption);
        box->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), box));
        return box;
    };
    Editjiage = amountBox("Editjiage", QStringLiteral("销售单价："));
    Editnum = amountBox("Editnum", QStringLiteral("销售数量："));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务编码："), Label1);
    form->addRow(QStringLiteral("服务名称："), Label2);
    form->addRow(QStringLiteral("计量单位："), Label6);
    // Size, model and material stay hidden and outside the form; m_line carries them.
    for (QLabel* hidden : { Label3, Label4, Label5 })
        hidden->hide();
    form->addRow(QStringLiteral("销售单价："), Editjiage);
    form->addRow(QStringLiteral("销售数量："), Editnum);
    auto* amount = new QHBoxLayout;
    amount->addWidget(Label10);
    amount->addWidget(new QLabel(QStringLiteral("元"), this));
    amount->addStretch();
    form->addRow(QStringLiteral("销售金额："), amount);

    DBGridEhADD = new DataGrid(this);
    DBGridEhADD->setObjectName(QStringLiteral("DBGridEhADD"));
    DBGridEhADD->setDataSet(ClientDataSetADD);
    DBGridEhADD->addColumn(QStringLiteral("N_XS_ID_FK"), QStringLiteral("销售单号"), 110);
    DBGridEhADD->addColumn(QStringLiteral("D_DATE_S"), QStringLiteral("销售日期"), 86, kDateFormat);
    DBGridEhADD->addColumn(QStringLiteral("N_PRO_SL"), QStringLiteral("销售数量"), 70);
    DBGridEhADD->addColumn(QStringLiteral("N_CS_MONEY"), QStringLiteral("销售单价"), 80, kAmountFormat);
    DBGridEhADD->addColumn(QStringLiteral("N_PRO_JE"), QStringLiteral("销售金额"), 90, kAmountFormat);
    auto* history = new QGroupBox(QStringLiteral("客户消费该服务记录"), this);
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->addWidget(DBGridEhADD);

    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(history, 1);
    layout->addLayout(rightAlignedButtons({ ButtonOK, ButtonCancel }));
    resize(520, 440);

    connect(Editjiage, &QLineEdit::textChanged, this, &TfrmcustomerADDSaleProduct::showAmount);
    connect(Editnum, &QLineEdit::textChanged, this, &TfrmcustomerADDSaleProduct::showAmount);
    connect(ButtonOK, &QPushButton::clicked, this, &TfrmcustomerADDSaleProduct::confirm);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // An empty line shows "0.00" and "1" and closes the history set.
    setLine({});
}

void TfrmcustomerADDSaleProduct::setLine(const sales::SaleLine& line)
{
    m_line = line;
    Label1->setText(line.code);
    Label2->setText(line.name);
    Label3->setText(line.size);
    Label4->setText(line.model);
    Label5->setText(line.material);
    Label6->setText(line.unit);
    // Stored lines keep their price and quantity; only empty ones get defaults.
    Editjiage->setText(line.price.isEmpty() ? QStringLiteral("0.00") : line.price);
    Editnum->setText(line.quantity.isEmpty() ? QStringLiteral("1") : line.quantity);
    showAmount();
    // Without a service code there is nothing to look up, and the previous service's history must
    // not stay listed.
    if (line.code.isEmpty()) {
        ClientDataSetADD->Close();
        return;
    }
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        // The history is filtered only by the service code; the left join keeps lines whose sale
        // row is missing, with an empty sale date.
        OpenSQLText(*ClientDataSetADD,
            QStringLiteral("select T_KH_XS.D_DATE_S, T_KH_CP_XSJL.* from T_KH_CP_XSJL left join T_KH_XS on "
                           "T_KH_CP_XSJL.N_XS_ID_FK = T_KH_XS.N_ID where N_PRO_ID_FK = %1")
                .arg(sqlQuote(line.code)));
    });
}

sales::SaleLine TfrmcustomerADDSaleProduct::line() const
{
    sales::SaleLine line = m_line;
    line.price = Editjiage->text().trimmed();
    line.quantity = Editnum->text().trimmed();
    const auto amount = sales::lineAmountCents(line.quantity, line.price);
    // An amount that cannot be worked out is returned empty rather than as zero.
    line.amount = amount ? money::text(*amount) : QString();
    return line;
}

void TfrmcustomerADDSaleProduct::showAmount()
{
    // The same computation as line(), so the label matches what the caller receives.
    const auto amount = sales::lineAmountCents(Editnum->text().trimmed(), Editjiage->text().trimmed());
    // Whenever no amount can be computed, the label falls back to 0.00.
    Label10->setText(amount ? money::text(*amount) : QStringLiteral("0.00"));
}

// A price with more than two decimals or an empty box would store an amount
// other than the one shown, so they are refused here.
void TfrmcustomerADDSaleProduct::confirm()
{
    const QString price = Editjiage->text().trimmed();
    const QString quantity = Editnum->text().trimmed();
    // Checked in order price, quantity, amount; the first failure keeps the dialog open with the
    // cursor in the box to correct.
    if (!money::parseCents(price)) {
        Dialogs::information(this, QStringLiteral("销售单价不是有效的金额（最多两位小数）！"));
        Editjiage->setFocus();
        return;
    }
    if (!sales::isQuantity(quantity)) {
        Dialogs::information(this, QStringLiteral("销售数量不是有效的数量（最多四位小数）！"));
        Editnum->setFocus();
        return;
    }
    // Both parts are valid here, so a missing amount means the product does not fit, hence the
    // "too large" message.
    if (!sales::lineAmountCents(quantity, price)) {
        Dialogs::information(this, QStringLiteral("销售金额过大！"));
        Editnum->setFocus();
        return;
    }
    accept();
}

} // namespace qxd
