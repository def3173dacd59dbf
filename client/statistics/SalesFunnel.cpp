/*
 * Shows the firm's sales opportunities by stage through a PipelinePanel, narrowed by salesperson
 * and by a range of completion dates. The constructor builds a toolbar, a row of conditions and
 * the panel, then clears the conditions and runs query once, so the form opens on every
 * salesperson and every date. query copies the condition boxes into a PipelineFilter and has the
 * panel refresh. Choosing an opportunity in the panel opens its customer's register and then
 * queries again.
 */
#include "client/statistics/SalesFunnel.h"

#include "client/customers/CustomerXinXi.h"
#include "client/sales/SalesPipeline.h"
#include "client/settings/select_person.h"

#include "common/kit/FormHelp.h"
#include "common/kit/Picker.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

TfrmSalesFunnel::TfrmSalesFunnel(QWidget* parent)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSalesFunnel"));
    setWindowTitle(QStringLiteral("销售漏斗"));

    ToolBar1 = new FormToolBar(this);
    ToolBtnQry = ToolBar1->addButton(
        QStringLiteral("ToolBtnQry"), QStringLiteral("查询"), QStyle::SP_FileDialogDetailedView);
    ToolBtnClear = ToolBar1->addButton(QStringLiteral("ToolBtnClear"), QStringLiteral("清空条件"));
    ToolBtnClose = ToolBar1->addButton(QStringLiteral("ToolBtnClose"), QStringLiteral("关闭"));

    EditYWY = new LabeledEdit(QStringLiteral("EditYWY"), QStringLiteral("业务员："), this);
    BitBtnYWY = new QPushButton(QStringLiteral("..."), this);
    BitBtnYWY->setObjectName(QStringLiteral("BitBtnYWY"));
    BitBtnYWY->setAccessibleName(QStringLiteral("选择业务员"));
    BitBtnYWY->setAutoDefault(false);
    BitBtnYWY->setFixedWidth(28);
    DateFrom = new BlankableDateEdit(this);
    DateFrom->setObjectName(QStringLiteral("DateFrom"));
    DateFrom->setAccessibleName(QStringLiteral("完成日期从"));
    DateTo = new BlankableDateEdit(this);
    DateTo->setObjectName(QStringLiteral("DateTo"));
    DateTo->setAccessibleName(QStringLiteral("完成日期到"));
    Pipeline = new PipelinePanel(this);

    auto* conditions = new QHBoxLayout;
    conditions->addWidget(EditYWY->EditLabel());
    conditions->addWidget(EditYWY);
    conditions->addWidget(BitBtnYWY);
    conditions->addSpacing(16);
    conditions->addWidget(new QLabel(QStringLiteral("现阶段完成日期："), this));
    conditions->addWidget(DateFrom);
    conditions->addWidget(new QLabel(QStringLiteral("至"), this));
    conditions->addWidget(DateTo);
    conditions->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(conditions);
    layout->addWidget(Pipeline, 1);
    resize(960, 600);

    connect(ToolBtnQry, &QToolButton::clicked, this, &TfrmSalesFunnel::query);
    connect(ToolBtnClear, &QToolButton::clicked, this, &TfrmSalesFunnel::clearConditions);
    // "关闭" only rejects the dialog; nothing is saved or asked.
    connect(ToolBtnClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(BitBtnYWY, &QPushButton::clicked, this, [this] {
        // Only a chosen person replaces the salesperson text; when the picker yields nothing, the
        // edit keeps what it had.
        if (const auto person = pick<TfrmSelect_Person>(this))
            EditYWY->setText(person->name);
    });
    // The opportunity's numeric id is dropped here; only the customer's key and kind are used.
    connect(Pipeline, &PipelinePanel::opportunityChosen, this,
        [this](qint64, const QString& key, const QString& kind) { openCustomer(key, kind); });
    installHelpKey(this);
    // Clearing before the first query makes the opening figures unfiltered, whatever the boxes
    // held.
    clearConditions();
    query();
}

bool TfrmSalesFunnel::query()
{
    PipelineFilter filter;
    filter.salesperson = EditYWY->text();
    // A blank box leaves that end of the filter unset, so there is no limit on that side.
    if (!DateFrom->isBlank())
        filter.from = DateFrom->date();
    if (!DateTo->isBlank())
        filter.to = DateTo->date();
    Pipeline->setFilter(filter);
    // The result is the panel's own refresh result, so a caller can tell whether the figures
    // loaded.
    return Pipeline->refresh();
}

void TfrmSalesFunnel::clearConditions()
{
    EditYWY->clear();
    DateFrom->setBlank();
    DateTo->setBlank();
}

void TfrmSalesFunnel::openCustomer(const QString& customerKey, const QString& customerKind)
{
    // An opportunity without a customer key opens nothing and does not query again.
    if (customerKey.isEmpty())
        return;
    // Only the individual kind opens the personal register; any other kind, an empty one included,
    // opens the general register.
    if (customerKind == customerKindText(CustomerKind::Individual))
        TFrmCustomerXinXi_GeRen::openOn(this, customerKey);
    else
        TFrmCustomerXinXi::openOn(this, customerKey);
    // The customer's opportunities may have changed there.
    query();
}

} // namespace qxd
