/*
 * Runs the opportunity and contract tabs of a customer's pages. The constructor adds
 * New/Modify/Delete buttons to both tab toolbars, wires them and the grids' double-clicks to the
 * handlers, and puts a pipeline panel beside the opportunity grid in a splitter. Each editing
 * handler fills a dialog and gives it a store callback that writes through SQL: opportunities go
 * into T_KH_XSJH, and contracts go through the document store or, when no new file was picked, as
 * an update of T_FILE. After the dialog is accepted, the list is reopened from its own command
 * text and moved to the saved row. Button states follow each data set's dataReset signal and the
 * current customer key.
 */
#include "client/customers/CustomerDealPages.h"

#include "client/customers/CustomerDetailDialog.h"
#include "client/customers/CustomerPages.h"
#include "client/sales/SalesPipeline.h"
#include "client/sales/customer_hetong_Add.h"
#include "client/sales/customer_xsjh.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/kit/DocumentActions.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {
// N_FLAG value written by contractRow on every contract row it builds.
const QString kContractFlag = QStringLiteral("HTWD");

// A row counts only when the set is open, not empty and has a current row. The Modify/Delete
// buttons and every handler use this test, so on an empty list they do nothing.
bool hasRow(const ClientDataSet* list)
{
    return list->Active() && !list->IsEmpty() && list->currentRow() >= 0;
}

QString field(ClientDataSet* list, const char* name)
{
    return list->FieldByName(QLatin1String(name)).AsString();
}

// A null or unreadable date field gives a null QDate, not a default date.
QDate dateOf(ClientDataSet* list, const char* name)
{
    const QDateTime date = list->FieldByName(QLatin1String(name)).AsDateTime();
    return date.isValid() ? date.date() : QDate();
}

// The opportunity's columns as the dialog holds them, with who saved it when.
SqlRow opportunityRow(const Tfrmcustomer_xsjh& dialog, const QString& customerKey)
{
    // Reads the server date, so it can throw DataError. Here it runs inside the store callbacks,
    // so the throw reaches whoever runs that callback.
    const SavedBy saved = SavedBy::now();
    SqlRow row;
    row.set(QStringLiteral("N_REG_NAME"), saved.name)
        .set(QStringLiteral("N_REG_ID_FK"), saved.code)
        .set(QStringLiteral("D_REG_DATE"), saved.date)
        .set(QStringLiteral("N_JD"), dialog.stageText())
        .set(QStringLiteral("N_QX"), dialog.servicesText())
        .set(QStringLiteral("F_JE"), money::text(dialog.amountCents()));
    // A stage typed by hand has no probability: stored as none, not refused.
    if (const std::optional<QString> percent = dialog.probability())
        row.set(QStringLiteral("F_JL"), *percent);
    else
        row.setNull(QStringLiteral("F_JL"));
    // An empty completion date is written as NULL instead of an empty string.
    row.set(QStringLiteral("N_YWYG_ID"), dialog.salesperson());
    if (dialog.completionText().isEmpty())
        row.setNull(QStringLiteral("D_WC_DATE"));
    else
        row.set(QStringLiteral("D_WC_DATE"), dialog.completionText());
    // N_KH_ID ties the opportunity to the customer whose pages are shown.
    row.set(QStringLiteral("N_REAMRK"), dialog.remark()).set(QStringLiteral("N_KH_ID"), customerKey);
    return row;
}

// Throws when the row `where` selects is gone (deleted on another workstation).
void requireRow(const QString& table, const QString& where, const QString& gone)
{
    // Uses ADOQryComm2 as a scratch query, as readCustomer does. The count comes from its first
    // field.
    ClientDataSet& read = *frmDataModule->ADOQryComm2;
    OpenSQLText(read, QStringLiteral("select count(*) from %1 where %2").arg(table, where));
    // A count of zero throws before the caller runs its update. The user then sees `gone` instead
    // of an update that quietly touches no row.
    if (read.Fields(0).AsInteger() == 0)
        throw DataError(gone);
}
} // namespace

