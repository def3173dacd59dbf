/*
 * Product quote form on top of TfrmPattern_Add. A record card drives the browse, new and modify
 * states, and this class supplies the hooks the pattern calls: showing a row, clearing and
 * preparing a new quote, locking or unlocking entry, checking, and writing the insert, update or
 * delete against T_KH_PRO_PRICE. m_number carries the quote number from ShowRecord or PrepareNew
 * to WriteRecord and RecordRemark. m_shownValues snapshots the fields after each ShowRecord, so
 * printing can tell whether the entry has unsaved edits. Customer and product fields are filled
 * only from the pickers or from a stored row.
 */
#include "client/sales/customer_price.h"

#include "client/customers/SelectCustomer.h"
#include "client/sales/select_Product2.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/PickButton.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/report/ReportRunner.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace qxd {

namespace {
// Sorted by number, so card()->last() in the constructor lands on the last quote in N_PJ_ID order.
const QString kAllQuotes = QStringLiteral("select * from T_KH_PRO_PRICE order by N_PJ_ID");

bool isEnter(const QKeyEvent* key)
{
    // Both the main Return key and the keypad Enter key count as Enter.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

Tfrmcustomer_price::Tfrmcustomer_price(QWidget* parent, const QString& quoteNumber)
    : TfrmPattern_Add(parent)
{
    setObjectName(QStringLiteral("frmcustomer_price"));
    setWindowTitle(QStringLiteral("产品报价"));
    Label10->setText(QStringLiteral("产品报价"));
    ToolBar1->setButtonVisible(ToolBtnIn, false);
    buildFields();

    // The stored quote prints, also while it is open for modifying (from a
    // contact record the form closes after saving); unsaved changes never do.
    setPrintTemplate(QStringLiteral("customer_price.fr3"), [this](ReportRunner& report) {
        // A quote in New state has no stored row yet, so it never prints.
        if (card()->state() == RecordState::New)
            return false;
        // Only a real difference from the snapshot taken in ShowRecord blocks printing. Entering
        // Modify alone does not, because the fields still equal the stored row.
        if (card()->state() == RecordState::Modify && entryValues() != m_shownValues) {
            Dialogs::information(this, QStringLiteral("报价单已修改，请先保存再打印"));
            return false;
        }
        // The report prints the browse set, that is, the stored values, never the unsaved fields.
        report.setDataSet(browseSet());
        return true;
    });
    // Keeps print usable while modifying, which fits the template check above that lets an
    // unchanged stored quote print.
    connect(card(), &RecordCard::stateChanged, this, [this](RecordState state) {
        if (state == RecordState::Modify)
            ToolBtnPrint->setEnabled(true);
    });
    connect(card(), &RecordCard::saved, this, [this](RecordOperation operation) {
        if (operation == RecordOperation::Delete)
            return;
        // After an insert or update the number just written is kept in m_savedNumber and the save
        // button gets Tag 1. A delete skips both steps and never closes the form.
        m_savedNumber = m_number;
        ToolBtnSave->setProperty("Tag", 1);
        // When m_closesAfterSave is set, a successful insert or update closes the form with
        // accept.
        if (m_closesAfterSave)
            accept();
    });
    // Runs after the card's own cancel: closes once the entry was given up.
    connect(ToolBtnCancel, &QToolButton::clicked, this, [this] {
        // If the cancel left the card still editing, the form stays open; it closes only once the
        // entry is given up.
        if (m_closesAfterSave && !card()->isEditing())
            reject();
    });

    // When a number is given, only that quote is opened. If it is found, it goes straight into
    // Modify and the return skips startNew. If it is not found, the code falls through and starts
    // a new quote on the empty filtered set.
    if (!quoteNumber.isEmpty()) {
        OpenBrowseSet(
            QStringLiteral("select * from T_KH_PRO_PRICE where N_PJ_ID = ") + sqlQuote(quoteNumber));
        if (card()->hasRecord()) {
            card()->startModify();
            return;
        }
    } else {
        OpenBrowseSet(kAllQuotes);
        // Without a number, all quotes are loaded and the card moves to the last one before the
        // new entry starts.
        card()->last();
    }
    card()->startNew();
}

void Tfrmcustomer_price::buildFields()
{
    GroupBoxDatePrice = new QGroupBox(Panel2);
    GroupBoxDatePrice->setObjectName(QStringLiteral("GroupBoxDatePrice"));
    DatePrice = new BlankableDateEdit(GroupBoxDatePrice);
    DatePrice->setObjectName(QStringLiteral("DatePrice"));
    DatePrice->setAccessibleName(QStringLiteral("报价日期"));
    // The date box's keys are filtered in eventFilter, so its date cannot be typed.
    DatePrice->installEventFilter(this);
    LabelQuoteNumber = new QLabel(GroupBoxDatePrice);
    LabelQuoteNumber->setObjectName(QStringLiteral("LabelQuoteNumber"));
    LabelQuoteNumber->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* dateRow = new QHBoxLayout(GroupBoxDatePrice);
    auto* dateLabel = new QLabel(QStringLiteral("报价日期："), GroupBoxDatePrice);
    dateLabel->setBuddy(DatePrice);
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(DatePrice);
    dateRow->addStretch(1);
    dateRow->addWidget(new QLabel(QStringLiteral("报价单号："), GroupBoxDatePrice));
    dateRow->addWidget(LabelQuoteNumber);

    const auto edit = [this](const char* name, const QString& caption) {
        return new LabeledEdit(QLatin1String(name), caption, Panel2);
    };
    EditCustomerNum = edit("EditCustomerNum", QStringLiteral("客户编码："));
    BtnCustomerNum = pickButton("BtnCustomerNum", QStringLiteral("选择客户"), Panel2);
    EditCustomerName = edit("EditCustomerName", QStringLiteral("客户名称："));
    EditProductNum = edit("EditProductNum", QStringLiteral("产品编码："));
    BtnProductNum = pickButton("BtnProductNum", QStringLiteral("选择产品"), Panel2);
    EditProductName = edit("EditProductName", QStringLiteral("产品名称："));
    EditSize = edit("EditSize", QStringLiteral("产品规格："));
    EditType = edit("EditType", QStringLiteral("产品型号："));
    EditUnit = edit("EditUnit", QStringLiteral("计量单位："));
    EditNumber = edit("EditNumber", QStringLiteral("数  量："));
    EditPrice = edit("EditPrice", QStringLiteral("价  格："));
    // These seven boxes are read-only at all times. Only the customer and product pickers and
    // ShowRecord write them, so a code and its name always come from the same source.
    for (LabeledEdit* picked : { EditCustomerNum, EditCustomerName, EditProductNum, EditProductName, EditSize,
             EditType, EditUnit }) {
        picked->setReadOnly(true);
        picked->setInfoColor();
    }
    // Quantity: digits; price: digits and one point with at most two decimals.
    EditNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), EditNumber));
    EditPrice->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,13}(\\.[0-9]{0,2})?")), EditPrice));
    // Enter in these two boxes moves focus forward in eventFilter rather than going further.
    EditNumber->installEventFilter(this);
    EditPrice->installEventFilter(this);
    MemoRemark = new QPlainTextEdit(Panel2);
    MemoRemark->setObjectName(QStringLiteral("MemoRemark"));
    MemoRemark->setAccessibleName(QStringLiteral("备注"));
    MemoRemark->setTabChangesFocus(true);

    const auto withBeside = [](QWidget* box, QWidget* beside) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(box, 1);
        row->addWidget(beside);
        return row;
    };
    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->addWidget(GroupBoxDatePrice, 0, 0, 1, 4);
    grid->addWidget(EditCustomerNum->EditLabel(), 1, 0);
    grid->addLayout(withBeside(EditCustomerNum, BtnCustomerNum), 1, 1);
    grid->addWidget(EditCustomerName->EditLabel(), 1, 2);
    grid->addWidget(EditCustomerName, 1, 3);
    grid->addWidget(EditProductNum->EditLabel(), 2, 0);
    grid->addLayout(withBeside(EditProductNum, BtnProductNum), 2, 1);
    grid->addWidget(EditProductName->EditLabel(), 2, 2);
    grid->addWidget(EditProductName, 2, 3);
    grid->addWidget(EditSize->EditLabel(), 3, 0);
    grid->addWidget(EditSize, 3, 1);
    grid->addWidget(EditType->EditLabel(), 3, 2);
    grid->addWidget(EditType, 3, 3);
    grid->addWidget(EditUnit->EditLabel(), 4, 0);
    grid->addWidget(EditUnit, 4, 1);
    grid->addWidget(EditNumber->EditLabel(), 4, 2);
    grid->addWidget(EditNumber, 4, 3);
    grid->addWidget(EditPrice->EditLabel(), 5, 0);
    grid->addLayout(withBeside(EditPrice, new QLabel(QStringLiteral("元"), Panel2)), 5, 1);
    auto* remarkLabel = new QLabel(QStringLiteral("备  注："), Panel2);
    remarkLabel->setBuddy(MemoRemark);
    grid->addWidget(remarkLabel, 6, 0, Qt::AlignTop);
    grid->addWidget(MemoRemark, 6, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    resize(640, 420);

    connect(BtnCustomerNum, &QPushButton::clicked, this, &Tfrmcustomer_price::chooseCustomer);
    connect(BtnProductNum, &QPushButton::clicked, this, &Tfrmcustomer_price::chooseProduct);
}

