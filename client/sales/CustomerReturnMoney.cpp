/*
 * A dialog that records one repayment against a sale. The caller constructs it, calls prepare with
 * the sale number, the customer's short name and the owed amount as text, and runs it only if
 * prepare returned true. prepare also draws the new repayment number, prefixed "HK". save checks
 * the amount and the salesperson, checks a non-negative amount against the owed amount shown, asks
 * for confirmation and then stores a sales::Repayment through sales::addRepayment. The dialog is
 * accepted only when that store succeeds.
 */
#include "client/sales/CustomerReturnMoney.h"

#include "client/sales/SaleBook.h"
#include "client/sales/SaleFormParts.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/kit/FormHelp.h"
#include "common/kit/PickButton.h"
#include "common/kit/Picker.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qxd {

TFrmCustomerReturnMoney::TFrmCustomerReturnMoney(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("FrmCustomerReturnMoney"));
    setWindowTitle(QStringLiteral("添加还款"));

    Label5 = new QLabel(QStringLiteral("销售单号："), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    LabeledEditBH = new LabeledEdit(QStringLiteral("LabeledEditBH"), QStringLiteral("还款单号："), this);
    LabeledEditKHMC = new LabeledEdit(QStringLiteral("LabeledEditKHMC"), QStringLiteral("客户名称："), this);
    for (LabeledEdit* readOnly : { LabeledEditBH, LabeledEditKHMC })
        readOnly->setReadOnly(true);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Label6 = new QLabel(QStringLiteral("元"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    LabeledEditHKJE = new LabeledEdit(QStringLiteral("LabeledEditHKJE"), QStringLiteral("还款金额："), this);
    // Digits, one point and a leading minus: a negative repayment corrects one.
    LabeledEditHKJE->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d*\\.?\\d*")), LabeledEditHKJE));
    // The picker shows the same yyyy-MM-dd form that save writes into the repayment.
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setAccessibleName(QStringLiteral("还款日期："));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    LabeledEditYWY = new LabeledEdit(QStringLiteral("LabeledEditYWY"), QStringLiteral("业务员："), this);
    BitBtn1 = pickButton("BitBtn1", QStringLiteral("选择业务员"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("备    注："));
    Memo1->setFixedHeight(60);

    auto* group = new QGroupBox(QStringLiteral("还款信息"), this);
    auto* form = new QFormLayout(group);
    form->addRow(Label5);
    form->addRow(LabeledEditBH->EditLabel(), LabeledEditBH);
    form->addRow(LabeledEditKHMC->EditLabel(), LabeledEditKHMC);
    auto* owed = new QHBoxLayout;
    owed->setSpacing(3);
    owed->addWidget(Label3);
    owed->addWidget(Label6);
    owed->addStretch();
    form->addRow(QStringLiteral("欠款金额："), owed);
    form->addRow(LabeledEditHKJE->EditLabel(), LabeledEditHKJE);
    form->addRow(QStringLiteral("还款日期："), DateTimePicker1);
    auto* salesperson = new QHBoxLayout;
    salesperson->addWidget(LabeledEditYWY, 1);
    salesperson->addWidget(BitBtn1);
    form->addRow(LabeledEditYWY->EditLabel(), salesperson);
    form->addRow(QStringLiteral("备    注："), Memo1);

    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter triggers "保存"; "关闭" is kept from becoming the default button when focused.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("关闭"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(rightAlignedButtons({ Button1, Button2 }));
    setFixedSize(400, 380);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (const auto person = pick<TfrmSelect_Person>(this))
            LabeledEditYWY->setText(person->name);
    });
    // The bool that save returns is dropped by this connection; the dialog closes only through
    // accept() inside save.
    connect(Button1, &QPushButton::clicked, this, &TFrmCustomerReturnMoney::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    installHelpKey(this);
}

// The labels are filled before the number is drawn, so they are set even when drawing fails. A
// false return means the failure was already shown, and the caller then returns without exec().
bool TFrmCustomerReturnMoney::prepare(
    const QString& saleNumber, const QString& customerShortName, const QString& owed)
{
    m_saleNumber = saleNumber;
    Label5->setText(QStringLiteral(" 产品销售单号：") + saleNumber);
    LabeledEditKHMC->setText(customerShortName);
    // The owed amount is kept only as this label's text, and save parses it back from here.
    Label3->setText(owed);
    return RunShowingFailure(this, QStringLiteral("读取数据失败！"), [this] {
        LabeledEditBH->setText(QStringLiteral("HK") + NextBillNo(QStringLiteral("T_KH_XSHK"), 1));
    });
}

bool TFrmCustomerReturnMoney::save()
{
    // The trimmed text is written back, so the box shows exactly what is then checked and parsed.
    LabeledEditHKJE->setText(LabeledEditHKJE->text().trimmed());
    if (LabeledEditHKJE->text().isEmpty()) {
        Dialogs::information(this, QStringLiteral("还款金额，不能为空！"));
        LabeledEditHKJE->setFocus();
        return false;
    }
    if (LabeledEditYWY->text().trimmed().isEmpty()) {
        Dialogs::information(this, QStringLiteral("业务员不能为空！"));
        LabeledEditYWY->setFocus();
        return false;
    }
    // The amount is parsed to whole cents. Text that does not parse, including the partial entries
    // the validator lets through, is refused with a message and the focus goes back to the box.
    const auto amount = money::parseCents(LabeledEditHKJE->text());
    if (!amount) {
        Dialogs::information(this, QStringLiteral("还款金额不是有效的金额（最多两位小数）！"));
        LabeledEditHKJE->setFocus();
        return false;
    }
    // What the dialog was shown is checked at once; the save checks again
    // against the sale as stored.
    if (*amount >= 0) {
        // Only the owed amount shown is filled in, as the first field, with zeros for the other
        // two; an owed text that does not parse counts as 0. Negative amounts skip this check
        // entirely.
        const sales::SaleAmounts shown { money::parseCents(Label3->text()).value_or(0), 0, 0 };
        if (const QString refusal = sales::repaymentRefusal(*amount, shown); !refusal.isEmpty()) {
            Dialogs::information(this, refusal);
            LabeledEditHKJE->setFocus();
            return false;
        }
    }
    // Declining leaves the dialog open with everything as entered.
    if (!Dialogs::question(this, QStringLiteral("确实要保存吗？")))
        return false;
    sales::Repayment repayment;
    repayment.number = LabeledEditBH->text();
    repayment.saleNumber = m_saleNumber;
    repayment.amount = *amount;
    // The date is stored as yyyy-MM-dd text, and the salesperson is stored trimmed.
    repayment.date = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    repayment.salesperson = LabeledEditYWY->text().trimmed();
    repayment.remark = Memo1->toPlainText();
    // If the store fails, the failure is shown and the dialog stays open with its entries, so
    // saving can be tried again.
    if (!sales::storeShowingFailure(
            this, QStringLiteral("保存失败!"), [&] { sales::addRepayment(repayment); }))
        return false;
    accept();
    return true;
}

} // namespace qxd
