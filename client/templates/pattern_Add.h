#pragma once
// The record-entry template "模板_新增": a card over the browse set ADOQryScan
// with navigation, new, modify, delete, save, cancel, print, help and close.
// The life cycle is the kit's RecordCard; a descendant puts its fields on
// Panel2 and supplies the virtual operations below, nothing else.
#include "common/kit/RecordCard.h"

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
class PrintMenu;
class ReportRunner;

class TfrmPattern_Add : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPattern_Add(QWidget* parent = nullptr, const RecordCardTexts& texts = {});
    ~TfrmPattern_Add() override;

    // Opens the browse set on `sql` and shows the first row (or the one with `key`).
    bool OpenBrowseSet(const QString& sql, const QString& key = {});
    // The buttons of the browse / edit state (the kit keeps them right; kept
    // for descendants that change rows themselves).
    void BrowseButtons();
    void EditButtons();
    // The save and delete paths of the kit: one transaction with the log row.
    bool SaveRecord();
    bool DeleteRecord();

    RecordCard* card() const { return m_card; }
    ClientDataSet* browseSet() const;
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;
    // The template "打印" previews; `prepare` gives it data and variables.
    void setPrintTemplate(const QString& templateName, std::function<bool(ReportRunner&)> prepare);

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
    // Own entry controls read-only and pick buttons disabled (browse state).
    virtual void SetBrowseState() = 0;
    // Own entry controls writable (edit state); `inserting` for a new record.
    virtual void SetEditState(bool inserting) = 0;
    // The current row of ADOQryScan into the controls and the record key.
    virtual void ShowRecord() = 0;
    // Empty controls and key, defaults of a new entry.
    virtual void ClearForm() = 0;
    // Runs the "insert", "update" or "delete" statement of the shown record.
    virtual void WriteRecord(const QString& operation) = 0;
    // The operation-log remark of this operation.
    virtual QString RecordRemark(RecordOperation operation) const = 0;
    // The key of the shown or entered record (found again after a save) and
    // the browse set's column that holds it.
    virtual QString RecordKey() const = 0;
    virtual QString RecordKeyField() const = 0;
    // Before a new entry: its number and defaults. Throw DataError to stay in browse.
    virtual void PrepareNew() { }
    // Checks before saving: message, focus, false to stay in edit.
    virtual bool CheckEntry() { return true; }

    void reject() override;

private:
    class Fields;
    Fields* m_fields;
    RecordCard* m_card;
    PrintMenu* m_print;
    QList<QLabel*> m_statusPanels;
};

} // namespace qxd
