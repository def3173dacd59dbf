/*
 * Builds the lost-customer reason dialog: the customer's name in a label and a line edit for the
 * reason, with 确定 and 取消 below, at a fixed size. 确定 sets DialogConfirmed before accepting and 取消
 * only rejects; choice returns the reason exactly as typed, so it may be empty or carry spaces.
 */
#include "client/customers/CustomerLiuShiYY.h"

#include "common/data/LoginState.h"
#include "common/ui/DialogFrame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

TfrmCustomerLiuShiYY::TfrmCustomerLiuShiYY(QWidget* parent, const QString& customerName)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("frmCustomerLiuShiYY"));
    setWindowTitle(QStringLiteral("流失原因"));

    GroupBox1 = new QGroupBox(QStringLiteral("客户流失原因"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* nameCaption = new QLabel(QStringLiteral("客户名称： "), GroupBox1);
    Label3 = new QLabel(customerName, GroupBox1);
    Label3->setObjectName(QStringLiteral("Label3"));
    // Plain text, so a name with markup characters is shown literally; wrapping keeps a long name
    // inside the fixed width.
    Label3->setTextFormat(Qt::PlainText);
    Label3->setWordWrap(true);
    auto* reasonCaption = new QLabel(QStringLiteral("流失原因： "), GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("流失原因"));
    reasonCaption->setBuddy(Edit1);

    auto* fields = new QGridLayout(GroupBox1);
    fields->setColumnStretch(1, 1);
    fields->addWidget(nameCaption, 0, 0);
    fields->addWidget(Label3, 0, 1);
    fields->addWidget(reasonCaption, 1, 0);
    fields->addWidget(Edit1, 1, 1);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter confirms, and the cancel button does not take over as default when it gets focus.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    setFixedSize(380, 170);

    connect(Button1, &QPushButton::clicked, this, [this] {
        // Set before accept so the flag is already true when exec returns.
        DialogConfirmed = true;
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCustomerLiuShiYY::Choice TfrmCustomerLiuShiYY::choice() const
{
    return Edit1->text();
}

} // namespace qxd
