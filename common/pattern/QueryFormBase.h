#pragma once
#include <QDialog>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace qxd {

class BlankableDateEdit;
class ClientDataSet;
class DataGrid;
class FormToolBar;

// What both query templates are made of: the tool bar ("查询", "清空条件",
// "单据", "导到Excel", help, "关闭"), a condition panel starting with a
// blankable date range (first of this month to today), and a read-only
// result grid DBGridTotal over ADOQryTotal.
class QueryFormBase : public QDialog {
    Q_OBJECT
public:
    struct Names {
        QString helpButton; // object name of the help button
        QString dateFrom; // object names of the two date boxes
        QString dateTo;
        QString dateCaption; // text before "从"
        QString resultTitle; // title of the result group
    };
    QueryFormBase(const Names& names, QWidget* parent);

    FormToolBar* ToolBar1;
    QToolButton* ToolBtnQry;
    QToolButton* ToolBtnClear;
    QToolButton* ToolBtnBill;
    QToolButton* ToolBtnExcel;
    QToolButton* ToolBtnExit;
    QWidget* Panel1;
    QGroupBox* GroupBoxResult;
    DataGrid* DBGridTotal;
    ClientDataSet* ADOQryTotal;

protected:
    virtual void onQuery() { }
    virtual void onBill() { }
    virtual void onExcel();
    virtual void onHelp();
    QToolButton* helpButton() const { return m_help; }
    BlankableDateEdit* dateFrom() const { return m_from; }
    BlankableDateEdit* dateTo() const { return m_to; }
    // Descendants add their conditions here, after the date range.
    QHBoxLayout* conditionsLayout() const { return m_conditions; }
    // Gives the date range another caption (and its label an object name).
    void setDateCaption(const QString& labelName, const QString& caption);

private:
    QToolButton* m_help;
    BlankableDateEdit* m_from;
    BlankableDateEdit* m_to;
    QLabel* m_dateCaption;
    QHBoxLayout* m_conditions;
};

} // namespace qxd
