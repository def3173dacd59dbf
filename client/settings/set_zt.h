#pragma once
#include <QDialog>

class QLabel;
class QStatusBar;
class QToolButton;

namespace qxd {

class ClientDataSet;
class DataGrid;
class FormToolBar;
class LabeledEdit;

// "帐套设置": lists the account sets (table ZT of the base database), adds one
// as a fresh copy of the base database on the server, renames and deletes them.
// Works on this client's own connection to the base database, held while the
// form is open.
class TfrmSet_zt : public QDialog {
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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Mode { Add, Modify };

    void setBrowseState();
    void setEditState();
    void showRow();
    void clearBoxes();
    bool selectedIsCurrentAccountSet() const;
    void reopenList(const QString& number);
    void releaseBaseDatabase();

    void onAdd();
    void onModify();
    void onSave();
    void saveNewAccountSet(const QString& name);
    void saveChangedAccountSet(const QString& name);
    static void removeCopyQuietly(const QString& number);
    void onDelete();
    void onCancel();

    Mode m_mode = Mode::Modify;
    QString m_newNumber;
    bool m_baseConnected = false;
};

} // namespace qxd
