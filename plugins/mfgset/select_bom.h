#pragma once
// The pick dialogs of the bill-of-materials register, one design in three
// kinds: "请选择物料" (materials), "请选择半成品" (semi-finished products) and
// "选择工艺" (processes). Candidates are queried above, chosen into a cart
// whose quantities, loss rates or process values can be edited, and
// "移入BOM明细" writes the cart into the current bill in one transaction.
#include "common/core/RowSet.h"

#include <QDialog>

class QLineEdit;
class QToolButton;

namespace qxd {
class ClientDataSet;
class DataGrid;
} // namespace qxd

namespace qxd::mfgset {

class TfrmSelect_BOM : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Material, SemiFinished, Process };
    // `billCode` the bill the lines go to, `billProduct` the product it belongs to.
    TfrmSelect_BOM(QWidget* parent, Kind kind, const QString& billCode, const QString& billProduct);

    ClientDataSet* ADOQryResult; // candidates
    ClientDataSet* ADOQrySelect; // the cart, held in the dialog only
    DataGrid* DBGridResult;
    DataGrid* DBGridSelect;
    QLineEdit* EditType; // the category, chosen with BtnType
    QToolButton* BtnType;
    QToolButton* ToolBtnQry;
    QToolButton* ToolBtnClear;
    QToolButton* ToolBtnSelect;
    QToolButton* ToolBtnSelectAll;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnDelAll;
    QToolButton* ToolBtnDetail;
    QToolButton* ToolBtnExit;
    QLineEdit* condition(const QString& objectName) const;

    void query(); // "查询"
    void clearConditions(); // "清空条件"
    void pickCategory(); // "..."
    // "选择": the current candidate into the cart; false when it was refused.
    bool selectCurrent();
    // "全选": the candidates from the current one to the end, up to the first refused.
    void selectAll();
    void deleteRow(); // "删行"
    void deleteAll(); // "全删"
    // "移入BOM明细": false (the dialog stays open) when a cart row is refused
    // or the lines could not be written.
    bool moveIntoBill();

private:
    bool isItem() const { return m_kind != Kind::Process; }
    QString candidatesSql() const;
    // Why the candidate in `row` may not join the bill (empty: it may);
    // `inBillMessage` for one that is already a line.
    QString refusal(int row, const QString& inBillMessage);
    void addToCart(int row);
    void editCart(int row, const QString& field, const QString& text);
    void writeLines(const RowSet& cart);

    Kind m_kind;
    QString m_bill;
    QString m_product;
    QString m_categoryCode;
};

} // namespace qxd::mfgset