void Tfrmcustomer_price::setCustomer(const QString& code, const QString& shortName)
{
    EditCustomerNum->setText(code);
    EditCustomerName->setText(shortName);
}

// Enter moves on; the date is chosen from the calendar, never typed.
bool Tfrmcustomer_price::eventFilter(QObject* watched, QEvent* event)
{
    // Tab and Backtab still pass, so focus can leave the date box. Every other key is swallowed by
    // returning true, and Enter also jumps to the customer picker.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == DatePrice && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            if (isEnter(key))
                BtnCustomerNum->setFocus();
            return true;
        }
        // The Enter chain runs quantity, then price, then remark. Returning true stops the key at
        // the filter.
        if (isEnter(key) && (watched == EditNumber || watched == EditPrice)) {
            if (watched == EditNumber)
                EditPrice->setFocus();
            else
                MemoRemark->setFocus();
            return true;
        }
    }
    // All other events, and keys on other watched widgets, go to the base form's filter.
    return TfrmPattern_Add::eventFilter(watched, event);
}

void Tfrmcustomer_price::chooseCustomer()
{
    // A cancelled picker leaves the customer fields unchanged and keeps focus where it was.
    if (const auto customer = pick<TFrmSelectCustomer>(this)) {
        setCustomer(customer->code, customer->shortName);
        BtnProductNum->setFocus();
    }
}

