#pragma once
// The register of the item master JCGL_WZWH under its category tree
// JCGL_WZLBWH: the manufacturing plug-in's products and materials and the
// service-item plug-in's services are configurations of this one form, and so
// are the process flows of JCGL_GYLCWH under JCGL_GYLBWH. A category tree
// with its buttons on the left; on the right the tool bar, the list panel and
// the detail panel, on the record card of the kit.
#include "common/grid/GridColumn.h"
#include "common/kit/RecordCard.h"
#include "common/setname/CodeTree.h"

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QHBoxLayout;

namespace qxd {

class ClientDataSet;
class DataGrid;
class FormToolBar;

// One box of the detail panel and the column it shows.
struct ItemField {
    enum class Kind { Text, Price, Whole, Memo };
    QString objectName;
    QString caption;
    QString column;
    Kind kind = Kind::Text;
    QString unit; // shown after the box ("元", "%")
};

struct ItemRegisterConfig {
    // The table, its columns and the category tree; the defaults are the item master's.
    QString table = QStringLiteral("JCGL_WZWH");
    QString codeColumn = QStringLiteral("WZCODE"); // shown, typed, and what updates and deletes go by
    QString nameColumn = QStringLiteral("WZMC");
    QString categoryColumn = QStringLiteral("WZLBCODE");
    QString kindColumn = QStringLiteral("WZZL");
    CodeTreeTable categories { QStringLiteral("JCGL_WZLBWH"), QStringLiteral("WZLBCODE"),
        QStringLiteral("WZLBMC"), QStringLiteral("PARENTCODE"), QStringLiteral("CPLB"), {} };
    QString counterKey = QStringLiteral("CP"); // DH key of new IDs
    // Object names of the code, name, date and person boxes.
    QString codeBox = QStringLiteral("EditNum");
    QString nameBox = QStringLiteral("EditName");
    QString dateBox = QStringLiteral("EditDate");
    QString personBox = QStringLiteral("EditPerson");
    QString personColumn; // shown as "录入人员"; empty: the staff name of LRYGCODE
    QString closeQuestion = QStringLiteral("当前产品信息未保存，确定要关闭吗?");
    QString duplicateMessage = QStringLiteral("您输入的编号有重复，请重新输入!");
    QString duplicateNewMessage; // a new entry's duplicate code; empty: duplicateMessage

    QString caption; // the window title
    QString categoryGroup; // "产品类别"
    QString registerGroup; // "产品登记"
    QString codePrefix; // new codes: prefix + NextBillNo("CP", 1)
    QString kind; // WZZL of new rows and of the list ("cp"); empty: none, every kind listed
    QList<ItemField> fields; // detail panel, in order
    QList<GridColumn> columns; // list grid
    QStringList requiredFields; // object names that must not be empty
    QStringList requiredMessages; // their messages
    bool codeEditable = false;
    QString noCategoryMessage; // "请先选择产品类别!"
    QString deleteQuestion;
    QString subCategoryMessage; // a category with children
    QString categoryInUseMessage; // a category that rows still use
    QString categoryDuplicateMessage; // empty: category names may repeat
    QString logNoun; // "产品" -> "新增产品：" + name + ",编码：" + code
    QString exportTitle; // sheet name of "导到Excel"
    LogWriter logWriter; // who writes a change's log row; empty: the client's operation log
};

class ItemRegister : public QDialog, public RecordCardForm {
    Q_OBJECT
public:
    ItemRegister(QWidget* parent, const ItemRegisterConfig& config);

    // Reads the tree and the list; false after telling the user why not.
    bool load();

    RecordCard* card() const { return m_card; }
    ClientDataSet* ADOQryResult;
    ClientDataSet* ADOQryDetail;

    QGroupBox* GroupBoxType;
    FormToolBar* ToolBarType;
    QToolButton* ToolBtnSib;
    QToolButton* ToolBtnSub;
    QToolButton* ToolBtnDel1;
    QToolButton* ToolBtnMod1;
    CodeTreeView* TreeViewType;

    QGroupBox* GroupBoxRegister;
    FormToolBar* ToolBar1;
    QToolButton* ToolBtnAdd;
    QToolButton* ToolBtnExcel_Out;
    QToolButton* ToolBtnMod2;
    QToolButton* ToolBtnDel2;
    QToolButton* ToolBtnSave;
    QToolButton* ToolBtnCancel;
    QToolButton* ToolBtnChange;
    QToolButton* ToolBtnExit;

    QGroupBox* GroupBoxQry;
    QHBoxLayout* QueryRow; // the product register puts its condition boxes here
    DataGrid* DBGridResult;
    QGroupBox* GroupBoxAdd;
    QLineEdit* EditDate;
    QLineEdit* EditPerson;
    QLineEdit* EditNum;

    QLineEdit* edit(const QString& objectName) const;
    QPlainTextEdit* Memo = nullptr;

    // The category node that is current; the root "All" at first.
    QTreeWidgetItem* currentNode() const;
    // Reopens the list for the current node (all items for "All").
    void selectNode(QTreeWidgetItem* node);
    // Shows the list panel or the detail panel.
    void showListPanel(bool list);
    bool listPanelShown() const;

    // What is written into LRYGCODE of a stored row, and what "录入人员" of a
    // new row shows.
    virtual QString enteringCode() const = 0;
    virtual QString enteringName() const = 0;

protected:
    // RecordCardForm
    void showRecord() override;
    void clearForm() override;
    void setEntryEnabled(bool editing) override;
    void prepareNew() override;
    bool mayStartNew() override;
    bool checkEntry() override;
    void saveFailed(RecordOperation operation) override;
    void writeRecord(RecordOperation operation) override;
    QString logRemark(RecordOperation operation) const override;
    QString recordKey() const override;
    QString keyField() const override { return m_config.codeColumn; }

    // The list statement for the category `code` (empty: every category) with
    // further `conditions` joined by "and".
    virtual QString listSql(const QString& categoryCode, const QStringList& conditions = {}) const;
    // Extra refusals of a code change or a delete (rows that still use the item).
    virtual void checkInUse(RecordOperation, const QString&, const QString&) { }
    // The columns of a stored row beyond the detail boxes.
    virtual void extraColumns(class SqlRow&, RecordOperation) const { }
    // The person's name for a stored LRYGCODE: the staff name (YGQC), else the
    // stored text itself (the service register stores a user name there).
    QString personName(const QString& code) const;

    void closeEvent(QCloseEvent* event) override;

    ItemRegisterConfig m_config;
    RecordCard* m_card = nullptr;
    QString m_rememberedCode; // the row being changed
    QString m_rememberedCategory;
    QString m_newId; // ID of the entry being added
    QString m_typedCode; // the code the last save wrote, found again afterwards

private:
    void buildWidgets();
    void addCategory(bool child);
    void renameCategory();
    void deleteCategory();
    void toggleDisplay();

    QList<QWidget*> m_fieldBoxes;
};

} // namespace qxd