// Parented to the pages, so it is deleted with them.
CustomerDealPages::CustomerDealPages(CustomerPages* pages)
    : QObject(pages)
    , m_pages(pages)
{
    setObjectName(QStringLiteral("CustomerDealPages"));
    // Adds a named button to a tab toolbar, with its caption shown beside the icon.
    const auto button = [](FormToolBar* bar, const char* name, const QString& caption) {
        QToolButton* added = bar->addButton(QLatin1String(name), caption);
        added->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return added;
    };
    ToolButton15 = button(pages->ToolBarXSJH, "ToolButton15", QStringLiteral("新增"));
    ToolButton17 = button(pages->ToolBarXSJH, "ToolButton17", QStringLiteral("修改"));
    ToolButton18 = button(pages->ToolBarXSJH, "ToolButton18", QStringLiteral("删除"));
    ToolButton22 = button(pages->ToolBarWD, "ToolButton22", QStringLiteral("新增"));
    ToolButton23 = button(pages->ToolBarWD, "ToolButton23", QStringLiteral("修改"));
    ToolButton24 = button(pages->ToolBarWD, "ToolButton24", QStringLiteral("删除"));
    connect(ToolButton15, &QToolButton::clicked, this, &CustomerDealPages::newOpportunity);
    connect(ToolButton17, &QToolButton::clicked, this, &CustomerDealPages::modifyOpportunity);
    connect(ToolButton18, &QToolButton::clicked, this, &CustomerDealPages::deleteOpportunity);
    connect(ToolButton22, &QToolButton::clicked, this, &CustomerDealPages::newContract);
    connect(ToolButton23, &QToolButton::clicked, this, &CustomerDealPages::modifyContract);
    connect(ToolButton24, &QToolButton::clicked, this, &CustomerDealPages::deleteContract);
    connect(pages->DBGridEh1, &DataGrid::rowDoubleClicked, this, &CustomerDealPages::modifyOpportunity);
    // A double-click on a contract opens its file instead of the edit dialog.
    connect(pages->DBGridEh3, &DataGrid::rowDoubleClicked, this, &CustomerDealPages::openContract);

    // The customer's pipeline beside the opportunity list.
    Pipeline = new PipelinePanel(pages->TabSheet6);
    auto* split = new QSplitter(Qt::Horizontal, pages->TabSheet6);
    split->setObjectName(QStringLiteral("SplitterXSJH"));
    // The tab's layout is taken to be a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(pages->TabSheet6->layout());
    // replaceWidget returns the layout item that held the grid. Only that item is deleted; the
    // grid itself then moves into the splitter.
    delete layout->replaceWidget(pages->DBGridEh1, split);
    split->addWidget(pages->DBGridEh1);
    split->addWidget(Pipeline);
    // Stretch 3:2 gives the grid about 60% of the extra width and the pipeline about 40%.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The splitter takes all of the tab's extra height.
    layout->setStretchFactor(split, 1);
    // Picking an opportunity in the pipeline moves the list's current row to that N_ID.
    connect(Pipeline, &PipelinePanel::opportunityChosen, this,
        [this](qint64 opportunity) { m_pages->CDSXSJH->Locate(QStringLiteral("N_ID"), opportunity); });

    // After every reload the buttons are recomputed. The pipeline is queried only while its tab is
    // shown; otherwise the handler below refreshes it when the tab becomes current.
    connect(pages->CDSXSJH, &ClientDataSet::dataReset, this, [this] {
        updateButtons();
        if (m_pages->currentWidget() == m_pages->TabSheet6)
            refreshPipeline();
    });
    connect(pages->CDSWD, &ClientDataSet::dataReset, this, &CustomerDealPages::updateButtons);
    connect(pages, &QTabWidget::currentChanged, this, [this] {
        if (m_pages->currentWidget() == m_pages->TabSheet6)
            refreshPipeline();
    });
    // Sets the states before any list has been opened.
    updateButtons();
}

