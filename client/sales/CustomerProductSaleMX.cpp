/*
 * Lists the sales of all customers from T_KH_XS, joined to their customer records, filtered by a
 * date range, a customer short name, a sale number and a row cap. Below the list it shows either
 * the lines or the repayments of the current sale, and it lets the user add a repayment or delete
 * the sale. ClientDataSetSale drives the lower part: its row changes and resets call showDetail,
 * which reopens whichever detail set the radio group selects and fills the memo. The constructor
 * queries and then locates the sale passed in, and the delegate paints that same sale red. repay
 * and deleteSale both query again afterwards, so the list shows the stored state.
 */
#include "client/sales/CustomerProductSaleMX.h"

#include "client/customers/SelectCustomer.h"
#include "client/sales/CustomerReturnMoney.h"
#include "client/sales/SaleBook.h"
#include "client/sales/SaleFormParts.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/Money.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/DataGridModel.h"
#include "common/grid/GridFormat.h"
#include "common/kit/FormHelp.h"
#include "common/kit/PickButton.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

// Draws in red every row of the sale the form was opened for.
class MarkedSaleDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the grid it paints and keeps that grid, so it can read the
    // grid's current data set at paint time.
    MarkedSaleDelegate(DataGrid* grid, const QString& saleNumber)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
        , m_saleNumber(saleNumber)
    {
    }

protected:
    // Looks up the N_ID column on every paint and takes the view row as the data set row. With no
    // data set, no N_ID column or an empty sale number, nothing is marked. Otherwise a row whose
    // N_ID equals the number, ignoring case, gets red text and light red selected text, so it
    // stays marked while selected.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const ClientDataSet* sales = m_grid->dataSet();
        const int column = sales ? sales->columnIndex(QStringLiteral("N_ID")) : -1;
        if (column < 0 || m_saleNumber.isEmpty()
            || sales->value(index.row(), column).toString().compare(m_saleNumber, Qt::CaseInsensitive) != 0)
            return;
        option->palette.setColor(QPalette::Text, Qt::red);
        option->palette.setColor(QPalette::HighlightedText, QColor(255, 200, 200));
    }

private:
    DataGrid* m_grid;
    QString m_saleNumber;
};

// The values equal the button ids given in the constructor's loop, so checkedId() compares
// directly against them.
enum Detail { Lines = 0, Repayments = 1 };

} // namespace

