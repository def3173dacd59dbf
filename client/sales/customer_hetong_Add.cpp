/*
 * Collects one customer contract in a form, checks it on "保存", then runs the store function the
 * caller handed in, and closes only when that store succeeded. setContract puts the dialog into
 * changing mode: it locks the number and its auto-number box and keeps the stored path, so
 * fileChosen() can tell whether the user picked a new file. Amounts are typed as text, parsed into
 * cents by amountIn, and rewritten in one fixed form once the checks pass. Numbering, file and
 * salesperson picking and the common field checks go to the shared document-entry helpers, with
 * kTexts as their texts.
 */
#include "client/sales/customer_hetong_Add.h"

#include "client/documents/DocumentEntry.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/Picker.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qxd {

namespace {
// The first completion choice, so it is also the selection setContract falls back to when the
// stored completion text is not in the list.
const QString kCompleted = QStringLiteral("已完成");
// Shared by autoNumber and checkEntry, so the numbering and the common checks use the same
// document kind and missing-salesperson message.
const DocumentEntryTexts kTexts { QStringLiteral("合同"), QStringLiteral("请输入业务员!") };

// Empty is 0; anything else must be an amount.
std::optional<qint64> amountIn(const LabeledEdit* box)
{
    // A blank box passes the checks and counts as 0, so an amount left empty is saved as zero
    // rather than refused.
    const QString text = box->text().trimmed();
    return text.isEmpty() ? std::optional<qint64>(0) : money::parseCents(text);
}
} // namespace

