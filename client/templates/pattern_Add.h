#pragma once
#include <QDialog>

class QLabel;
class QMenu;
class QAction;
class QStatusBar;
class QToolButton;
class QWidget;

namespace qxd {

class ClientDataSet;
class FormToolBar;

// 1 while a new record is being entered, 0 while one is being modified;
// shared by every entry form.
extern int EntryMode;

// The record-entry template: a card over the browse set ADOQryScan with
// navigation, new, modify, delete, save, cancel, print, help and close, in a
// browse state and an edit state. Descendants put their fields on Panel2 and
// supply the four virtual operations.
class TfrmPattern_Add : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPattern_Add(QWidget* parent = nullptr);
    ~TfrmPattern_Add() override;

    // Enables the buttons of the browse state; "新增" always.
    void BrowseButtons();
    // Enables the buttons of the edit state; status panel 0 shows who enters it.
    void EditButtons();
    // Saves the shown record in one server transaction with its log entry
    // (remark LogRemark); "保存失败!" and false on any error.
    bool SaveRecord();
    // Asks, deletes the shown record in one transaction with its log entry,
    // reopens the browse set and shows the row before the deleted one.
    bool DeleteRecord();

    ClientDataSet* browseSet() const;
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;

    FormToolBar* ToolBar1;
    QToolButton* ToolBtnFirst;
    QToolButton* ToolBtnPrior;
    QToolButton* ToolBtnNext;
    QToolButton* ToolBtnLast;
    QToolButton* ToolBtnNew;
    QToolButton* ToolBtnIn;
    QToolButton* ToolBtnMod;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnSave;
    QToolButton* ToolBtnCancel;
    QToolButton* ToolBtnPrint;
    QToolButton* ToolButton1;
    QToolButton* ToolBtnClose;
    QMenu* PopupMenu1;
    QAction* NPreviewPrint;
    QAction* NModPrint;
    QAction* NRestorePrint;
    QWidget* Panel1;
    QLabel* Label10;
    QWidget* Panel2;
    QStatusBar* StatusBar1;

protected:
    // The four operations every descendant supplies.
    virtual void SetBrowseState() = 0;
    virtual void ShowRecord() = 0;
    virtual void ClearForm() = 0;
    // Runs the "insert", "update" or "delete" statement of the shown record.
    virtual void WriteRecord(const QString& operation) = 0;

    // Button handlers; descendants extend them and call these first.
    virtual void onNew();
    virtual void onModify();
    virtual void onDelete() {}
    virtual void onSave() {}
    virtual void onCancel();
    virtual void onPreview() {}
    virtual void onDesignPrint() {}
    virtual void onRestorePrint() {}

    void reject() override;

private:
    void navigate(void (ClientDataSet::*move)());
    QList<QLabel*> m_statusPanels;
};

}  // namespace qxd