void Tfrmcustomer_price::chooseProduct()
{
    // One pick fills the product's five fields together, then moves focus on to the quantity.
    if (const auto product = pick<TfrmSelect_Product2>(this)) {
        EditProductNum->setText(product->code);
        EditProductName->setText(product->name);
        EditSize->setText(product->size);
        EditType->setText(product->model);
        EditUnit->setText(product->unit);
        EditNumber->setFocus();
    }
}

// The text boxes become read-only rather than disabled, so their text stays readable in browse
// state. The whole date group is disabled, which includes the quote number label.
void Tfrmcustomer_price::setEntryEnabled(bool editing)
{
    BtnCustomerNum->setEnabled(editing);
    BtnProductNum->setEnabled(editing);
    GroupBoxDatePrice->setEnabled(editing);
    EditNumber->setReadOnly(!editing);
    EditPrice->setReadOnly(!editing);
    MemoRemark->setReadOnly(!editing);
}

void Tfrmcustomer_price::SetBrowseState()
{
    setEntryEnabled(false);
}

void Tfrmcustomer_price::SetEditState(bool)
{
    setEntryEnabled(true);
}

void Tfrmcustomer_price::ShowRecord()
{
    ClientDataSet& row = *browseSet();
    const auto text = [&row](const char* field) { return row.FieldByName(QLatin1String(field)).AsString(); };
    // Kept in m_number, so a later update or delete addresses this row.
    m_number = text("N_PJ_ID");
    LabelQuoteNumber->setText(m_number);
    const QDateTime date = row.FieldByName(QStringLiteral("D_PJ_DATE")).AsDateTime();
    // A null or invalid stored date shows as a blank date, not as today.
    if (date.isValid())
        DatePrice->setDateValue(date.date());
    else
        DatePrice->setBlank();
    EditCustomerNum->setText(text("N_KH_ID_FK"));
    EditCustomerName->setText(text("N_KH_NAME"));
    EditProductNum->setText(text("N_PRO_ID"));
    EditProductName->setText(text("N_PRO_NAME"));
    EditSize->setText(text("N_PRO_GG"));
    EditType->setText(text("N_PRO_XH"));
    EditUnit->setText(text("N_PRO_DW"));
    EditNumber->setText(text("N_PRO_SL"));
    const QVariant price = row.FieldByName(QStringLiteral("F_PRO_DJ")).Value();
    // A null price shows as an empty box. Otherwise the cents are turned back into money text.
    EditPrice->setText(price.isNull() ? QString() : money::text(money::centsOf(price)));
    MemoRemark->setPlainText(text("N_REMARK"));
    setStatusText(0, QStringLiteral("制单人:") + text("N_REG_NAME"));
    setStatusText(1, QStringLiteral("制单日期:") + text("D_DATE"));
    // Taken after all fields are filled, so the print check compares against exactly what was
    // shown.
    m_shownValues = entryValues();
}

