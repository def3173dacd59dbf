/*
 * One dialog serves four simple tables of code, name and remark. TypeTableConfig supplies each
 * table's form name, title, table, code column, name column and number prefix. The constructor
 * builds the toolbar, entry fields and grid, then passes the buttons and texts to a RecordCard.
 * The methods below fill, clear, check and write the entry fields. showRecord and writeRecord
 * share m_rememberedCode, the code of the row last shown, which later keys updates and deletes.
 * load() opens the whole table, ordered by code.
 */
#include "plugins/mfgset/manu_TypeTable.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/DataModule.h"
#include "common/grid/DataGrid.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"
#include "plugins/common/PluginForm.h"
#include "plugins/mfgset/CommFunc.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd::mfgset {

TypeTableConfig TypeTableConfig::jhlxwh()
{
    // A new plan type, for example, is numbered "SCJH" followed by NextBillNo("JCGL_JHLXWH", 1).
    return { QStringLiteral("frmmanu_jhlxwh"), QStringLiteral("计划类型维护"), QStringLiteral("JCGL_JHLXWH"),
        QStringLiteral("JHLXCODE"), QStringLiteral("JHLXMC"), QStringLiteral("SCJH") };
}

TypeTableConfig TypeTableConfig::jtsbwh()
{
    return { QStringLiteral("frmmanu_jtsbwh"), QStringLiteral("机台设备维护"), QStringLiteral("JCGL_JTSBWH"),
        QStringLiteral("JTSBCODE"), QStringLiteral("JTSBMC"), QStringLiteral("JTSB") };
}

TypeTableConfig TypeTableConfig::xqlxwh()
{
    return { QStringLiteral("frmmanu_xqlxwh"), QStringLiteral("需求类型维护"), QStringLiteral("JCGL_XQLXWH"),
        QStringLiteral("XQLXCODE"), QStringLiteral("XQLXMC"), QStringLiteral("SCXQ") };
}

TypeTableConfig TypeTableConfig::yclxwh()
{
    return { QStringLiteral("frmmanu_yclxwh"), QStringLiteral("预测类型维护"), QStringLiteral("JCGL_YCLXWH"),
        QStringLiteral("YCLXCODE"), QStringLiteral("YCLXMC"), QStringLiteral("SCYC") };
}

TfrmManuTypeTable::TfrmManuTypeTable(QWidget* parent, const TypeTableConfig& config)
    : QDialog(parent)
    , ADOQryResult(new ClientDataSet(QStringLiteral("ADOQryResult"), this))
    , m_config(config)
{
    setObjectName(config.objectName);
    setWindowTitle(config.caption);
    frmDataModule->attach(ADOQryResult, QStringLiteral("DataSetProvider1"));

    auto* toolBar = new FormToolBar;
    ToolBtnAdd = toolBar->addButton(QStringLiteral("ToolBtnAdd"), QStringLiteral("增加"));
    ToolBtnDel = toolBar->addButton(QStringLiteral("ToolBtnDel"), QStringLiteral("删除"));
    ToolBtnMod = toolBar->addButton(QStringLiteral("ToolBtnMod"), QStringLiteral("修改"));
    ToolBtnSave = toolBar->addButton(QStringLiteral("ToolBtnSave"), QStringLiteral("保存"));
    ToolBtnCancel = toolBar->addButton(QStringLiteral("ToolBtnCancel"), QStringLiteral("取消"));
    ToolBtnExit = toolBar->addButton(QStringLiteral("ToolBtnExit"), QStringLiteral("关闭"));
    connect(ToolBtnExit, &QToolButton::clicked, this, &QDialog::close);

    // box sets only the object and accessible names; the visible label comes from the form layout
    // row.
    const auto box = [](const char* name, const QString& caption) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(caption);
        return edit;
    };
    EditNum = box("EditNum", QStringLiteral("编 号："));
    EditName = box("EditName", QStringLiteral("名 称："));
    LabeledEdit1 = box("LabeledEdit1", QStringLiteral("备 注："));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("编 号："), EditNum);
    fields->addRow(QStringLiteral("名 称："), EditName);
    fields->addRow(QStringLiteral("备 注："), LabeledEdit1);

    DBGridResult = new DataGrid;
    DBGridResult->setObjectName(QStringLiteral("DBGridResult"));
    DBGridResult->setDataSet(ADOQryResult);
    DBGridResult->setColumns({ { config.codeColumn, QStringLiteral("编号"), 120 },
        { config.nameColumn, QStringLiteral("名称"), 160 },
        { QStringLiteral("BZH"), QStringLiteral("备注"), 200 } });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(fields);
    layout->addWidget(DBGridResult, 1);
    resize(560, 420);

    RecordButtons buttons;
    buttons.add = ToolBtnAdd;
    buttons.remove = ToolBtnDel;
    buttons.modify = ToolBtnMod;
    buttons.save = ToolBtnSave;
    buttons.cancel = ToolBtnCancel;
    buttons.close = ToolBtnExit;
    buttons.browseOnly = { DBGridResult };
    RecordCardTexts texts;
    texts.logWriter = WriteLogM; // the manufacturing log T_LOG_M
    texts.saveFailure = QStringLiteral("   保存失败！  ");
    texts.deleteFailure = QStringLiteral("   删除失败！  ");
    texts.deleteQuestion = QStringLiteral("确实要删除该条数据吗?");
    texts.deleteQuestionCaption.clear();
    texts.cancelNewQuestion.clear();
    texts.cancelModifyQuestion.clear();
    texts.closeQuestion.clear(); // closing discards the entry
    m_card = new RecordCard(this, this, ADOQryResult, buttons, texts);
    // The fields follow the grid cursor only while not editing, so moving the cursor during an
    // entry never overwrites typed values.
    connect(DBGridResult, &DataGrid::currentRowChanged, this, [this] {
        if (!m_card->isEditing())
            m_card->showCurrent();
    });
    installEnterMovesFocus(this);
}

