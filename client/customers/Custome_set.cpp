/*
 * Maintains the dictionary entries of table T_DIC_M for seven customer categories. The radio group
 * picks a category; setCategory reopens the shared scan dataset with that category's rows,
 * retitles the grid and shows the probability row only for sales-opportunity stages. The
 * RecordCard built over the scan dataset drives the new, modify, delete, save and cancel buttons;
 * showRecord, clearForm, setEntryEnabled, prepareNew, checkEntry, writeRecord and logRemark show,
 * check, write and log one entry, with writes going through the shared comm dataset. A new entry
 * puts a blank client-side row into the list until editing ends. Up and down renumber the order
 * column of the whole category.
 */
#include "client/customers/Custome_set.h"

#include "client/customers/DictionaryLists.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/kit/FormHelp.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

namespace {

// Used as the window title and inside every log remark.
const QString kCaption = QStringLiteral("基础维护设置");
const QString kLogSubsystem = QStringLiteral("客户管理");
// The panel shows the name row only, or also the probability row.
constexpr int kNameRowHeight = 31;
constexpr int kProbabilityRowsHeight = 57;
// setCategory sets both column widths again each time it runs.
constexpr int kEntryColumnWidth = 200;
constexpr int kProbabilityColumnWidth = 80;

// key is the N_KEY_FK value that selects a category's rows in T_DIC_M.
struct Category {
    QString key;
    QString item; // the radio group's item
    QString columnTitle; // title of the entry column
};

// The categories in the radio group's order.
const QList<Category>& categories()
{
    // A category's position here is its radio button id and setCategory's index, so the order of
    // the buttons follows this list.
    static const QList<Category> list = {
        { DictionaryKey::Source, QStringLiteral("客户来源设置"), QStringLiteral("客户来源名称") },
        { DictionaryKey::Level, QStringLiteral("客户级别设置"), QStringLiteral("客户级别名称") },
        { DictionaryKey::State, QStringLiteral("客户状态设置"), QStringLiteral("客户状态名称") },
        { DictionaryKey::Stage, QStringLiteral("客户阶段设置"), QStringLiteral("客户阶段名称") },
        { DictionaryKey::Industry, QStringLiteral("行业性质设置"), QStringLiteral("行业性质名称") },
        { DictionaryKey::Nature, QStringLiteral("企业性质设置"), QStringLiteral("企业性质名称") },
        { DictionaryKey::OpportunityStage, QStringLiteral("销售机会设置"), QStringLiteral("销售机会阶段") },
    };
    return list;
}

// Unlike the delete question, which asks yes or no, both cancel questions are left empty.
RecordCardTexts cardTexts()
{
    RecordCardTexts texts;
    texts.logSubsystem = kLogSubsystem;
    texts.insertFailure = QStringLiteral("新增失败！");
    texts.updateFailure = QStringLiteral("修改失败！");
    texts.deleteFailure = QStringLiteral("删除失败！");
    texts.deleteQuestion = QStringLiteral("确实要删除吗？");
    texts.deleteQuestionYesNo = true;
    texts.cancelNewQuestion.clear();
    texts.cancelModifyQuestion.clear();
    return texts;
}

} // namespace

