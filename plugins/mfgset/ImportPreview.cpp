/*
 * Shows a checked import plan as a grid of sheet rows with their outcome, stores it on request,
 * and wraps the whole import flow around that dialog. importSheet asks for an Excel file, reads
 * the named sheet and lets the caller's callback check it into an ImportPlan. It then passes the
 * plan to previewAndImport, which runs TfrmImportPreview modally. The dialog's import button calls
 * importRows, which hands the plan to storeImport and reports a failure, a cancel or the count
 * stored. excelImportButton and saveImportTemplate build the drop-down button the forms offer and
 * write the empty template.
 */
#include "plugins/mfgset/ImportPreview.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/data/ClientDataSet.h"
#include "common/grid/DataGrid.h"
#include "common/ui/Dialogs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace qxd::mfgset {

// The plan is held by value in m_plan, so the dialog works from its own copy for the whole preview
// and store.
TfrmImportPreview::TfrmImportPreview(QWidget* parent, const ImportPlan& plan)
    : QDialog(parent)
    , m_plan(plan)
    , m_rows(new ClientDataSet(QStringLiteral("ADOQryDetail"), this))
{
    setObjectName(QStringLiteral("frmImportPreview"));
    setWindowTitle(QStringLiteral("导入") + plan.noun);
    m_rows->loadRows(plan.preview());
    DBGridImport = new DataGrid;
    DBGridImport->setObjectName(QStringLiteral("DBGridImport"));
    DBGridImport->setDataSet(m_rows);
    // ROWNO and RESULT come first, then one field per sheet column named C0, C1, … in sheet order;
    // C0 and C1 are 110 wide and the rest 70, so the third sheet column becomes C2 at width 70.
    QList<GridColumn> columns { { QStringLiteral("ROWNO"), QStringLiteral("行号"), 50 },
        { QStringLiteral("RESULT"), QStringLiteral("导入结果"), 200 } };
    for (int c = 0; c < plan.columns.size(); ++c)
        columns.append({ QStringLiteral("C%1").arg(c), plan.columns[c], c < 2 ? 110 : 70 });
    DBGridImport->setColumns(columns);
    LabelSummary = new QLabel;
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    // The first refused row's sheet row and problem are shown as the example the user has to
    // correct.
    if (const ImportRow* bad = plan.firstRefused())
        LabelSummary->setText(QStringLiteral(
            "将增加 %1 行，拒绝 %2 行。第 %3 行：%4\n有被拒绝的行时不导入任何%5，请改正表格后重新导入。")
                                  .arg(plan.accepted())
                                  .arg(plan.refused())
                                  .arg(bad->sheetRow)
                                  .arg(bad->problem, plan.noun));
    else
        LabelSummary->setText(QStringLiteral("将增加 %1 行，拒绝 0 行。").arg(plan.accepted()));
    BtnImport = new QPushButton(QStringLiteral("导入"));
    BtnImport->setObjectName(QStringLiteral("BtnImport"));
    // Import needs no refused row and at least one accepted row, so neither an empty plan nor one
    // with any refusal can be stored from here.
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
    connect(BtnImport, &QPushButton::clicked, this, &TfrmImportPreview::importRows);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmImportPreview::importRows()
{
    std::unique_ptr<QProgressDialog> progress;
    // Only plans above kProgressFrom rows (301 or more) get a window-modal progress dialog; a
    // minimum duration of 0 shows it at once rather than after a delay.
    if (m_plan.rows.size() > kProgressFrom) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在导入%1…").arg(m_plan.noun),
            QStringLiteral("取消"), 0, int(m_plan.rows.size()), this);
        progress->setObjectName(QStringLiteral("ImportProgress"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    bool stored = false;
    // When RunShowingFailure returns false, it has already shown the failure under this message,
    // so nothing more is shown here.
    const bool ran
        = RunShowingFailure(this, QStringLiteral("导入失败，没有导入任何%1！").arg(m_plan.noun), [&] {
              // The callback returns false to stop the store. Without a progress dialog it always
              // returns true, so short imports can't be cancelled. The dialog's range is reset to
              // the reported total on each call.
              stored = storeImport(m_plan, [&](int done, int total) {
                  if (!progress)
                      return true;
                  progress->setMaximum(total);
                  progress->setValue(done);
                  return !progress->wasCanceled();
              });
          });
    if (!ran)
        return;
    // Reaching this point without a failure but with stored false means the user cancelled.
    if (!stored) {
        Dialogs::information(this, QStringLiteral("导入已取消，没有导入任何%1。").arg(m_plan.noun));
        return;
    }
    Dialogs::information(this, QStringLiteral("已导入 %1 个%2。").arg(m_plan.rows.size()).arg(m_plan.noun));
    // accept() closes the dialog with Accepted, which is what makes previewAndImport return true.
    accept();
}

bool previewAndImport(QWidget* parent, const ImportPlan& plan)
{
    // Cancel, closing the window, or a failed or cancelled import all leave the result other than
    // Accepted, so they give false.
    TfrmImportPreview preview(parent, plan);
    return preview.exec() == QDialog::Accepted;
}

bool importSheet(QWidget* parent, const QString& notice, const QString& sheetName,
    const std::function<bool(const Sheet&, ImportPlan*, QString*)>& plan)
{
    // The notice comes first, then the file dialog, which opens in the application directory;
    // cancelling it gives an empty path and ends the import without a message.
    Dialogs::information(parent, notice);
    const QString path = Dialogs::openFileName(parent, QStringLiteral("选择合适的Excel数据表!"),
        QCoreApplication::applicationDirPath(), QStringLiteral("Excel (*.xlsx *.xls)"));
    if (path.isEmpty())
        return false;
    Sheet sheet;
    QString error;
    if (!readSheet(path, sheetName, &sheet, &error)) {
        Dialogs::information(parent, QStringLiteral("Excel文件打开失败!\n") + error);
        return false;
    }
    if (sheet.rows.isEmpty()) {
        Dialogs::information(parent, QStringLiteral("Excel里没有数据!"));
        return false;
    }
    ImportPlan checked;
    bool planned = false;
    // A thrown error is shown as 读取数据失败 and ends the import; a plain false from the callback shows
    // the callback's own error text instead.
    if (!RunShowingFailure(
            parent, QStringLiteral("读取数据失败！"), [&] { planned = plan(sheet, &checked, &error); }))
        return false;
    if (!planned) {
        Dialogs::information(parent, error);
        return false;
    }
    // Only a plan the callback accepted reaches the preview; the result is whether its rows were
    // stored.
    return previewAndImport(parent, checked);
}

QToolButton* excelImportButton(const QString& objectName, const QString& importName,
    const QString& importCaption, QAction** importAction, QAction** formatAction)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(QStringLiteral("Excel导入"));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // In MenuButtonPopup mode, a click on the button's face emits clicked, and its arrow opens the
    // menu holding the two actions returned through importAction and formatAction.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* PopupMenu1 = new QMenu(button);
    *importAction = PopupMenu1->addAction(importCaption);
    (*importAction)->setObjectName(importName);
    *formatAction = PopupMenu1->addAction(QStringLiteral("生成execl格式"));
    (*formatAction)->setObjectName(QStringLiteral("NFormat"));
    button->setMenu(PopupMenu1);
    return button;
}

void saveImportTemplate(
    QWidget* parent, const QString& caption, const QString& sheetName, const QStringList& columns)
{
    // The suggested file name is the sheet name plus .xlsx, e.g. 产品.xlsx; a cancelled save dialog
    // does nothing.
    const QString path = Dialogs::saveFileName(
        parent, caption, sheetName + QStringLiteral(".xlsx"), QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeImportTemplate(path, sheetName, columns, &error)) {
        Dialogs::information(parent, error);
        return;
    }
    // When no program opens the written file, its path is shown so the user can still find it.
    if (!Dialogs::openUrl(QUrl::fromLocalFile(path)))
        Dialogs::information(
            parent, QStringLiteral("导入格式已保存到 %1；没有找到可以打开它的电子表格程序。").arg(path));
}

} // namespace qxd::mfgset