TFrmCustomerProductSaleMX::TFrmCustomerProductSaleMX(QWidget* parent, const QString& saleNumber)
    : QDialog(
        parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
    , ClientDataSetSale(new ClientDataSet(QStringLiteral("ClientDataSetSale"), this))
    , ClientDataSetSaleM(new ClientDataSet(QStringLiteral("ClientDataSetSaleM"), this))
    , ClientDataSetHK(new ClientDataSet(QStringLiteral("ClientDataSetHK"), this))
    , m_saleNumber(saleNumber)
{
    setObjectName(QStringLiteral("FrmCustomerProductSaleMX"));
    setWindowTitle(QStringLiteral("服务销售详细信息"));
    // All three data sets are attached before anything opens them, which query and showDetail rely
    // on.
    for (ClientDataSet* set : { ClientDataSetSale, ClientDataSetSaleM, ClientDataSetHK })
        frmDataModule->attach(set, ProviderName);

    ToolBar1 = new FormToolBar(this);
    ToolBtnQry = ToolBar1->addButton(QStringLiteral("ToolBtnQry"), QStringLiteral("查询"));
    ToolBtnClear = ToolBar1->addButton(QStringLiteral("ToolBtnClear"), QStringLiteral("清空条件"));
    ToolBtnBill = ToolBar1->addButton(QStringLiteral("ToolBtnBill"), QStringLiteral("还款"));
    ToolBtnDel = ToolBar1->addButton(QStringLiteral("ToolBtnDel"), QStringLiteral("删除"));
    ToolBtnExit = ToolBar1->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));

    DBDateTimeEditEh1 = new BlankableDateEdit(this);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh2 = new BlankableDateEdit(this);
    DBDateTimeEditEh2->setObjectName(QStringLiteral("DBDateTimeEditEh2"));
    // The range starts on the first of the current month and ends today, so on the 17th it covers
    // the 1st through the 17th.
    const QDate today = QDate::currentDate();
    DBDateTimeEditEh1->setDateValue(QDate(today.year(), today.month(), 1));
    DBDateTimeEditEh2->setDateValue(today);
    LabeledEditJIANC
        = new LabeledEdit(QStringLiteral("LabeledEditJIANC"), QStringLiteral("客户名称："), this);
    BitBtn1 = pickButton("BitBtn1", QStringLiteral("选择客户"), this);
    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("销售单号："), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("显示数目"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({ QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50"),
        QStringLiteral("100"), QStringLiteral("全部") });
    ComboBox1->setCurrentText(QStringLiteral("20"));

    auto* conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("销售日期：从"), this));
    conditions->addWidget(DBDateTimeEditEh1);
    conditions->addWidget(new QLabel(QStringLiteral("到"), this));
    conditions->addWidget(DBDateTimeEditEh2);
    conditions->addSpacing(8);
    conditions->addWidget(LabeledEditJIANC->EditLabel());
    conditions->addWidget(LabeledEditJIANC);
    conditions->addWidget(BitBtn1);
    conditions->addWidget(LabeledEdit1->EditLabel());
    conditions->addWidget(LabeledEdit1);
    conditions->addWidget(new QLabel(QStringLiteral("显示数目："), this));
    conditions->addWidget(ComboBox1);
    conditions->addWidget(new QLabel(QStringLiteral("条"), this));
    conditions->addStretch();

    DBGridEhSale = new DataGrid(this);
    DBGridEhSale->setObjectName(QStringLiteral("DBGridEhSale"));
    DBGridEhSale->setDataSet(ClientDataSetSale);
    DBGridEhSale->addColumn(QStringLiteral("N_ID"), QStringLiteral("销售单号"), 110);
    DBGridEhSale->addColumn(QStringLiteral("D_DATE_S"), QStringLiteral("销售日期"), 86, kDateFormat);
    DBGridEhSale->addColumn(QStringLiteral("N_KH_S_NAME"), QStringLiteral("客户名称"), 110);
    DBGridEhSale->addColumn(QStringLiteral("N_S_MONEY"), QStringLiteral("应收金额"), 90, kAmountFormat);
    DBGridEhSale->addColumn(QStringLiteral("N_F_MONEY"), QStringLiteral("实收金额"), 90, kAmountFormat);
    DBGridEhSale->addColumn(QStringLiteral("N_YH_MONEY"), QStringLiteral("优惠金额"), 90, kAmountFormat);
    DBGridEhSale->addColumn(QStringLiteral("N_QF_MONEY"), QStringLiteral("欠费金额"), 90, kAmountFormat);
    DBGridEhSale->addColumn(QStringLiteral("N_YWYG_ID"), QStringLiteral("业务员"), 70);
    DBGridEhSale->addColumn(QStringLiteral("N_REMARK"), QStringLiteral("备注"), 160);
    DBGridEhSale->addColumn(QStringLiteral("D_R_DATE"), QStringLiteral("制单日期"), 86, kDateFormat);
    DBGridEhSale->addColumn(QStringLiteral("N_REG_NAME"), QStringLiteral("制单人"), 70);
    // The delegate receives the number given to the constructor, so the mark stays on that sale
    // through later queries.
    DBGridEhSale->setItemDelegate(new MarkedSaleDelegate(DBGridEhSale, saleNumber));

    RadioGroup1 = new QGroupBox(QStringLiteral("明细类别"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto* items = new QHBoxLayout(RadioGroup1);
    const QString captions[] = { QStringLiteral("服务销售明细"), QStringLiteral("销售还款明细") };
    // Button ids 0 and 1 match Lines and Repayments, which showDetail reads back through
    // checkedId().
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(captions[i], RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioGroup1Items->addButton(item, i);
        items->addWidget(item);
    }
    // Lines starts checked, which matches the repayments grid being hidden below.
    RadioGroup1Items->button(Lines)->setChecked(true);

    DBGridEhSaleM = new DataGrid(this);
    DBGridEhSaleM->setObjectName(QStringLiteral("DBGridEhSaleM"));
    DBGridEhSaleM->setDataSet(ClientDataSetSaleM);
    sales::addLineColumns(DBGridEhSaleM);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(ClientDataSetHK);
    DBGridEh1->addColumn(QStringLiteral("N_ID"), QStringLiteral("还款单号"), 100);
    DBGridEh1->addColumn(QStringLiteral("N_XS_ID"), QStringLiteral("销售单号"), 110);
    DBGridEh1->addColumn(QStringLiteral("F_HK_MONEY"), QStringLiteral("还款金额"), 90, kAmountFormat);
    DBGridEh1->addColumn(QStringLiteral("D_HK_DATE"), QStringLiteral("还款日期"), 86, kDateFormat);
    DBGridEh1->addColumn(QStringLiteral("N_YWRY_ID"), QStringLiteral("业务员"), 70);
    DBGridEh1->addColumn(QStringLiteral("N_REG_NAME"), QStringLiteral("制单人"), 70);
    DBGridEh1->addColumn(QStringLiteral("D_REG_DATE"), QStringLiteral("制单日期"), 86, kDateFormat);
    DBGridEh1->addColumn(QStringLiteral("N_REAMRK"), QStringLiteral("备注"), 160);
    DBGridEh1->hide();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("备注"));
    Memo1->setReadOnly(true);
    Memo1->setFixedHeight(54);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addLayout(conditions);
    layout->addWidget(DBGridEhSale, 3);
    layout->addWidget(RadioGroup1);
    layout->addWidget(DBGridEhSaleM, 2);
    layout->addWidget(DBGridEh1, 2);
    layout->addWidget(Memo1);
    resize(1000, 680);

    connect(ToolBtnQry, &QToolButton::clicked, this, &TFrmCustomerProductSaleMX::query);
    connect(ToolBtnClear, &QToolButton::clicked, this, &TFrmCustomerProductSaleMX::clearConditions);
    connect(ToolBtnBill, &QToolButton::clicked, this, &TFrmCustomerProductSaleMX::repay);
    connect(ToolBtnDel, &QToolButton::clicked, this, &TFrmCustomerProductSaleMX::deleteSale);
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::reject);
    // Typing a customer name or a sale number re-queries at once; the dates and the row cap apply
    // only on "查询".
    connect(LabeledEditJIANC, &QLineEdit::textChanged, this, &TFrmCustomerProductSaleMX::query);
    connect(LabeledEdit1, &QLineEdit::textChanged, this, &TFrmCustomerProductSaleMX::query);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (const auto customer = pick<TFrmSelectCustomer>(this))
            LabeledEditJIANC->setText(customer->shortName);
    });
    // showDetail runs on a radio click, on a move to another sale and on a reset of the sale list,
    // such as each query.
    connect(RadioGroup1Items, &QButtonGroup::idClicked, this, &TFrmCustomerProductSaleMX::showDetail);
    connect(
        ClientDataSetSale, &ClientDataSet::currentRowChanged, this, &TFrmCustomerProductSaleMX::showDetail);
    connect(ClientDataSetSale, &ClientDataSet::dataReset, this, &TFrmCustomerProductSaleMX::showDetail);

    // The sale is located only if the first query, with the default month range and a cap of 20,
    // returned it.
    query();
    locateSale(m_saleNumber);
    installHelpKey(this);
}

