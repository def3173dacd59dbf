#pragma once
#include "common/kit/RecordCard.h"

#include <QDialog>

class QStatusBar;
class QToolButton;

namespace qxd {

class ClientDataSet;
class DataGrid;
class FormToolBar;
class LabeledEdit;

// "帐套设置": lists the account sets (table ZT of the base database), adds one
// as a fresh copy of the base database on the server, renames and deletes them.
// A RecordCard on the base database; works on this client's own connection to
// the base database, held while the form is open.
class TfrmSet_zt : public QDialog, private RecordCardForm {
    Q_OBJECT
public:
    explicit TfrmSet_zt(QWidget* parent = nullptr);
    ~TfrmSet_zt() override;

    // Opens the base database and lists the account sets. False after telling
    // the user when that fails; the form is then of no use.
    bool openAccountSets();

    FormToolBar* ToolBar1;
    QToolButton* ToolBtnAdd;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnMod;
    QToolButton* ToolBtnSave;
    QToolButton* ToolBtnCancel;
    QToolButton* ToolBtnHelp;
    QToolButton* ToolBtnExit;
    LabeledEdit* EditUser_Name; // the name
    LabeledEdit* EditNum; // hidden: the number
    LabeledEdit* EditReal_Name; // hidden: the remark
    DataGrid* DBGridResult;
    ClientDataSet* ADOQryResult; // the list, "DataSetProviderBase"
    ClientDataSet* ADOQuery1; // scratch set, "DataSetProviderBase"
    QStatusBar* StatusBar1;

    void reject() override; // asks before dropping unsaved changes; releases the base database

private:
    bool selectedIsCurrentAccountSet() const;
    void releaseBaseDatabase();

    // RecordCardForm
    void showRecord() override;
    void clearForm() override;
    void setEntryEnabled(bool editing) override;
    bool mayStartNew() override;
    bool mayModify() override;
    bool mayRemove() override;
    bool checkEntry() override;
    void saveFailed(RecordOperation operation) override;
    void writeRecord(RecordOperation operation) override;
    QString logRemark(RecordOperation operation) const override;
    QString recordKey() const override;
    QString keyField() const override { return QStringLiteral("ZTBH"); }

    RecordCard* m_card;
    QString m_uncommittedCopy; // the number of a file created by a save not yet committed
    bool m_baseConnected = false;
};

} // namespace qxd
