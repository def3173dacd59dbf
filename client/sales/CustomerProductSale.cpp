/*
 * Builds the service-sale dialog: header fields above a grid of sale lines held in
 * ClientDataSetSaleM, with buttons for the lines, printing and saving. A caller prepares it with
 * newSale or modifySale, which set the mode, the customer key and the amounts as loaded, and open
 * the lines. The line dialogs then append, edit or delete rows, and each change recomputes the
 * receivable box from the lines' amounts in cents. save checks the typed amounts, reports what
 * will be owed, and hands the header and every line to the sales helpers to insert or update
 * before accepting.
 */
#include "client/sales/CustomerProductSale.h"

#include "client/sales/SaleFormParts.h"

#include "client/sales/customerADDSaleProduct.h"
#include "client/sales/customerSelectSaleProduct.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/kit/FormHelp.h"
#include "common/kit/PrintMenu.h"
#include "common/report/ReportRunner.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

TFrmCustomerProductSale::TFrmCustomerProductSale(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
    , ClientDataSetSaleM(new ClientDataSet(QStringLiteral("ClientDataSetSaleM"), this))
{
    setObjectName(QStringLiteral("FrmCustomerProductSale"));
    setWindowTitle(QStringLiteral("服务销售信息"));
    frmDataModule->attach(ClientDataSetSaleM, ProviderName);

    LabelADDMOD = new QLabel(QStringLiteral("服务销售"), this);
    LabelADDMOD->setObjectName(QStringLiteral("LabelADDMOD"));
    LabelADDMOD->setAlignment(Qt::AlignCenter);
    LabelADDMOD->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));

    const auto edit = [this](const char* name, const QString& caption) {
        return new LabeledEdit(QLatin1String(name), caption, this);
    };
    LabeledEditXSDH = edit("LabeledEditXSDH", QStringLiteral("单号："));
    LabeledEditKHMC = edit("LabeledEditKHMC", QStringLiteral("客户名称："));
    DateTimePickerXSRQ = new QDateEdit(this);
    DateTimePickerXSRQ->setObjectName(QStringLiteral("DateTimePickerXSRQ"));
    DateTimePickerXSRQ->setAccessibleName(QStringLiteral("销售日期："));
    DateTimePickerXSRQ->setCalendarPopup(true);
    DateTimePickerXSRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    LabeledEditOldBH = edit("LabeledEditOldBH", QStringLiteral("原始票据号："));
    LabeledEditYSJE = edit("LabeledEditYSJE", QStringLiteral("应收金额："));
    LabeledEditSSJE = edit("LabeledEditSSJE", QStringLiteral("实收金额："));
    LabeledEditYFJE = edit("LabeledEditYFJE", QStringLiteral("优惠金额："));
    LabeledEditYWY = edit("LabeledEditYWY", QStringLiteral("业务员："));
    LabeledEditBZ = edit("LabeledEditBZ", QStringLiteral("备注："));
    // These four boxes are filled by code: the number and customer from newSale or modifySale, the
    // receivable from the lines, and the salesperson from the caller or the stored sale.
    for (LabeledEdit* readOnly : { LabeledEditXSDH, LabeledEditKHMC, LabeledEditYSJE, LabeledEditYWY })
        readOnly->setReadOnly(true);
    // Digits and one decimal point: amounts cannot be typed negative.
    for (LabeledEdit* amount : { LabeledEditSSJE, LabeledEditYFJE })
        amount->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), amount));

    auto* fields = new QGridLayout;
    // Each logical column takes two grid columns, the caption at 2c and the box at 2c+1. The
    // customer name spans grid columns 3 to 5, and the remark, starting at column 1, spans all
    // five box columns of its row.
    const auto place = [fields, this](int row, int column, QWidget* box, QLabel* caption, int span = 1) {
        fields->addWidget(caption, row, column * 2);
        fields->addWidget(box, row, column * 2 + 1, 1, span);
    };
    place(0, 0, LabeledEditXSDH, LabeledEditXSDH->EditLabel());
    place(0, 1, LabeledEditKHMC, LabeledEditKHMC->EditLabel(), 3);
    auto* dateCaption = new QLabel(QStringLiteral("销售日期："), this);
    dateCaption->setBuddy(DateTimePickerXSRQ);
    place(1, 0, DateTimePickerXSRQ, dateCaption);
    place(1, 1, LabeledEditOldBH, LabeledEditOldBH->EditLabel());
    place(1, 2, LabeledEditYWY, LabeledEditYWY->EditLabel());
    place(2, 0, LabeledEditYSJE, LabeledEditYSJE->EditLabel());
    place(2, 1, LabeledEditSSJE, LabeledEditSSJE->EditLabel());
    place(2, 2, LabeledEditYFJE, LabeledEditYFJE->EditLabel());
    place(3, 0, LabeledEditBZ, LabeledEditBZ->EditLabel(), 5);

    DBGridEhSaleM = new DataGrid(this);
    DBGridEhSaleM->setObjectName(QStringLiteral("DBGridEhSaleM"));
    DBGridEhSaleM->setDataSet(ClientDataSetSaleM);
    sales::addLineColumns(DBGridEhSaleM);

    ButtonADD = sales::dialogButton("ButtonADD", QStringLiteral("新增服务 F2"), this);
    Button2 = sales::dialogButton("Button2", QStringLiteral("修改服务"), this);
    Button3 = sales::dialogButton("Button3", QStringLiteral("删除服务"), this);
    Button4 = new QToolButton(this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setText(QStringLiteral("打印"));
    ButtonOK = sales::dialogButton("ButtonOK", QStringLiteral("确定 F5"), this);
    ButtonClose = sales::dialogButton("ButtonClose", QStringLiteral("关闭 F4"), this);
    auto* lineButtons = new QHBoxLayout;
    for (QWidget* lineButton : { static_cast<QWidget*>(ButtonADD), static_cast<QWidget*>(Button2),
             static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4) })
        lineButtons->addWidget(lineButton);
    lineButtons->addStretch(1);
    lineButtons->addWidget(ButtonOK);
    lineButtons->addWidget(ButtonClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelADDMOD);
    layout->addLayout(fields);
    layout->addWidget(DBGridEhSaleM, 1);
    layout->addLayout(lineButtons);
    setFixedSize(760, 520);

    PrintSale = new PrintMenu(Button4, this);
    PrintSale->setTemplate(QStringLiteral("CustomerCPSaleMX.fr3"), [this](ReportRunner& report) {
        // Report amounts come from the boxes as they stand, and text that does not parse prints as
        // zero. The receivable is summed from the lines rather than read from its box.
        const auto cents = [](LabeledEdit* box) { return money::parseCents(box->text()).value_or(0); };
        sales::SaleAmounts amounts { receivableCents(), cents(LabeledEditYFJE), cents(LabeledEditSSJE) };
        report.setDataSet(ClientDataSetSaleM);
        report.setVariable(QStringLiteral("XSBH"), LabeledEditXSDH->text());
        report.setVariable(
            QStringLiteral("XSRQ"), DateTimePickerXSRQ->date().toString(QStringLiteral("yyyy-MM-dd")));
        report.setVariable(QStringLiteral("KHJC"), LabeledEditKHMC->text());
        report.setVariable(QStringLiteral("YSJE"), money::fixedText(amounts.receivable));
        report.setVariable(QStringLiteral("YSJEDX"), money::capitalText(amounts.receivable));
        report.setVariable(QStringLiteral("YHJE"), money::fixedText(amounts.discount));
        report.setVariable(QStringLiteral("SSJE"), money::fixedText(amounts.received));
        report.setVariable(QStringLiteral("QFJE"), money::fixedText(amounts.owed()));
        return true;
    });

    connect(ButtonADD, &QPushButton::clicked, this, &TFrmCustomerProductSale::addServices);
    connect(Button2, &QPushButton::clicked, this, &TFrmCustomerProductSale::modifyService);
    connect(Button3, &QPushButton::clicked, this, &TFrmCustomerProductSale::removeService);
    connect(ButtonOK, &QPushButton::clicked, this, &TFrmCustomerProductSale::save);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    // These shortcuts repeat the F-keys named in the button captions; F5 runs the same checks as
    // the OK button.
    connect(
        new QShortcut(Qt::Key_F2, this), &QShortcut::activated, this, &TFrmCustomerProductSale::addServices);
    connect(new QShortcut(Qt::Key_F4, this), &QShortcut::activated, this, &QDialog::reject);
    connect(new QShortcut(Qt::Key_F5, this), &QShortcut::activated, this, &TFrmCustomerProductSale::save);
    // These three signals keep modify and delete enabled only while the lines hold a row.
    connect(ClientDataSetSaleM, &ClientDataSet::dataReset, this, &TFrmCustomerProductSale::updateLineButtons);
    connect(
        ClientDataSetSaleM, &ClientDataSet::rowInserted, this, &TFrmCustomerProductSale::updateLineButtons);
    connect(
        ClientDataSetSaleM, &ClientDataSet::rowRemoved, this, &TFrmCustomerProductSale::updateLineButtons);
    // Until newSale or modifySale is called, the dialog acts as a new sale with no customer key.
    setMode(1);
    updateLineButtons();
    installHelpKey(this);
}