// The left join leaves N_KH_ID null for sales with no matching T_KH_INFO row, and the IS NOT NULL
// test drops those sales. The name is matched with like on both sides; the number must match
// exactly.
QString TFrmCustomerProductSaleMX::queryStatement() const
{
    QString sql = sales::selectWithLimit(ComboBox1->currentText())
        + QStringLiteral(" T_KH_XS.*, N_KH_S_NAME from T_KH_XS left join T_KH_INFO on T_KH_INFO.N_ID = "
                         "T_KH_XS.N_KH_ID_FK WHERE T_KH_INFO.N_KH_ID IS NOT NULL")
        + sales::saleDateConditions(DBDateTimeEditEh1, DBDateTimeEditEh2);
    if (const QString name = LabeledEditJIANC->text().trimmed(); !name.isEmpty())
        sql += QStringLiteral(" and T_KH_INFO.N_KH_S_NAME like ") + sqlQuote(u'%' + name + u'%');
    if (const QString number = LabeledEdit1->text().trimmed(); !number.isEmpty())
        sql += QStringLiteral(" and T_KH_XS.N_ID = ") + sqlQuote(number);
    return sql;
}

void TFrmCustomerProductSaleMX::query()
{
    RunShowingFailure(
        this, QStringLiteral("查询失败！"), [this] { OpenSQLText(*ClientDataSetSale, queryStatement()); });
}

// The dates are blanked first, so the queries set off by clearing a box that held text already run
// without date limits. Blanking the dates alone runs no query here.
void TFrmCustomerProductSaleMX::clearConditions()
{
    DBDateTimeEditEh1->setBlank();
    DBDateTimeEditEh2->setBlank();
    LabeledEditJIANC->clear();
    LabeledEdit1->clear();
}