bool TfrmManuTypeTable::load()
{
    // For jhlxwh this produces "select * from JCGL_JHLXWH order by JHLXCODE".
    return m_card->open(
        QStringLiteral("select * from %1 order by %2").arg(m_config.table, m_config.codeColumn));
}

void TfrmManuTypeTable::showRecord()
{
    // The code is kept apart from EditNum because prepareNew replaces EditNum's text with a fresh
    // number.
    m_rememberedCode = ADOQryResult->FieldByName(m_config.codeColumn).AsString();
    EditNum->setText(m_rememberedCode);
    EditName->setText(ADOQryResult->FieldByName(m_config.nameColumn).AsString());
    LabeledEdit1->setText(ADOQryResult->FieldByName(QStringLiteral("BZH")).AsString());
}

void TfrmManuTypeTable::clearForm()
{
    EditNum->clear();
    EditName->clear();
    LabeledEdit1->clear();
}

void TfrmManuTypeTable::setEntryEnabled(bool editing)
{
    // The code is never typed in: it comes only from showRecord or prepareNew.
    EditNum->setReadOnly(true);
    EditName->setReadOnly(!editing);
    LabeledEdit1->setReadOnly(!editing);
}

void TfrmManuTypeTable::prepareNew()
{
    // The number is taken now; a cancelled entry leaves it unused.
    EditNum->setText(m_config.prefix + NextBillNo(m_config.table, 1));
}

bool TfrmManuTypeTable::checkEntry()
{
    // The code is tested untrimmed, but the name is trimmed, so a name made only of spaces is
    // refused.
    if (EditNum->text().isEmpty()) {
        Dialogs::information(this, QStringLiteral("编号不能为空!"));
        EditNum->setFocus();
        return false;
    }
    if (EditName->text().trimmed().isEmpty()) {
        Dialogs::information(this, QStringLiteral("名称不能为空!"));
        EditName->setFocus();
        return false;
    }
    return true;
}

void TfrmManuTypeTable::writeRecord(RecordOperation operation)
{
    ClientDataSet& query = *frmDataModule->ADOQryComm;
    if (operation == RecordOperation::Delete) {
        // The delete is keyed by m_rememberedCode, the row last shown, not by the text in EditNum.
        ExecSQLText(query,
            QStringLiteral("delete from %1 where %2 = %3")
                .arg(m_config.table, m_config.codeColumn, sqlQuote(m_rememberedCode)));
        return;
    }
    const QString code = EditNum->text();
    // Checks whether the entered code already exists in the table.
    OpenSQLText(query,
        QStringLiteral("select %2 from %1 where %2 = %3")
            .arg(m_config.table, m_config.codeColumn, sqlQuote(code)));
    // An insert is refused whenever the code exists. A modify is refused only when the row found
    // has a code that differs, ignoring case, from the remembered one. Because EditNum is
    // read-only, modifying "SCJH0003" finds "SCJH0003" itself and is allowed.
    if (!query.IsEmpty()
        && (operation == RecordOperation::Insert
            || query.Fields(0).AsString().compare(m_rememberedCode, Qt::CaseInsensitive) != 0))
        throw RecordRefusal(QStringLiteral("您输入的编号有重复，请重新输入！!"));
    // The name is stored trimmed, the remark exactly as typed.
    SqlRow row;
    row.set(m_config.codeColumn, code).set(m_config.nameColumn, EditName->text().trimmed());
    row.set(QStringLiteral("BZH"), LabeledEdit1->text());
    // An update targets the row with the remembered code and rewrites its code column with
    // EditNum's text.
    ExecSQLText(query,
        operation == RecordOperation::Insert
            ? row.insertInto(m_config.table)
            : row.updateOf(
                m_config.table, m_config.codeColumn + QStringLiteral(" = ") + sqlQuote(m_rememberedCode)));
}

QString TfrmManuTypeTable::logRemark(RecordOperation operation) const
{
    // The text is the event text for the operation, then the table's title, "：" and the trimmed
    // name.
    return recordEventText(operation) + m_config.caption + QStringLiteral("：") + EditName->text().trimmed();
}

QString TfrmManuTypeTable::recordKey() const
{
    // For a new entry this is the number that prepareNew assigned.
    return EditNum->text();
}

} // namespace qxd::mfgset