TFrmCustome_set::TFrmCustome_set(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("FrmCustome_set"));
    setWindowTitle(kCaption);

    ToolBar1 = new FormToolBar(this);
    ToolBtnNew = ToolBar1->addButton(QStringLiteral("ToolBtnNew"), QStringLiteral("新增"));
    ToolBtnMod = ToolBar1->addButton(QStringLiteral("ToolBtnMod"), QStringLiteral("修改"));
    ToolBtnDel = ToolBar1->addButton(QStringLiteral("ToolBtnDel"), QStringLiteral("删除"));
    ToolBtnSave = ToolBar1->addButton(QStringLiteral("ToolBtnSave"), QStringLiteral("保存"));
    ToolBtnCancel = ToolBar1->addButton(QStringLiteral("ToolBtnCancel"), QStringLiteral("取消"));
    ToolBar1->addSeparator();
    ToolBtnUp = ToolBar1->addButton(QStringLiteral("ToolBtnUp"), QStringLiteral("上移"), QStyle::SP_ArrowUp);
    ToolBtnDown
        = ToolBar1->addButton(QStringLiteral("ToolBtnDown"), QStringLiteral("下移"), QStyle::SP_ArrowDown);
    ToolBar1->addSeparator();
    ToolButton1 = ToolBar1->addButton(QStringLiteral("ToolButton1"), QStringLiteral("帮助"));
    ToolBtnClose = ToolBar1->addButton(QStringLiteral("ToolBtnClose"), QStringLiteral("关闭"));

    RadioGroup1 = new QGroupBox(QStringLiteral("基础类别"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_categories = new QButtonGroup(this);
    auto* items = new QVBoxLayout(RadioGroup1);
    // The id given to each button is its index in categories(), which setCategory relies on.
    for (int i = 0; i < categories().size(); ++i) {
        auto* item = new QRadioButton(categories()[i].item, RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1_") + categories()[i].key);
        m_categories->addButton(item, i);
        items->addWidget(item);
    }
    items->addStretch(1);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid and the record card work on the same scan dataset, so the grid's current row is the
    // card's record.
    DBGridEh1->setDataSet(frmDataModule->ADOQryScan);
    // This title belongs to the first category only; setCategory replaces it.
    DBGridEh1->addColumn(QStringLiteral("N_DIC_INFO"), categories().first().columnTitle, kEntryColumnWidth);
    DBGridEh1->addColumn(
        QStringLiteral("N_REMARK"), QStringLiteral("预期机率"), kProbabilityColumnWidth, {}, false);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("名称："), Panel2);
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("机率："), Panel2);
    // Digits with at most one decimal point.
    LabeledEdit2->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), LabeledEdit2));
    LabelPercent = new QLabel(QStringLiteral("%"), Panel2);
    LabelPercent->setObjectName(QStringLiteral("LabelPercent"));
    auto* fields = new QGridLayout(Panel2);
    fields->setContentsMargins(8, 3, 8, 3);
    fields->setVerticalSpacing(3);
    fields->addWidget(LabeledEdit1->EditLabel(), 0, 0);
    fields->addWidget(LabeledEdit1, 0, 1, 1, 2);
    fields->addWidget(LabeledEdit2->EditLabel(), 1, 0);
    // A percentage is a few digits: a narrow box with its "%" beside it.
    LabeledEdit2->setFixedWidth(80);
    auto* probability = new QHBoxLayout;
    probability->setSpacing(4);
    probability->addWidget(LabeledEdit2);
    probability->addWidget(LabelPercent);
    probability->addStretch(1);
    fields->addLayout(probability, 1, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(6, 6, 6, 0);
    middle->addWidget(RadioGroup1);
    middle->addWidget(DBGridEh1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(middle, 1);
    layout->addWidget(Panel2);
    setFixedSize(520, 400);

    RecordButtons buttons = RecordButtons::byCaption(ToolBar1);
    buttons.browseOnly = { DBGridEh1, RadioGroup1 };
    m_card = new RecordCard(this, this, frmDataModule->ADOQryScan, buttons, cardTexts());
    connect(m_categories, &QButtonGroup::idClicked, this, &TFrmCustome_set::setCategory);
    // While an entry is being edited, moving in the grid must not overwrite the typed values.
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, [this] {
        if (!m_card->isEditing())
            m_card->showCurrent();
    });
    // Reloaded rows have no blank row any more.
    connect(frmDataModule->ADOQryScan, &ClientDataSet::dataReset, this, [this] { m_blankRow = false; });
    connect(ToolBtnUp, &QToolButton::clicked, this, [this] { moveEntry(-1); });
    connect(ToolBtnDown, &QToolButton::clicked, this, [this] { moveEntry(+1); });
    // Moving is for a shown entry in the browse state.
    const auto updateMoves = [this] {
        const bool browsing = !m_card->isEditing() && m_card->hasRecord();
        const int row = frmDataModule->ADOQryScan->currentRow();
        ToolBtnUp->setEnabled(browsing && row > 0);
        ToolBtnDown->setEnabled(browsing && row < frmDataModule->ADOQryScan->RecordCount() - 1);
    };
    // The buttons are recomputed whenever the editing state, the current row or the loaded rows
    // change.
    connect(m_card, &RecordCard::stateChanged, this, updateMoves);
    connect(frmDataModule->ADOQryScan, &ClientDataSet::currentRowChanged, this, updateMoves);
    connect(frmDataModule->ADOQryScan, &ClientDataSet::dataReset, this, updateMoves);
    installHelpKey(this);
    // The first category is opened at start; no click has happened, so setCategory also checks its
    // button.
    setCategory(0);
}

