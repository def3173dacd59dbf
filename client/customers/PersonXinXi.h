#pragma once
// "人员信息": one contact person of a customer (table T_KH_OTHER). Opened for
// a new contact of a customer or on the current row of a customer's contact
// list; "保存" writes the row and closes, a failed save stays open.
//
//     TFrmPersonXinXi dialog(this);
//     dialog.newFor(customerKey);          // or dialog.loadRow(*contacts);
//     if (dialog.exec() == QDialog::Accepted) ...   // dialog.recordKey() is the stored N_ID
#include "client/customers/CustomerDetailDialog.h"

class QComboBox;
class QPlainTextEdit;

namespace qxd {

class BlankableDateEdit;
class ClientDataSet;
class LabeledEdit;

class TFrmPersonXinXi : public CustomerDetailDialog {
    Q_OBJECT
public:
    explicit TFrmPersonXinXi(QWidget* parent = nullptr);

    // The 56 ethnic groups as the list box offers them (each ends in one blank).
    static QStringList ethnicGroups();

    // A new contact of the customer with key N_ID `customerKey`.
    void newFor(const QString& customerKey);
    // The contact on the current row of `contacts` (a T_KH_OTHER list). Throws DataError.
    void loadRow(ClientDataSet& contacts);
    // N_ID of the contact: empty for a new one until it is stored.
    QString recordKey() const { return m_recordKey; }

    LabeledEdit* LabeledEditName;
    QComboBox* ComboBoxSex;
    BlankableDateEdit* DateTimePickerBirth; // blank: birthday unknown
    QComboBox* ComboBoxMinZu;
    QComboBox* ComboBoxHunYin;
    QComboBox* ComboBoxMianMao;
    QComboBox* ComboBoxWenHua;
    LabeledEdit* LabeledEditShool;
    LabeledEdit* LabeledEditTel;
    LabeledEdit* LabeledEditShouJi;
    LabeledEdit* LabeledEditBuMen;
    LabeledEdit* LabeledEditZhiCheng;
    LabeledEdit* LabeledEditZhiWu;
    LabeledEdit* LabeledEditADDR;
    LabeledEdit* LabeledEditYouBian;
    LabeledEdit* LabeledEditQQ;
    LabeledEdit* LabeledEditEMail;
    QPlainTextEdit* MemoAiHao;
    QPlainTextEdit* MemoBeiZhu;

protected:
    void store() override;

private:
    QString m_customerKey;
    QString m_recordKey;
};

} // namespace qxd