QString TFrmCustomerProductSale::saleNumber() const
{
    return LabeledEditXSDH->text();
}

// Mode 1 is a new sale and 2 a modification, as set by newSale and modifySale. save reads m_mode
// to choose between insert and update, and to decide whether to recheck the stored sale.
void TFrmCustomerProductSale::setMode(int mode)
{
    m_mode = mode;
    LabelADDMOD->setProperty("Tag", mode);
    LabeledEditBZ->setReadOnly(mode == 2);
    if (mode == 2)
        LabeledEditBZ->setInfoColor();
}

bool TFrmCustomerProductSale::newSale(
    const QString& customerKey, const QString& customerName, const QString& salesperson)
{
    setMode(1);
    m_customerKey = customerKey;
    // A new sale has nothing loaded, so m_loaded holds zero amounts.
    m_loaded = {};
    return RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        // The number is "CPXS" followed by what NextBillNo returns for T_KH_XS.
        LabeledEditXSDH->setText(QStringLiteral("CPXS") + NextBillNo(QStringLiteral("T_KH_XS"), 1));
        LabeledEditKHMC->setText(customerName);
        DateTimePickerXSRQ->setDate(QDate::currentDate());
        LabeledEditYWY->setText(salesperson);
        // The condition is never true, so the lines open with their columns but no rows, ready for
        // Append.
        openLines(QStringLiteral(" where 1 <> 1"));
        showReceivable();
    });
}