void TFrmCustome_set::setCategory(int index)
{
    // Out-of-range ids are ignored, and so is any change while an entry is being edited, which
    // would otherwise put the unsaved entry under another category.
    if (index < 0 || index >= categories().size() || m_card->isEditing())
        return;
    const Category& category = categories()[index];
    m_categoryKey = category.key;
    m_categories->button(index)->setChecked(true);
    // Only the sales-opportunity stages carry a probability.
    const bool withProbability = category.key == DictionaryKey::OpportunityStage;
    Panel2->setFixedHeight(withProbability ? kProbabilityRowsHeight : kNameRowHeight);
    for (QWidget* w : { static_cast<QWidget*>(LabeledEdit2), static_cast<QWidget*>(LabeledEdit2->EditLabel()),
             static_cast<QWidget*>(LabelPercent) })
        w->setVisible(withProbability);
    // Column 0 is the entry name and column 1 the probability, as added in the constructor.
    QList<GridColumn> columns = DBGridEh1->columns();
    columns[0].title = category.columnTitle;
    columns[0].width = kEntryColumnWidth; // the only column may have been stretched
    columns[1].width = kProbabilityColumnWidth;
    columns[1].visible = withProbability;
    DBGridEh1->setColumns(columns);
    // The category key goes into the SQL quoted by sqlQuote; dictionaryOrder supplies the sort.
    m_card->open(QStringLiteral("select * from T_DIC_M where N_KEY_FK = %1").arg(sqlQuote(m_categoryKey))
        + dictionaryOrder());
}

void TFrmCustome_set::showRecord()
{
    ClientDataSet& scan = *frmDataModule->ADOQryScan;
    // Update and delete use this key, so it must follow the shown row.
    m_entryKey = scan.FieldByName(QStringLiteral("N_DIC_MR_ID")).AsString();
    LabeledEdit1->setText(scan.FieldByName(QStringLiteral("N_DIC_INFO")).AsString());
    LabeledEdit2->setText(scan.FieldByName(QStringLiteral("N_REMARK")).AsString());
}

void TFrmCustome_set::clearForm()
{
    m_entryKey.clear();
    LabeledEdit1->clear();
    LabeledEdit2->clear();
}

void TFrmCustome_set::setEntryEnabled(bool editing)
{
    LabeledEdit1->setReadOnly(!editing);
    LabeledEdit2->setReadOnly(!editing);
    // Leaving edit mode, whether by saving or cancelling, removes the blank row a new entry left
    // in the list.
    if (editing)
        LabeledEdit1->setFocus();
    else
        dropBlankRow(); // of an abandoned new entry
}

void TFrmCustome_set::prepareNew()
{
    ClientDataSet& scan = *frmDataModule->ADOQryScan;
    // With no open dataset there is no list to mark, and only the key is fetched.
    if (scan.Active()) {
        // A blank row in the list (held in the client) shows where the entry goes.
        m_rowBeforeNew = scan.currentRow();
        scan.Append();
        scan.Post();
        m_blankRow = true;
    }
    try {
        // The number is used up even when the entry is cancelled.
        m_entryKey = NextBillNo(QStringLiteral("T_DIC_M"), 1);
    } catch (const DataError&) {
        // The blank row is removed before the error goes to the caller, so the list is left as it
        // was.
        dropBlankRow();
        throw;
    }
}

void TFrmCustome_set::dropBlankRow()
{
    if (!m_blankRow)
        return;
    m_blankRow = false;
    ClientDataSet& scan = *frmDataModule->ADOQryScan;
    // The blank row is the last row; once it is deleted, the row current before the new entry (for
    // example row 2) becomes current again.
    scan.setCurrentRow(scan.RecordCount() - 1);
    scan.Delete();
    scan.setCurrentRow(m_rowBeforeNew);
}

