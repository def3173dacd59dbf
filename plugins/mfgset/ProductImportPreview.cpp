/*
 * Shows a product import plan as a table with a summary line, and stores it when the user presses
 * 导入. The constructor copies the plan into m_plan and loads plan.preview() into m_rows, which the
 * grid displays. The import button is enabled only when no row was refused and at least one was
 * accepted. importRows hands m_plan to storeProductImport with a progress callback. It accepts the
 * dialog only after that call returned true, so a failure or a cancel leaves the dialog open with
 * nothing stored.
 */
#include "plugins/mfgset/ProductImportPreview.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace qxd::mfgset {

TfrmProductImportPreview::TfrmProductImportPreview(QWidget* parent, const ProductImportPlan& plan)
    : QDialog(parent)
    , m_plan(plan)
    , m_rows(new ClientDataSet(QStringLiteral("ADOQryDetail"), this))
{
    setObjectName(QStringLiteral("frmProductImportPreview"));
    setWindowTitle(QStringLiteral("导入产品"));
    m_rows->loadRows(plan.preview());
    DBGridImport = new DataGrid;
    DBGridImport->setObjectName(QStringLiteral("DBGridImport"));
    DBGridImport->setDataSet(m_rows);
    DBGridImport->setColumns({
        { QStringLiteral("ROWNO"), QStringLiteral("行号"), 50 },
        { QStringLiteral("RESULT"), QStringLiteral("导入结果"), 200 },
        { QStringLiteral("WZCODE"), QStringLiteral("产品编号"), 100 },
        { QStringLiteral("WZMC"), QStringLiteral("产品名称"), 140 },
        { QStringLiteral("TZH"), QStringLiteral("图纸号"), 80 },
        { QStringLiteral("WZGG"), QStringLiteral("规格"), 80 },
        { QStringLiteral("WZXH"), QStringLiteral("型号"), 80 },
        { QStringLiteral("WZDW"), QStringLiteral("计量单位"), 60 },
        { QStringLiteral("WZDJ"), QStringLiteral("单价"), 70 },
        { QStringLiteral("CPL"), QStringLiteral("成品率"), 60 },
        { QStringLiteral("WZLBMC"), QStringLiteral("物资类别"), 100 },
        { QStringLiteral("ZGKC"), QStringLiteral("最高库存"), 60 },
        { QStringLiteral("ZDKC"), QStringLiteral("最低库存"), 60 },
        { QStringLiteral("AQKC"), QStringLiteral("安全库存"), 60 },
        { QStringLiteral("WZBZH"), QStringLiteral("备注"), 120 },
    });
    LabelSummary = new QLabel;
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    // Only the first refused row is quoted: with 12 rows accepted and 2 refused, the first at
    // sheet row 5, the label reads "将增加 12 行，拒绝 2 行。第 5 行：" followed by that row's problem.
    if (const ProductImportRow* bad = plan.firstRefused())
        LabelSummary->setText(QStringLiteral(
            "将增加 %1 行，拒绝 %2 行。第 %3 行：%4\n有被拒绝的行时不导入任何产品，请改正表格后重新导入。")
                                  .arg(plan.accepted())
                                  .arg(plan.refused())
                                  .arg(bad->sheetRow)
                                  .arg(bad->problem));
    else
        LabelSummary->setText(QStringLiteral("将增加 %1 行，拒绝 0 行。").arg(plan.accepted()));
    BtnImport = new QPushButton(QStringLiteral("导入"));
    BtnImport->setObjectName(QStringLiteral("BtnImport"));
    // An empty sheet or a single refused row leaves the button disabled, which matches
    // storeProductImport refusing any plan that has a refused row.
    BtnImport->setEnabled(plan.refused() == 0 && plan.accepted() > 0);
    BtnCancel = new QPushButton(QStringLiteral("取消"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelSummary, 1);
    buttons->addWidget(BtnImport);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridImport, 1);
    layout->addLayout(buttons);
    resize(900, 480);
    connect(BtnImport, &QPushButton::clicked, this, &TfrmProductImportPreview::importRows);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmProductImportPreview::importRows()
{
    std::unique_ptr<QProgressDialog> progress;
    // The comparison is strictly greater than: 300 rows are stored with no dialog, and 301 rows
    // get one.
    if (m_plan.rows.size() > kProgressFrom) {
        progress = std::make_unique<QProgressDialog>(
            QStringLiteral("正在导入产品…"), QStringLiteral("取消"), 0, int(m_plan.rows.size()), this);
        progress->setObjectName(QStringLiteral("ImportProgress"));
        // WindowModal blocks only this dialog's window. A minimum duration of 0 shows the progress
        // at once instead of after QProgressDialog's default delay.
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    bool stored = false;
    // ran and stored tell the outcomes apart: ran false means the store threw and the failure
    // message was shown; ran true with stored false means the user cancelled.
    const bool ran = RunShowingFailure(this, QStringLiteral("导入失败，没有导入任何产品！"), [&] {
        stored = storeProductImport(m_plan, [&](int done, int total) {
            // Without a progress dialog the callback never asks to cancel.
            if (!progress)
                return true;
            // The maximum is reset from total on every call, so the bar follows the count that the
            // store reports.
            progress->setMaximum(total);
            progress->setValue(done);
            // Returning false asks storeProductImport to roll the transaction back.
            return !progress->wasCanceled();
        });
    });
    if (!ran)
        return;
    // The store ran but returned false, which it does only when cancelled, so nothing was written.
    if (!stored) {
        Dialogs::information(this, QStringLiteral("导入已取消，没有导入任何产品。"));
        return;
    }
    // A plan that stores has no refused rows, so every row in m_plan.rows was added.
    Dialogs::information(this, QStringLiteral("已导入 %1 个产品。").arg(m_plan.rows.size()));
    accept();
}

} // namespace qxd::mfgset