QStringList Tfrmcustomer_price::entryValues() const
{
    // Two values come from the date and the remark, and nine from the edits. Only equality with
    // m_shownValues is ever tested, so the order just has to stay the same in both calls.
    QStringList values { DatePrice->dateText(), MemoRemark->toPlainText() };
    for (const LabeledEdit* edit : { EditCustomerNum, EditCustomerName, EditProductNum, EditProductName,
             EditSize, EditType, EditUnit, EditNumber, EditPrice })
        values << edit->text();
    return values;
}

void Tfrmcustomer_price::ClearForm()
{
    // Clearing m_number means nothing from the previous row can reach WriteRecord or the remarks
    // until PrepareNew or ShowRecord sets a new number.
    m_number.clear();
    LabelQuoteNumber->clear();
    DatePrice->setBlank();
    for (LabeledEdit* edit : { EditCustomerNum, EditCustomerName, EditProductNum, EditProductName, EditSize,
             EditType, EditUnit, EditNumber, EditPrice })
        edit->clear();
    MemoRemark->clear();
    setStatusText(0, QString());
    setStatusText(1, QString());
}

void Tfrmcustomer_price::PrepareNew()
{
    // Uses the server's date read as yyyy-MM-dd. If that text does not parse, the local date is
    // used instead.
    const QDate today
        = QDate::fromString(ServerDateText(QStringLiteral("Date")), QStringLiteral("yyyy-MM-dd"));
    // The number is taken at once; an abandoned quote leaves a gap.
    m_number = QStringLiteral("CPBJ") + NextBillNo(QStringLiteral("T_KH_PRO_PRICE"), 0);
    LabelQuoteNumber->setText(m_number);
    DatePrice->setDateValue(today.isValid() ? today : QDate::currentDate());
}

bool Tfrmcustomer_price::CheckEntry()
{
    const auto refuse = [this](const QString& message, QWidget* focus) {
        Dialogs::information(this, message);
        focus->setFocus();
        return false;
    };
    // Customer, product and price are required, in that order, and the first missing one gets
    // focus. Quantity and date may stay empty.
    if (EditCustomerNum->text().trimmed().isEmpty())
        return refuse(QStringLiteral("客户编号不能为空!"), EditCustomerNum);
    if (EditProductNum->text().trimmed().isEmpty())
        return refuse(QStringLiteral("产品编号不能为空!"), EditProductNum);
    if (EditPrice->text().trimmed().isEmpty())
        return refuse(QStringLiteral("价格不能为空!"), EditPrice);
    // The validator cannot guarantee a parseable amount, so this check stands. WriteRecord
    // dereferences the parse result and relies on it having passed here.
    if (!money::parseCents(EditPrice->text().trimmed()))
        return refuse(QStringLiteral("价格不对，请输入金额，例如 1280.50"), EditPrice);
    return true;
}