bool TFrmCustomerProductSale::modifySale(const QString& number, const QString& customerName)
{
    setMode(2);
    // found separates a failed read, already reported by RunShowingFailure, from a sale that no
    // longer exists, which is reported below. The result is true only when the read worked and the
    // row was there.
    bool found = false;
    const bool read = RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        ClientDataSet& sale = *frmDataModule->ADOQryComm;
        OpenSQLText(sale, QStringLiteral("select * from T_KH_XS where N_ID = %1").arg(sqlQuote(number)));
        if (sale.IsEmpty())
            return;
        found = true;
        const auto text
            = [&sale](const char* column) { return sale.FieldByName(QLatin1String(column)).AsString(); };
        const auto cents = [&sale](const char* column) {
            return money::centsOf(sale.FieldByName(QLatin1String(column)).Value());
        };
        m_customerKey = text("N_KH_ID_FK");
        // These stored amounts stay as loaded; save passes them to receivedAfterChange and
        // updateSale.
        m_loaded = { cents("N_S_MONEY"), cents("N_YH_MONEY"), cents("N_F_MONEY") };
        LabeledEditXSDH->setText(text("N_ID"));
        LabeledEditKHMC->setText(customerName);
        const QDateTime date = sale.FieldByName(QStringLiteral("D_DATE_S")).AsDateTime();
        // A date that does not convert to a valid value falls back to today.
        DateTimePickerXSRQ->setDate(date.isValid() ? date.date() : QDate::currentDate());
        LabeledEditOldBH->setText(text("N_M_ID"));
        LabeledEditYWY->setText(text("N_YWYG_ID"));
        LabeledEditBZ->setText(text("N_REMARK"));
        LabeledEditSSJE->setText(money::text(m_loaded.received));
        LabeledEditYFJE->setText(money::text(m_loaded.discount));
        // The cast orders line ids as numbers, so id 10 follows 9 instead of sorting before 2 as
        // text would.
        openLines(QStringLiteral(" where N_XS_ID_FK = %1 order by cast(T_KH_CP_XSJL.N_ID as integer)")
                      .arg(sqlQuote(number)));
        showReceivable();
    });
    if (read && !found)
        Dialogs::information(this, QStringLiteral("该销售单已被删除！"));
    return read && found;
}

void TFrmCustomerProductSale::openLines(const QString& condition)
{
    OpenSQLText(*ClientDataSetSaleM, sales::linesSelect() + condition);
}

