/*
 * Lists one customer's past sale lines, each with its sale's date and salesperson, filtered by the
 * template's date range, a service name, a sale number and a salesperson, and capped by the "显示数目"
 * box. The constructor places the extra conditions in the template's conditions row and sets the
 * grid columns. Each showing of the form and each text change in the three boxes runs onQuery,
 * which rebuilds the whole statement and opens it into ADOQryTotal. The pick buttons only fill the
 * boxes, and the query then follows through those boxes' textChanged connections.
 */
#include "client/sales/CustomerProductSaleHistory.h"

#include "client/sales/SaleFormParts.h"
#include "client/sales/select_Product2.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/grid/GridFormat.h"
#include "common/kit/PickButton.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace qxd {

TFrmCustomerProductSaleHistory::TFrmCustomerProductSaleHistory(
    QWidget* parent, const QString& customerKey, const QString& caption)
    : TfrmPattern_qry(parent)
    , m_customerKey(customerKey)
{
    setObjectName(QStringLiteral("FrmCustomerProductSaleHistory"));
    setWindowTitle(caption);
    setDateCaption(QStringLiteral("Label1"), QStringLiteral("销售日期："));
    ToolBar1->setButtonVisible(ToolBtnBill, false);

    LabeledEditCPMC
        = new LabeledEdit(QStringLiteral("LabeledEditCPMC"), QStringLiteral("服务名称："), Panel1);
    BitBtn1 = pickButton("BitBtn1", QStringLiteral("选择服务"), Panel1);
    LabeledEditXSDH
        = new LabeledEdit(QStringLiteral("LabeledEditXSDH"), QStringLiteral("销售单号："), Panel1);
    LabeledEditYWY = new LabeledEdit(QStringLiteral("LabeledEditYWY"), QStringLiteral("业务员："), Panel1);
    BitBtn2 = pickButton("BitBtn2", QStringLiteral("选择业务员"), Panel1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("显示数目"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"),
        QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("全部") });
    // The box is editable, so whatever text is typed or chosen goes unchanged to
    // sales::selectWithLimit when the next query runs.
    ComboBox1->setCurrentText(QStringLiteral("20"));

    QHBoxLayout* conditions = conditionsLayout();
    int at = conditions->count() - 1; // before the template's stretch
    // Each insert pushes the stretch one place right, so advancing at keeps these widgets in the
    // listed order and all of them ahead of the stretch.
    for (QWidget* widget : std::initializer_list<QWidget*> { LabeledEditCPMC->EditLabel(), LabeledEditCPMC,
             BitBtn1, LabeledEditXSDH->EditLabel(), LabeledEditXSDH, LabeledEditYWY->EditLabel(),
             LabeledEditYWY, BitBtn2, new QLabel(QStringLiteral("显示数目："), Panel1), ComboBox1,
             new QLabel(QStringLiteral("条"), Panel1) })
        conditions->insertWidget(at++, widget);

    DBGridTotal->addColumn(QStringLiteral("N_XS_ID_FK"), QStringLiteral("销售单号"), 110);
    DBGridTotal->addColumn(QStringLiteral("D_DATE_S"), QStringLiteral("销售日期"), 86, kDateFormat);
    DBGridTotal->addColumn(QStringLiteral("N_YWYG_ID"), QStringLiteral("业务员"), 70);
    DBGridTotal->addColumn(QStringLiteral("N_PRO_ID_FK"), QStringLiteral("服务编码"), 90);
    DBGridTotal->addColumn(QStringLiteral("WZMC"), QStringLiteral("服务名称"), 160);
    DBGridTotal->addColumn(QStringLiteral("N_PRO_DW"), QStringLiteral("计量单位"), 70);
    DBGridTotal->addColumn(QStringLiteral("N_PRO_SL"), QStringLiteral("销售数量"), 70);
    DBGridTotal->addColumn(QStringLiteral("N_CS_MONEY"), QStringLiteral("销售单价"), 90, kAmountFormat);
    DBGridTotal->addColumn(QStringLiteral("N_PRO_JE"), QStringLiteral("销售金额"), 100, kAmountFormat);
    resize(1000, 560);

    // The picked name is only written into the box; the query runs through the box's textChanged
    // connection, not from here.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (const auto service = pick<TfrmSelect_Product2>(this))
            LabeledEditCPMC->setText(service->name);
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        if (const auto person = pick<TfrmSelect_Person>(this))
            LabeledEditYWY->setText(person->name);
    });
    // Every keystroke in these boxes re-runs the query. ComboBox1 and the date edits have no such
    // connection here, so changes to them wait for the next query.
    for (LabeledEdit* box : { LabeledEditCPMC, LabeledEditXSDH, LabeledEditYWY })
        connect(box, &QLineEdit::textChanged, this, &TFrmCustomerProductSaleHistory::onQuery);
    // Clearing a box that held text emits textChanged, so each cleared box re-runs the query on
    // its own.
    connect(ToolBtnClear, &QToolButton::clicked, this, [this] {
        for (LabeledEdit* box : { LabeledEditCPMC, LabeledEditXSDH, LabeledEditYWY })
            box->clear();
    });
}

void TFrmCustomerProductSaleHistory::showEvent(QShowEvent* event)
{
    // The base class handles the event first, then the lines are read again on every showing, not
    // just the first.
    TfrmPattern_qry::showEvent(event);
    onQuery();
}

void TFrmCustomerProductSaleHistory::onQuery()
{
    // The shared lines select is wrapped as A and left-joined to T_KH_XS to add the sale's date
    // and salesperson. Only rows whose A.N_KH_ID_FK equals the quoted customer key remain, and the
    // date conditions come from the template's two date edits.
    QString sql = sales::selectWithLimit(ComboBox1->currentText())
        + QStringLiteral(" A.*, T_KH_XS.N_YWYG_ID, T_KH_XS.D_DATE_S from (") + sales::linesSelect()
        + QStringLiteral(") A left join T_KH_XS on T_KH_XS.N_ID = A.N_XS_ID_FK where A.N_KH_ID_FK = ")
        + sqlQuote(m_customerKey) + sales::saleDateConditions(DBDateTimeEditEh1, DBDateTimeEditEh2);
    // Wraps the trimmed text in % on both sides, so "油" becomes a match for any name containing
    // it; a % or _ typed by the user still acts as a LIKE wildcard.
    const auto like = [](const LabeledEdit* box) { return sqlQuote(u'%' + box->text().trimmed() + u'%'); };
    if (!LabeledEditCPMC->text().trimmed().isEmpty())
        sql += QStringLiteral(" and WZMC like ") + like(LabeledEditCPMC);
    // The sale number is matched exactly, unlike the service and salesperson boxes, which use
    // like.
    if (!LabeledEditXSDH->text().trimmed().isEmpty())
        sql += QStringLiteral(" and T_KH_XS.N_ID = ") + sqlQuote(LabeledEditXSDH->text().trimmed());
    if (!LabeledEditYWY->text().trimmed().isEmpty())
        sql += QStringLiteral(" and T_KH_XS.N_YWYG_ID like ") + like(LabeledEditYWY);
    // A failed open is reported as "查询失败！" and goes no further.
    RunShowingFailure(this, QStringLiteral("查询失败！"), [&] { OpenSQLText(*ADOQryTotal, sql); });
}

} // namespace qxd