Tfrmcustomer_hetong_Add::Tfrmcustomer_hetong_Add(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("frmcustomer_hetong_Add"));
    setWindowTitle(QStringLiteral("添加合同"));

    GroupBox1 = new QGroupBox(QStringLiteral("内部文档信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("合同编号："), GroupBox1);
    CheckBox1 = new QCheckBox(QStringLiteral("自动编号"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("合同名称："), GroupBox1);
    LabeledEdit3 = new LabeledEdit(QStringLiteral("LabeledEdit3"), QStringLiteral("合同路径："), GroupBox1);
    Button3 = documentChooserButton("Button3", QStringLiteral("选择合同文件"), GroupBox1);
    LabeledEdit4 = new LabeledEdit(QStringLiteral("LabeledEdit4"), QStringLiteral("业 务 员："), GroupBox1);
    Button4 = documentChooserButton("Button4", QStringLiteral("选择业务员"), GroupBox1);
    DBDateTimeEditEh1 = new BlankableDateEdit(GroupBox1);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh1->setAccessibleName(QStringLiteral("日期"));
    DBDateTimeEditEh1->setDateValue(QDate::currentDate());
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("合同说明"));
    Memo1->setTabChangesFocus(true);
    LabeledEdit6 = new LabeledEdit(QStringLiteral("LabeledEdit6"), QStringLiteral("合同金额："), GroupBox1);
    LabeledEdit7 = new LabeledEdit(QStringLiteral("LabeledEdit7"), QStringLiteral("已结金额："), GroupBox1);
    // The validator only limits which characters can be typed, digits and points. Whether the text
    // is really an amount is left to money::parseCents in checkEntry.
    for (LabeledEdit* amount : { LabeledEdit6, LabeledEdit7 })
        amount->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), amount));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("完成情况"));
    ComboBox1->addItems({ kCompleted, QStringLiteral("未完成") });
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    // The edit takes the stretch and the checkbox or button beside it keeps its natural width, so
    // the fields line up in the form's second column.
    const auto row = [](QWidget* edit, QWidget* beside) {
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        line->addWidget(beside);
        return line;
    };
    auto* fields = new QFormLayout(GroupBox1);
    fields->addRow(LabeledEdit1->EditLabel(), row(LabeledEdit1, CheckBox1));
    fields->addRow(LabeledEdit2->EditLabel(), LabeledEdit2);
    fields->addRow(LabeledEdit3->EditLabel(), row(LabeledEdit3, Button3));
    fields->addRow(LabeledEdit4->EditLabel(), row(LabeledEdit4, Button4));
    fields->addRow(QStringLiteral("日    期："), DBDateTimeEditEh1);
    fields->addRow(QStringLiteral("合同说明："), Memo1);
    fields->addRow(LabeledEdit6->EditLabel(), LabeledEdit6);
    fields->addRow(LabeledEdit7->EditLabel(), LabeledEdit7);
    fields->addRow(QStringLiteral("完成情况："), ComboBox1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(rightAlignedButtons({ Button1, Button2 }));
    setFixedSize(480, 440);

    connect(CheckBox1, &QCheckBox::toggled, this, &Tfrmcustomer_hetong_Add::autoNumber);
    connect(Button3, &QPushButton::clicked, this, &Tfrmcustomer_hetong_Add::chooseFile);
    connect(Button4, &QPushButton::clicked, this, &Tfrmcustomer_hetong_Add::chooseSalesperson);
    connect(Button1, &QPushButton::clicked, this, &Tfrmcustomer_hetong_Add::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmcustomer_hetong_Add::setSalesperson(const QString& name)
{
    LabeledEdit4->setText(name);
}

void Tfrmcustomer_hetong_Add::setContract(const Contract& contract)
{
    // Set first, because fileChosen() and the call to checkDocumentEntry in checkEntry both decide
    // by it.
    m_changing = true;
    // fileChosen() compares the path box with this value, so picking the same stored path again
    // counts as no new file.
    m_storedPath = contract.path;
    LabeledEdit1->setText(contract.number);
    // The number and the auto-number box stay locked for the whole changing session; nothing in
    // this dialog unlocks them.
    LabeledEdit1->setEnabled(false);
    CheckBox1->setEnabled(false);
    LabeledEdit2->setText(contract.name);
    LabeledEdit3->setText(contract.path);
    if (contract.date.isValid())
        DBDateTimeEditEh1->setDateValue(contract.date);
    else
        DBDateTimeEditEh1->setBlank();
    // A null amount shows as an empty box, which amountIn reads back as 0; a non-null amount shows
    // as the fixed text of its cents.
    const auto amountText = [](const QVariant& value) {
        return value.isNull() ? QString() : money::fixedText(money::centsOf(value));
    };
    LabeledEdit6->setText(amountText(contract.amount));
    LabeledEdit7->setText(amountText(contract.settled));
    const int completion = ComboBox1->findText(contract.completion);
    ComboBox1->setCurrentIndex(completion >= 0 ? completion : 0);
    LabeledEdit4->setText(contract.salesperson);
    Memo1->setPlainText(contract.description);
}

QString Tfrmcustomer_hetong_Add::number() const
{
    return LabeledEdit1->text().trimmed();
}

bool Tfrmcustomer_hetong_Add::fileChosen() const
{
    // For a new contract m_changing is false, so the result is true. For a changed one it is true
    // only while the path box differs from the stored path.
    return !m_changing || LabeledEdit3->text() != m_storedPath;
}

qint64 Tfrmcustomer_hetong_Add::amountCents() const
{
    // Meant to be read after save() has passed its checks; before that, text that does not parse
    // also reads as 0.
    return amountIn(LabeledEdit6).value_or(0);
}

qint64 Tfrmcustomer_hetong_Add::settledCents() const
{
    return amountIn(LabeledEdit7).value_or(0);
}

void Tfrmcustomer_hetong_Add::autoNumber(bool on)
{
    autoNumberDocument(this, LabeledEdit1, on, QStringLiteral("HT"), QStringLiteral("T_FILE_HT"), kTexts);
}

void Tfrmcustomer_hetong_Add::chooseFile()
{
    chooseDocumentFile(this, LabeledEdit3, QStringLiteral("选择合同文件"));
}

void Tfrmcustomer_hetong_Add::chooseSalesperson()
{
    chooseDocumentPerson(this, LabeledEdit4);
}

bool Tfrmcustomer_hetong_Add::checkEntry()
{
    // The last argument is true only when a changed contract keeps its stored file, which lets the
    // common check treat the path differently in that case.
    if (!checkDocumentEntry(
            this, { LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4 }, kTexts, !fileChosen()))
        return false;
    if (!amountIn(LabeledEdit6))
        return refuseEntry(this, QStringLiteral("合同金额不对，请输入金额，例如 12000.50"), LabeledEdit6);
    if (!amountIn(LabeledEdit7))
        return refuseEntry(this, QStringLiteral("已结金额不对，请输入金额，例如 12000.50"), LabeledEdit7);
    // The amounts are rewritten in one form before the store runs, so the caller reads the same
    // value the user sees. For example, a blank box becomes the fixed text of 0 cents.
    for (LabeledEdit* amount : { LabeledEdit6, LabeledEdit7 })
        amount->setText(money::fixedText(amountIn(amount).value_or(0)));
    return true;
}

bool Tfrmcustomer_hetong_Add::save()
{
    if (!checkEntry())
        return false;
    // stored starts true, so without a store function the dialog simply confirms and closes. With
    // one, the dialog stays open when RunShowingFailure returns false around a failing store, or
    // when the store itself returns false.
    bool stored = true;
    if (m_store
        && (!RunShowingFailure(this, QStringLiteral("保存失败!"), [&] { stored = m_store(); }) || !stored))
        return false;
    DialogConfirmed = true;
    accept();
    return true;
}

} // namespace qxd