// Every column is written as text, in the order currentLine reads them back, so a line read out
// and written again keeps each field in its column.
void TFrmCustomerProductSale::putLine(const sales::SaleLine& line)
{
    const auto set = [this](const char* column, const QString& value) {
        ClientDataSetSaleM->FieldByName(QLatin1String(column)).setValue(value);
    };
    set("N_PRO_ID_FK", line.code);
    set("WZMC", line.name);
    set("WZGG", line.size);
    set("WZXH", line.model);
    set("WZCZ", line.material);
    set("N_PRO_DW", line.unit);
    set("N_PRO_SL", line.quantity);
    set("N_CS_MONEY", line.price);
    set("N_PRO_JE", line.amount);
}

void TFrmCustomerProductSale::appendLine(const sales::SaleLine& line)
{
    // Each line is posted on its own and the receivable is redrawn after it, so adding several
    // chosen lines updates the total after each one.
    ClientDataSetSaleM->Append();
    putLine(line);
    ClientDataSetSaleM->Post();
    showReceivable();
}

sales::SaleLine TFrmCustomerProductSale::currentLine()
{
    const auto text = [this](const char* column) {
        return ClientDataSetSaleM->FieldByName(QLatin1String(column)).AsString();
    };
    return { text("N_PRO_ID_FK"), text("WZMC"), text("WZGG"), text("WZXH"), text("WZCZ"), text("N_PRO_DW"),
        text("N_PRO_SL"), text("N_CS_MONEY"), text("N_PRO_JE") };
}

QList<sales::SaleLine> TFrmCustomerProductSale::lines()
{
    QList<sales::SaleLine> all;
    // Walking the rows moves the current row. It is put back afterwards only when there was one;
    // with none, the data set is left on the last row.
    const int current = ClientDataSetSaleM->currentRow();
    for (int row = 0; row < ClientDataSetSaleM->RecordCount(); ++row) {
        ClientDataSetSaleM->setCurrentRow(row);
        all << currentLine();
    }
    if (current >= 0)
        ClientDataSetSaleM->setCurrentRow(current);
    return all;
}