void CustomerDealPages::updateButtons()
{
    // New needs a customer; Modify and Delete need a current row in their own list.
    const bool customer = !m_pages->customerKey().isEmpty();
    ToolButton15->setEnabled(customer);
    ToolButton22->setEnabled(customer);
    for (QToolButton* b : { ToolButton17, ToolButton18 })
        b->setEnabled(hasRow(m_pages->CDSXSJH));
    for (QToolButton* b : { ToolButton23, ToolButton24 })
        b->setEnabled(hasRow(m_pages->CDSWD));
}

void CustomerDealPages::refreshPipeline()
{
    // With no customer the panel is cleared instead of being queried with an empty key.
    if (m_pages->customerKey().isEmpty()) {
        Pipeline->clear();
        return;
    }
    PipelineFilter filter;
    filter.customerKey = m_pages->customerKey();
    Pipeline->setFilter(filter);
    Pipeline->refresh();
}

bool CustomerDealPages::readCustomer(Customer* customer)
{
    // The customer is read fresh, so a customer deleted elsewhere is reported instead of edited.
    // Returns false after the failure has been shown.
    return RunShowingFailure(m_pages, QStringLiteral("读取数据失败！"), [&] {
        ClientDataSet& read = *frmDataModule->ADOQryComm2;
        OpenSQLText(read,
            QStringLiteral("select N_KH_NAME, N_YWYG_ID from T_KH_INFO where N_ID = ")
                + sqlQuote(m_pages->customerKey()));
        if (read.IsEmpty())
            throw DataError(QStringLiteral("该客户已不存在，可能已被其他用户删除"));
        *customer = { read.Fields(0).AsString(), read.Fields(1).AsString() };
    });
}

void CustomerDealPages::reloadOpportunities(qint64 locate)
{
    ClientDataSet* list = m_pages->CDSXSJH;
    // A list that was never opened has no command text, so there is nothing to reopen.
    if (list->commandText().isEmpty())
        return;
    RunShowingFailure(m_pages, QStringLiteral("读取数据失败！"), [&] {
        OpenSQLText(*list, list->commandText());
        // With the default 0 no locate is done, and the reopened set keeps its own current row.
        if (locate)
            list->Locate(QStringLiteral("N_ID"), locate);
    });
}

void CustomerDealPages::reloadContracts(const QString& locate)
{
    ClientDataSet* list = m_pages->CDSWD;
    if (list->commandText().isEmpty())
        return;
    RunShowingFailure(m_pages, QStringLiteral("读取数据失败！"), [&] {
        OpenSQLText(*list, list->commandText());
        if (!locate.isEmpty())
            list->Locate(QStringLiteral("N_ID"), locate, ClientDataSet::CaseInsensitive);
    });
}

// ---- "销售机会" ----

void CustomerDealPages::newOpportunity()
{
    const QString k = m_pages->customerKey();
    Customer customer;
    // Short-circuit: readCustomer runs only when a customer key exists.
    if (k.isEmpty() || !readCustomer(&customer))
        return;
    Tfrmcustomer_xsjh dialog(m_pages);
    // If the stage list cannot be loaded, no dialog is shown.
    if (!dialog.loadStages())
        return;
    dialog.setCustomerName(customer.fullName);
    // The callback captures this by reference and sets it to InsertNumbered's result. After
    // acceptance that value locates the new row; if the dialog is cancelled it stays 0.
    qint64 stored = 0;
    dialog.setStore([&] {
        stored = InsertNumbered(QStringLiteral("T_KH_XSJH"),
            opportunityRow(dialog, k).insertInto(QStringLiteral("T_KH_XSJH")), QStringLiteral("N_KH_ID"), k);
    });
    if (dialog.exec() == QDialog::Accepted)
        reloadOpportunities(stored);
}

