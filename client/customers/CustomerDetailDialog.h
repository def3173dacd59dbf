#pragma once
// The frame shared by the small dialogs that edit one detail row of a
// customer (contact, contact record, feedback): "保存" runs the form's check
// and its statements and closes only when they succeeded, so a failed save
// stays open with the typed values and the server's reason shown; "取消"
// closes without storing.
#include "common/core/SqlRow.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qxd {

class LabeledEdit;

class CustomerDetailDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* BtnSave;
    QPushButton* BtnCancel;

    // Runs the check and the save; true when the row is stored (the dialog is accepted).
    bool save();

protected:
    CustomerDetailDialog(QWidget* parent, const QString& objectName, const QString& caption);

    // False refuses the save; the form has told the user why.
    virtual bool checkEntry() { return true; }
    // Writes the row; throws DataError with the server's reason.
    virtual void store() = 0;

    // Lays the dialog out: two columns of fields side by side, the memos below
    // them and the "保存"/"取消" row at the bottom. The returned layout takes
    // further rows above the columns.
    QVBoxLayout* arrange(QFormLayout* left, QFormLayout* right, QFormLayout* memos);

    // Writes the customer's row of `table` keyed by N_ID: an update of the
    // record `key` when it has one; otherwise an insert under a new key drawn
    // in the same transaction (a refused insert takes no number), with
    // `alsoOnInsert` run inside it. Returns the record's key. Throws DataError.
    static QString storeKeyedRow(const QString& table, SqlRow row, const QString& key,
        const QString& customerKey, const std::function<void(const QString& newKey)>& alsoOnInsert = {});

    // Small builders for the form's fields.
    LabeledEdit* addEdit(QFormLayout* form, const char* name, const QString& caption);
    QComboBox* addCombo(QFormLayout* form, const char* name, const QString& caption, const QStringList& items,
        bool editable = true);
    QPlainTextEdit* addMemo(QFormLayout* form, const char* name, const QString& caption, int height = 54);
    // A box with a "..." button beside it (a picker).
    LabeledEdit* addPickedEdit(QFormLayout* form, const char* name, const QString& caption,
        const char* buttonName, QPushButton*& button);

private:
    QHBoxLayout* m_buttons;
};

// The user and the server date every saved detail row carries.
struct SavedBy {
    QString name;
    QString code;
    QString date; // 'yyyy-mm-dd'
    // Reads the server's date; throws DataError.
    static SavedBy now();
};

} // namespace qxd