void TFrmCustomerProductSale::addServices()
{
    TfrmcustomerSelectSaleProduct chooser(this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    // A cancelled chooser adds nothing; otherwise each chosen line is appended in the order
    // returned.
    for (const sales::SaleLine& line : chooser.chosenLines())
        appendLine(line);
}

void TFrmCustomerProductSale::modifyService()
{
    // Without an open, non-empty line set there is no current row to edit, so nothing happens.
    if (!ClientDataSetSaleM->Active() || ClientDataSetSaleM->IsEmpty())
        return;
    TfrmcustomerADDSaleProduct dialog(this);
    dialog.setWindowTitle(QStringLiteral("修改服务"));
    dialog.setLine(currentLine());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The current row is changed in place, and only after the dialog was accepted.
    ClientDataSetSaleM->Edit();
    putLine(dialog.line());
    ClientDataSetSaleM->Post();
    showReceivable();
}

void TFrmCustomerProductSale::removeService()
{
    if (!ClientDataSetSaleM->Active() || ClientDataSetSaleM->IsEmpty())
        return;
    if (!Dialogs::question(this, QStringLiteral("确实要删除吗？")))
        return;
    // Only the current row is deleted, and only after the user confirms.
    ClientDataSetSaleM->Delete();
    showReceivable();
}

qint64 TFrmCustomerProductSale::receivableCents() const
{
    qint64 total = 0;
    // A missing column gives -1 and a total of 0. Summing whole cents keeps the total exact: lines
    // of 12.50 and 7.25 add as 1250 + 725 = 1975.
    const int column = ClientDataSetSaleM->columnIndex(QStringLiteral("N_PRO_JE"));
    for (int row = 0; column >= 0 && row < ClientDataSetSaleM->RecordCount(); ++row)
        total += money::centsOf(ClientDataSetSaleM->value(row, column));
    return total;
}

void TFrmCustomerProductSale::showReceivable()
{
    LabeledEditYSJE->setText(money::text(receivableCents()));
}

void TFrmCustomerProductSale::updateLineButtons()
{
    const bool hasLines = ClientDataSetSaleM->Active() && !ClientDataSetSaleM->IsEmpty();
    Button2->setEnabled(hasLines);
    Button3->setEnabled(hasLines);
}

std::optional<sales::SaleAmounts> TFrmCustomerProductSale::enteredAmounts()
{
    // Trimmed text is written back into the boxes, so the user sees the values that are checked
    // and later stored.
    for (LabeledEdit* box : { LabeledEditSSJE, LabeledEditYFJE, LabeledEditOldBH })
        box->setText(box->text().trimmed());
    // An empty discount counts as zero, while the received amount must be typed.
    if (LabeledEditYFJE->text().isEmpty())
        LabeledEditYFJE->setText(QStringLiteral("0.00"));
    if (LabeledEditSSJE->text().isEmpty()) {
        Dialogs::information(this, QStringLiteral("实收金额，不能为空！"));
        LabeledEditSSJE->setFocus();
        return std::nullopt;
    }
    // The validator lets through input such as "1.234" or ".", so the parse still decides; the
    // message names the two-decimal limit.
    const auto received = money::parseCents(LabeledEditSSJE->text());
    if (!received) {
        Dialogs::information(this, QStringLiteral("实收金额不是有效的金额（最多两位小数）！"));
        LabeledEditSSJE->setFocus();
        return std::nullopt;
    }
    const auto discount = money::parseCents(LabeledEditYFJE->text());
    if (!discount) {
        Dialogs::information(this, QStringLiteral("优惠金额不是有效的金额（最多两位小数）！"));
        LabeledEditYFJE->setFocus();
        return std::nullopt;
    }
    // The receivable is summed from the lines here, not read from its box.
    return sales::SaleAmounts { receivableCents(), *discount, *received };
}

bool TFrmCustomerProductSale::save()
{
    // A sale needs at least one line.
    if (!ClientDataSetSaleM->Active() || ClientDataSetSaleM->IsEmpty()) {
        Dialogs::information(this, QStringLiteral("没有产品记录，请添加销售产品！"));
        return false;
    }
    const auto entered = enteredAmounts();
    if (!entered)
        return false;
    // The question tells what will be owed: for a modification from the sale
    // as stored now, repayments made meanwhile included.
    sales::SaleAmounts owing = *entered;
    // In modification mode the sale is read again before asking; a failed read or a vanished sale
    // stops the save.
    if (m_mode == 2) {
        std::optional<sales::StoredSale> stored;
        if (!RunShowingFailure(
                this, QStringLiteral("读取数据失败！"), [&] { stored = sales::readSale(saleNumber()); }))
            return false;
        if (!stored) {
            Dialogs::information(this, QStringLiteral("该销售单已被删除，不能保存！"));
            return false;
        }
        // Only the received part of owing is recomputed, from the loaded, entered and stored
        // figures. The entered amounts are still what gets stored below.
        owing.received = sales::receivedAfterChange(m_loaded, *entered, stored->amounts.received);
    }
    // A non-empty message from overpaidMessage refuses the save and returns the focus to the
    // received amount.
    if (const QString refusal = sales::overpaidMessage(owing); !refusal.isEmpty()) {
        Dialogs::information(this, refusal);
        LabeledEditSSJE->setFocus();
        return false;
    }
    // When something is owed, the question names the amount in yuan; otherwise it is a plain
    // confirmation.
    const QString question = owing.owed() != 0 ? QStringLiteral("该销售单客户，欠款")
            + money::text(owing.owed()) + QStringLiteral("元！\n确定要保存吗？")
                                               : QStringLiteral("确定要保存吗？");
    if (!Dialogs::question(this, question))
        return false;

    sales::SaleEntry entry;
    entry.number = saleNumber();
    // The date is stored as yyyy-MM-dd text.
    entry.date = DateTimePickerXSRQ->date().toString(QStringLiteral("yyyy-MM-dd"));
    entry.salesperson = LabeledEditYWY->text();
    entry.customerKey = m_customerKey;
    entry.voucher = LabeledEditOldBH->text();
    entry.remark = LabeledEditBZ->text();
    entry.amounts = *entered;
    entry.lines = lines();
    // updateSale also receives m_loaded, the amounts the dialog started from.
    if (!sales::storeShowingFailure(this, QStringLiteral("保存失败!"), [&] {
            if (m_mode == 1)
                sales::insertSale(entry);
            else
                sales::updateSale(entry, m_loaded);
        }))
        return false;
    // The dialog is accepted only after a successful store; a refused or failed save leaves it
    // open.
    accept();
    return true;
}

} // namespace qxd
