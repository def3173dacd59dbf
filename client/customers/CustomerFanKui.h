#pragma once
// "反馈信息": one feedback row of a customer (table T_KH_STATE). Opened for
// new feedback of a customer, optionally as the detail of a contact record
// (then the record is linked to the new row in the same transaction), or on
// the current row of a feedback list.
//
//     TFrmCustomerFanKui dialog(this);
//     dialog.newFor(customerKey);          // or dialog.loadRow(*feedback);
//     if (dialog.exec() == QDialog::Accepted) ...   // dialog.recordKey() is the stored N_ID
#include "client/customers/CustomerDetailDialog.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QPlainTextEdit;

namespace qxd {

class ClientDataSet;
class LabeledEdit;

class TFrmCustomerFanKui : public CustomerDetailDialog {
    Q_OBJECT
public:
    explicit TFrmCustomerFanKui(QWidget* parent = nullptr);

    // New feedback of the customer with key `customerKey`, dated today. With
    // `contactRecord`, that T_KH_TOCH row's detail link N_XQ is set to the new row.
    void newFor(const QString& customerKey, std::optional<qint64> contactRecord = std::nullopt);
    // The feedback on the current row of `feedback` (T_KH_STATE rows). Throws DataError.
    void loadRow(ClientDataSet& feedback);
    // N_ID of the feedback: empty for a new row until it is stored.
    QString recordKey() const { return m_recordKey; }

    QDateEdit* DateTimePickerFKRQ;
    QComboBox* ComboBoxFangShi;
    LabeledEdit* LabeledEditPerson; // receiving staff member
    QPushButton* BitBtn1;
    LabeledEdit* LabeledEditKHPerson;
    LabeledEdit* LabeledEditCPMC;
    QPushButton* BitBtn2;
    LabeledEdit* LabeledEditDW;
    LabeledEdit* LabeledEditDJ;
    LabeledEdit* LabeledEditXHAO; // hidden; kept as stored
    LabeledEdit* LabeledEditGG; // hidden; kept as stored
    LabeledEdit* LabeledEditFKZhuTi;
    QPlainTextEdit* MemoFKReiN;
    QPlainTextEdit* MemoJuTiYuanY;
    QPlainTextEdit* MemoChuLIJieGuo;

protected:
    void store() override;

private:
    void chooseStaff();
    void chooseService();

    QString m_customerKey;
    QString m_recordKey;
    std::optional<qint64> m_contactRecord;
};

} // namespace qxd