// Each read of the current sale's fields goes through this check. A closed set, an empty set or no
// current row all count as no sale.
bool TFrmCustomerProductSaleMX::hasCurrentSale() const
{
    return ClientDataSetSale->Active() && !ClientDataSetSale->IsEmpty()
        && ClientDataSetSale->currentRow() >= 0;
}

QString TFrmCustomerProductSaleMX::currentText(const char* column) const
{
    return ClientDataSetSale->FieldByName(QLatin1String(column)).AsString();
}

// Does nothing for an empty number or a closed set, and matches case-insensitively, as the
// delegate does.
void TFrmCustomerProductSaleMX::locateSale(const QString& number)
{
    if (!number.isEmpty() && ClientDataSetSale->Active())
        ClientDataSetSale->Locate(QStringLiteral("N_ID"), number, ClientDataSet::CaseInsensitive);
}

void TFrmCustomerProductSaleMX::showDetail()
{
    // Any id but Repayments, including -1 when nothing is checked, shows the lines grid.
    const bool lines = RadioGroup1Items->checkedId() != Repayments;
    // The visible grid changes before the no-sale check, so switching the radio buttons still
    // works on an empty list.
    DBGridEhSaleM->setVisible(lines);
    DBGridEh1->setVisible(!lines);
    // With no current sale, both detail sets are closed and the memo is cleared, so nothing from
    // an earlier sale stays on screen.
    if (!hasCurrentSale()) {
        ClientDataSetSaleM->Close();
        ClientDataSetHK->Close();
        Memo1->clear();
        return;
    }
    const QString number = currentText("N_ID");
    Memo1->setPlainText(
        QStringLiteral("销售单号：") + number + QStringLiteral("  备注：") + currentText("N_REMARK"));
    RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
        if (lines)
            OpenSQLText(*ClientDataSetSaleM,
                sales::linesSelect()
                    + QStringLiteral(" where N_XS_ID_FK = %1 order by cast(T_KH_CP_XSJL.N_ID as integer)")
                          .arg(sqlQuote(number)));
        else
            OpenSQLText(*ClientDataSetHK,
                QStringLiteral("select T_KH_XSHK.* from T_KH_XSHK where N_XS_ID = %1").arg(sqlQuote(number)));
    });
}

void TFrmCustomerProductSaleMX::repay()
{
    // The owed amount is read in whole cents. No current sale counts as 0 owed, and a negative
    // amount is not 0, so it goes on to the dialog.
    const qint64 owed = hasCurrentSale()
        ? money::centsOf(ClientDataSetSale->FieldByName(QStringLiteral("N_QF_MONEY")).Value())
        : 0;
    if (owed == 0) {
        Dialogs::information(this, QStringLiteral("该单没有欠款！"));
        return;
    }
    const QString number = currentText("N_ID");
    TFrmCustomerReturnMoney dialog(this);
    // If prepare fails, it has already told the user, and the list is not re-queried.
    if (!dialog.prepare(number, currentText("N_KH_S_NAME"), money::text(owed)))
        return;
    // The list is re-queried and the sale located again however the dialog closes, so a saved
    // repayment shows at once in the owed amount.
    dialog.exec();
    query();
    locateSale(number);
}

// A sale with repayments says so before they go with it.
void TFrmCustomerProductSaleMX::deleteSale()
{
    if (!hasCurrentSale())
        return;
    const QString number = currentText("N_ID");
    // The repayments are read before asking, so the question can give their count and total; a
    // failed read stops the deletion.
    sales::RepaymentsOf repayments;
    if (!RunShowingFailure(
            this, QStringLiteral("读取数据失败！"), [&] { repayments = sales::repaymentsOf(number); }))
        return;
    // With repayments, the question names their count and their total, written by money::text,
    // before asking again.
    const QString question = repayments.count == 0
        ? QStringLiteral("确实要删除吗？")
        : QStringLiteral("该销售单已有%1笔还款，共%2元，删除销售单将同时删除这些还款记录。\n确实要删除吗？")
              .arg(repayments.count)
              .arg(money::text(repayments.total));
    if (!Dialogs::question(this, question))
        return;
    // The sales::deleteSale call stores the deletion. On failure the list is left as it was; on
    // success the re-query resets the set, and showDetail then reloads or clears the details.
    if (!RunShowingFailure(this, QStringLiteral("删除失败!"), [&] { sales::deleteSale(number); }))
        return;
    query();
}

} // namespace qxd