bool TFrmCustome_set::checkEntry()
{
    // A name made only of spaces is refused, and the box is emptied.
    if (LabeledEdit1->text().trimmed().isEmpty()) {
        Dialogs::information(this, QStringLiteral("名称不能为空，请输入！"));
        LabeledEdit1->clear();
        LabeledEdit1->setFocus();
        return false;
    }
    const QString probability = LabeledEdit2->text().trimmed();
    // An empty probability is allowed. "100.5" and "." are refused; the validator already keeps
    // out negative numbers.
    if (m_categoryKey == DictionaryKey::OpportunityStage && !probability.isEmpty()) {
        bool number = false;
        const double percent = probability.toDouble(&number);
        if (!number || percent > 100) {
            Dialogs::information(this, QStringLiteral("预期机率应是0到100之间的数，请重新输入！"));
            LabeledEdit2->setFocus();
            return false;
        }
    }
    return true;
}

void TFrmCustome_set::writeRecord(RecordOperation operation)
{
    ClientDataSet& comm = *frmDataModule->ADOQryComm;
    const QString name = LabeledEdit1->text().trimmed();
    const QString probability = LabeledEdit2->text().trimmed();
    switch (operation) {
    case RecordOperation::Insert:
        // The probability box's text is written for every category, even when its row is hidden.
        ExecSQLText(comm,
            QStringLiteral(
                "insert into T_DIC_M(N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) "
                "values(%1, %2, %3, '1', '0', %4)")
                .arg(sqlQuote(m_entryKey), sqlQuote(m_categoryKey), sqlQuote(name), sqlQuote(probability)));
        break;
    case RecordOperation::Update:
        // m_entryKey comes from showRecord, or from prepareNew for an insert.
        ExecSQLText(comm,
            QStringLiteral("update T_DIC_M set N_DIC_INFO = %1, N_REMARK = %2 where N_DIC_MR_ID = %3")
                .arg(sqlQuote(name), sqlQuote(probability), sqlQuote(m_entryKey)));
        break;
    case RecordOperation::Delete:
        ExecSQLText(
            comm, QStringLiteral("delete from T_DIC_M where N_DIC_MR_ID = %1").arg(sqlQuote(m_entryKey)));
        break;
    }
}

// Gives the shown entry the place of its neighbour (-1 above, +1 below): every
// entry of the category gets its place in the list as it then stands, in one
// transaction with its log row.
void TFrmCustome_set::moveEntry(int step)
{
    ClientDataSet& list = *frmDataModule->ADOQryScan;
    const int row = list.currentRow();
    const int target = row + step;
    // Nothing moves during editing, without a shown entry, or past either end of the list.
    if (m_card->isEditing() || !m_card->hasRecord() || target < 0 || target >= list.RecordCount())
        return;
    const int keyColumn = list.columnIndex(QStringLiteral("N_DIC_MR_ID"));
    QStringList keys;
    // The keys are collected in list order; with [A, B, C] and B moved up, the swap gives [B, A,
    // C].
    for (int r = 0; r < list.RecordCount(); ++r)
        keys << list.value(r, keyColumn).toString();
    keys.swapItemsAt(row, target);
    // The key is copied before the list changes so the moved entry can be found again after
    // reloading.
    const QString key = m_entryKey;
    const bool moved = RunShowingFailure(this, QStringLiteral("调整顺序失败！"), [&] {
        RunLogged(kLogSubsystem,
            QStringLiteral("调整顺序") + kCaption + QStringLiteral("：") + LabeledEdit1->text(),
            recordEventText(RecordOperation::Update), [&] {
                for (int place = 0; place < keys.size(); ++place)
                    ExecSQLText(*frmDataModule->ADOQryComm,
                        QStringLiteral("update T_DIC_M set I_ORDEY = %1 where N_DIC_MR_ID = %2")
                            .arg(sqlQuote(QStringLiteral("%1").arg(place + 1, 6, 10, QLatin1Char('0'))),
                                sqlQuote(keys[place])));
            });
    });
    // The list is reloaded only when the run reports success.
    if (moved)
        m_card->reload(key);
}

QString TFrmCustome_set::logRemark(RecordOperation operation) const
{
    // Stores the remark in the global LogRemark as well as returning it.
    LogRemark = recordEventText(operation) + kCaption + QStringLiteral("：") + LabeledEdit1->text();
    return LogRemark;
}

} // namespace qxd
