#pragma once
// "工艺流程": the processing steps that bills of materials use as process
// lines, under the process categories; the manufacturing register on the
// process table JCGL_GYLCWH. With its machine picker "请选择机台设备" over the
// machine table and its import of sheet "工艺".
#include "plugins/mfgset/MfgRegister.h"

namespace qxd {
class ClientDataSet;
class DataGrid;
} // namespace qxd

namespace qxd::mfgset {

class TFrmmanu_gongyiluicheng : public MfgRegister {
    Q_OBJECT
public:
    explicit TFrmmanu_gongyiluicheng(QWidget* parent = nullptr);

    QToolButton* BitBtn1; // "...": the machine picker
    void pickMachine();

protected:
    void setEntryEnabled(bool editing) override;
    void extraColumns(SqlRow& row, RecordOperation operation) const override;
    QString logRemark(RecordOperation operation) const override;
    bool planImport(const Sheet& sheet, ImportPlan* plan, QString* error) override;
    bool mayImport() override;
};

// The process sheet's columns, in the template's order.
QStringList processSheetColumns();
// Checks every row of sheet "工艺" for category `categoryCode`: code and name
// given, code new in the sheet and in JCGL_GYLCWH, numbers that are numbers, a
// machine that the machine table knows (its name taken from there when the
// sheet leaves it empty). False with *error when a required column is missing.
bool planProcessImport(const Sheet& sheet, const QString& categoryCode, ImportPlan* plan, QString* error);

class Tfrmselect_jtshebei : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        QString code;
        QString name;
    };
    explicit Tfrmselect_jtshebei(QWidget* parent = nullptr);
    Choice choice() const;

    ClientDataSet* ADOQryResult;
    DataGrid* DBGridResult;
    QToolButton* ToolBtnSelect;
    QToolButton* ToolBtnExit;

private:
    void choose();
};

extern TFrmmanu_gongyiluicheng* Frmmanu_gongyiluicheng;

} // namespace qxd::mfgset