void CustomerDealPages::modifyOpportunity()
{
    ClientDataSet* list = m_pages->CDSXSJH;
    Customer customer;
    if (!hasRow(list) || !readCustomer(&customer))
        return;
    // The key is taken before the dialog opens, so the update targets the row that was selected
    // then.
    const qint64 id = list->FieldByName(QStringLiteral("N_ID")).AsInteger();
    Tfrmcustomer_xsjh dialog(m_pages);
    if (!dialog.loadStages())
        return;
    dialog.setCustomerName(customer.fullName);
    // The amount is passed as the field's raw value, the completion date as a QDate and the rest
    // as text.
    dialog.setOpportunity({ field(list, "N_JD"), field(list, "N_QX"),
        list->FieldByName(QStringLiteral("F_JE")).Value(), field(list, "F_JL"), field(list, "N_YWYG_ID"),
        dateOf(list, "D_WC_DATE"), field(list, "N_REAMRK") });
    const QString k = m_pages->customerKey();
    dialog.setStore([&] {
        // The numeric id is written into the where clause unquoted.
        const QString where = QStringLiteral("N_ID = %1").arg(id);
        // The existence check runs before the update, so a vanished opportunity gives a message,
        // not a no-op update.
        requireRow(
            QStringLiteral("T_KH_XSJH"), where, QStringLiteral("该销售机会已不存在，可能已被其他用户删除"));
        ExecSQLText(*frmDataModule->ADOQryComm,
            opportunityRow(dialog, k).updateOf(QStringLiteral("T_KH_XSJH"), where));
    });
    if (dialog.exec() == QDialog::Accepted)
        reloadOpportunities(id);
}

void CustomerDealPages::deleteOpportunity()
{
    ClientDataSet* list = m_pages->CDSXSJH;
    // The question is asked only when there is a row to delete.
    if (!hasRow(list) || !Dialogs::question(m_pages, QStringLiteral("确实要删除吗？")))
        return;
    const qint64 id = list->FieldByName(QStringLiteral("N_ID")).AsInteger();
    // The list is reopened only after a successful delete; after a failure it is left as it was.
    if (RunShowingFailure(m_pages, QStringLiteral("删除失败！"), [&] {
            ExecSQLText(
                *frmDataModule->ADOQryComm, QStringLiteral("delete from T_KH_XSJH where N_ID = %1").arg(id));
        }))
        reloadOpportunities();
}

// ---- "合同文档" ----

namespace {
// The contract's T_FILE columns as the document store takes them, and the
// same as an update for a contract whose file stays.
void contractRow(
    const Tfrmcustomer_hetong_Add& dialog, const QString& customerKey, QCborMap* cells, SqlRow* row)
{
    // Each value goes both into the CBOR map for the document store and into the SqlRow for the
    // plain update, so both paths write the same columns.
    const auto put = [&](const QString& column, const QString& value) {
        cells->insert(column, value);
        row->set(column, value);
    };
    // A blank date becomes CBOR null in the map and SQL NULL in the row.
    if (dialog.DBDateTimeEditEh1->isBlank()) {
        cells->insert(QStringLiteral("D_DATE"), QCborValue(nullptr));
        row->setNull(QStringLiteral("D_DATE"));
    } else {
        put(QStringLiteral("D_DATE"), dialog.DBDateTimeEditEh1->dateText());
    }
    put(QStringLiteral("N_FLAG"), kContractFlag);
    put(QStringLiteral("N_NAME"), dialog.LabeledEdit2->text());
    put(QStringLiteral("N_YWYG_ID"), dialog.LabeledEdit4->text());
    put(QStringLiteral("N_REG_ID_FK"), LoginUserName);
    put(QStringLiteral("D_REG_DATE"), ServerDateText(QStringLiteral("Date")));
    put(QStringLiteral("N_SHUOMING"), dialog.Memo1->toPlainText());
    put(QStringLiteral("N_KH_ID"), customerKey);
    put(QStringLiteral("N_REAMRK"), dialog.ComboBox1->currentText());
    const auto amount = [&](const QString& column, qint64 cents) {
        cells->insert(column, double(cents) / 100.0); // the store keeps it in whole cents
        // Example: 123456 cents goes into the map as 1234.56 and into the row as the fixed text
        // money::fixedText gives.
        row->set(column, money::fixedText(cents));
    };
    amount(QStringLiteral("F_HT_MONEY"), dialog.amountCents());
    amount(QStringLiteral("F_YJ_MONEY"), dialog.settledCents());
}

// Stores the dialog's contract: the chosen file through the document store,
// or only the row when the stored file stays. False when the transfer was cancelled.
bool storeContract(Tfrmcustomer_hetong_Add& dialog, const QString& customerKey)
{
    QCborMap cells;
    SqlRow row;
    contractRow(dialog, customerKey, &cells, &row);
    // N_ID goes only into the map; the plain update uses it in its where clause instead.
    cells.insert(QStringLiteral("N_ID"), dialog.number());
    // With a new file the document store does the write, updating or inserting by
    // dialog.changing(), and its result is returned.
    if (dialog.fileChosen())
        return storeDocument(&dialog, dialog.LabeledEdit3->text(),
            dialog.changing() ? DocumentTransfer::Save::Update : DocumentTransfer::Save::Insert, cells);
    const QString where = QStringLiteral("N_ID = ") + sqlQuote(dialog.number());
    requireRow(QStringLiteral("T_FILE"), where,
        QStringLiteral("合同“%1”已不存在，可能已被其他用户删除").arg(dialog.number()));
    // Without a new file only the row is updated, after the existence check. This path returns
    // true unless something throws.
    ExecSQLText(*frmDataModule->ADOQryComm, row.updateOf(QStringLiteral("T_FILE"), where));
    return true;
}
} // namespace

