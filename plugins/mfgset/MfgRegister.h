#pragma once
// What the manufacturing registers (products, materials, process flows) add to
// the item register: condition boxes with "查询" and "清空条件", the
// "Excel导入" drop-down with its import (through the import preview) and its
// template, the refusal to delete what bills of materials still use, and the
// operation log T_LOG_M.
#include "plugins/common/ItemRegister.h"
#include "plugins/mfgset/ImportPlan.h"

#include <functional>

class QAction;
class QPushButton;

namespace qxd::mfgset {

// A condition box of the list panel and the column it filters.
struct QueryCondition {
    QString objectName;
    QString caption;
    QString column;
    bool exact = false; // "=", else "like '%…%'"
};

struct MfgRegisterConfig {
    QList<QueryCondition> conditions;
    QString importObjectName; // "NProduct"
    QString importCaption; // "导入产品"
    QString importNotice; // shown before the file dialog
    QString sheetName; // "产品"; also the template's caption without "导入"
    QStringList templateColumns;
    // Statements that find a use of the row, from its quoted code and quoted ID.
    QList<std::function<QString(const QString& code, const QString& id)>> inUseQueries;
    QString inUseMessage;
    QString usageObjectName; // "ToolBtnMaterial"; empty: no such button
    QString usageCaption;
};

class MfgRegister : public ItemRegister {
    Q_OBJECT
public:
    MfgRegister(QWidget* parent, const ItemRegisterConfig& config, const MfgRegisterConfig& mfg);

    QString enteringCode() const override;
    QString enteringName() const override;

    QLineEdit* condition(const QString& objectName) const;
    QPushButton* BtnQry;
    QPushButton* BtnClear;
    QToolButton* ToolBtnExcel_In;
    QAction* NImport; // "NProduct", "NMaterial"
    QAction* NFormat;
    QToolButton* ToolBtnUsage = nullptr; // "对应物料" / "对应产品"

    void query(); // "查询"
    void importSheet(); // the import entry
    void writeTemplate(); // "生成execl格式"

protected:
    bool mayRemove() override;
    void setEntryEnabled(bool editing) override;

    // Reads the sheet into a checked plan; false with *error when it cannot.
    virtual bool planImport(const Sheet& sheet, ImportPlan* plan, QString* error) = 0;
    // Whether an import may start (a category chosen); shows why not.
    virtual bool mayImport() { return true; }
    virtual void showUsage() { }
    // A double click on the list: the row in the detail panel.
    virtual void gridDoubleClicked();

    MfgRegisterConfig m_mfg;
};

} // namespace qxd::mfgset