void Tfrmcustomer_price::WriteRecord(const QString& operation)
{
    ClientDataSet& command = *frmDataModule->ADOQryComm;
    // The same key condition serves the delete, the update and the existence check after the
    // update.
    const QString where = QStringLiteral("N_PJ_ID = ") + sqlQuote(m_number);
    if (operation == QLatin1String("delete")) {
        ExecSQLText(command, QStringLiteral("delete from T_KH_PRO_PRICE where ") + where);
        return;
    }
    SqlRow row;
    // A blank date is written as NULL rather than as empty text.
    if (DatePrice->isBlank())
        row.setNull(QStringLiteral("D_PJ_DATE"));
    else
        row.set(QStringLiteral("D_PJ_DATE"), DatePrice->dateText());
    row.set(QStringLiteral("N_KH_ID_FK"), EditCustomerNum->text())
        .set(QStringLiteral("N_KH_NAME"), EditCustomerName->text())
        .set(QStringLiteral("N_PRO_ID"), EditProductNum->text())
        .set(QStringLiteral("N_PRO_NAME"), EditProductName->text())
        .set(QStringLiteral("N_PRO_DW"), EditUnit->text());
    // An empty quantity is no quantity, not a text in a number column.
    const QString quantity = EditNumber->text().trimmed();
    if (quantity.isEmpty())
        row.setNull(QStringLiteral("N_PRO_SL"));
    else
        row.set(QStringLiteral("N_PRO_SL"), quantity);
    // The price is stored as money::text of its cents, so every saved price has one form, as
    // ShowRecord shows it.
    row.set(QStringLiteral("F_PRO_DJ"), money::text(*money::parseCents(EditPrice->text().trimmed())))
        .set(QStringLiteral("N_PRO_XH"), EditType->text())
        .set(QStringLiteral("N_PRO_GG"), EditSize->text())
        .set(QStringLiteral("N_REMARK"), MemoRemark->toPlainText())
        .set(QStringLiteral("N_REG_ID_FK"), LoginUserCode)
        .set(QStringLiteral("N_REG_NAME"), LoginUserName)
        .set(QStringLiteral("D_DATE"), ServerDateText(QStringLiteral("Date")));
    // Only an insert writes N_PJ_ID; an update keeps the key in the where condition.
    if (operation == QLatin1String("insert")) {
        row.set(QStringLiteral("N_PJ_ID"), m_number);
        ExecSQLText(command, row.insertInto(QStringLiteral("T_KH_PRO_PRICE")));
        return;
    }
    // The existence check throws RecordRefusal with the quote number in its message, so the save
    // ends with an error rather than a success.
    ExecSQLText(command, row.updateOf(QStringLiteral("T_KH_PRO_PRICE"), where));
    // Deleted elsewhere meanwhile: say so instead of reporting a save.
    OpenSQLText(
        *frmDataModule->ADOQryComm2, QStringLiteral("select N_PJ_ID from T_KH_PRO_PRICE where ") + where);
    if (frmDataModule->ADOQryComm2->IsEmpty())
        throw RecordRefusal(QStringLiteral("报价单%1已不存在，可能已被其他用户删除").arg(m_number));
}

QString Tfrmcustomer_price::RecordRemark(RecordOperation operation) const
{
    // Delete breaks out of the switch to the return below, and so does any other value.
    switch (operation) {
    case RecordOperation::Insert:
        return QStringLiteral("新增产品报价") + m_number;
    case RecordOperation::Update:
        return QStringLiteral("修改产品报价") + m_number;
    case RecordOperation::Delete:
        break;
    }
    return QStringLiteral("删除产品报价") + m_number;
}

} // namespace qxd