void CustomerDealPages::runContractDialog(Tfrmcustomer_hetong_Add& dialog)
{
    const QString k = m_pages->customerKey();
    // The callback holds the dialog and key by reference, which holds because exec() runs inside
    // this scope.
    dialog.setStore([&] { return storeContract(dialog, k); });
    const bool stored = dialog.exec() == QDialog::Accepted;
    // DialogConfirmed is reset after every run, accepted or not.
    DialogConfirmed = false;
    // The reload locates the number the dialog holds after the store.
    if (stored)
        reloadContracts(dialog.number());
}

void CustomerDealPages::newContract()
{
    Customer customer;
    if (m_pages->customerKey().isEmpty() || !readCustomer(&customer))
        return;
    Tfrmcustomer_hetong_Add dialog(m_pages);
    // A new contract starts with the customer's stored salesperson.
    dialog.setSalesperson(customer.salesperson);
    runContractDialog(dialog);
}

void CustomerDealPages::modifyContract()
{
    ClientDataSet* list = m_pages->CDSWD;
    // Unlike the opportunity handlers, this one does not read the customer again.
    if (!hasRow(list))
        return;
    Tfrmcustomer_hetong_Add dialog(m_pages);
    dialog.setContract({ field(list, "N_ID"), field(list, "N_NAME"), field(list, "N_PATH"),
        dateOf(list, "D_DATE"), list->FieldByName(QStringLiteral("F_HT_MONEY")).Value(),
        list->FieldByName(QStringLiteral("F_YJ_MONEY")).Value(), field(list, "N_REAMRK"),
        field(list, "N_YWYG_ID"), field(list, "N_SHUOMING") });
    runContractDialog(dialog);
}

void CustomerDealPages::deleteContract()
{
    ClientDataSet* list = m_pages->CDSWD;
    if (!hasRow(list))
        return;
    if (!Dialogs::question(
            m_pages, QStringLiteral("确定要删除合同【") + field(list, "N_NAME") + QStringLiteral("】吗?")))
        return;
    const QString number = field(list, "N_ID");
    QString notice;
    // The notice text that deleteDocument returns is shown only after a successful delete, and
    // only when it is not empty.
    const bool deleted = RunShowingFailure(
        m_pages, QStringLiteral("删除合同失败！"), [&] { notice = deleteDocument(number); });
    if (deleted && !notice.isEmpty())
        Dialogs::information(m_pages, notice);
    // Reopened whether or not the delete succeeded.
    reloadContracts();
}

void CustomerDealPages::openContract()
{
    ClientDataSet* list = m_pages->CDSWD;
    if (!hasRow(list))
        return;
    const QString number = field(list, "N_ID");
    // Any failure to open the document is shown under "打开合同失败！".
    RunShowingFailure(m_pages, QStringLiteral("打开合同失败！"), [&] { openDocument(m_pages, number); });
}

} // namespace qxd
