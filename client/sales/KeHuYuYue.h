#pragma once
#include "common/kit/RecordCard.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace qxd {

class ClientDataSet;
class FormToolBar;
class LabeledEdit;
class PrintMenu;

// The appointment card "客户预约" over T_KH_YUYUE on the kit's RecordCard:
// navigation, new, modify, delete, save, cancel, print. A signed-off
// appointment can be viewed and printed but neither modified nor deleted.
class TFrmKeHuYuYue : public QDialog, private RecordCardForm {
    Q_OBJECT
public:
    explicit TFrmKeHuYuYue(QWidget* parent = nullptr);
    // Opens on the appointment `appointmentKey` (N_ID); `viewOnly` leaves only
    // "帮助" and "关闭" usable.
    TFrmKeHuYuYue(QWidget* parent, const QString& appointmentKey, bool viewOnly);

    RecordCard* card() const { return m_card; }
    // The number (N_ID) of the shown appointment.
    QString shownKey() const { return m_number; }

    FormToolBar* ToolBar1;
    QToolButton* ToolBtnFirst;
    QToolButton* ToolBtnPrior;
    QToolButton* ToolBtnNext;
    QToolButton* ToolBtnLast;
    QToolButton* ToolBtnNew;
    QToolButton* ToolBtnMod;
    QToolButton* ToolBtnDel;
    QToolButton* ToolBtnSave;
    QToolButton* ToolBtnCancel;
    QToolButton* ToolBtnPrint;
    QToolButton* ToolButton1;
    QToolButton* ToolBtnClose;
    QDateEdit* DateTimePicker1;
    QComboBox* ComboBoxFangS;
    LabeledEdit* LabeledEditPerson;
    QPushButton* BitBtn2;
    LabeledEdit* LabeledEditKHPerson;
    LabeledEdit* LabeledEditKHMC;
    QPushButton* BitBtn1;
    LabeledEdit* LabeledEditTel;
    LabeledEdit* LabeledEditZhuTi;
    LabeledEdit* LabeledEditADDR;
    QPlainTextEdit* MemoNeiR;
    QGroupBox* GroupBox1;
    QCheckBox* CheckBoxDangQ;
    QLineEdit* EditBefore;
    QLineEdit* EditNum;
    QLabel* Label6;
    QStatusBar* StatusBar1;

protected:
    void reject() override;

private:
    void build(bool viewOnly);
    void chooseCustomer();
    void choosePerson();
    void showStatus(const QString& maker, const QString& date);
    // True when the shown appointment is signed off (read from the shown row).
    bool shownIsSignedOff() const;

    // RecordCardForm
    void showRecord() override;
    void clearForm() override;
    void setEntryEnabled(bool editing) override;
    void prepareNew() override;
    bool mayModify() override;
    bool mayRemove() override;
    bool checkEntry() override;
    void writeRecord(RecordOperation operation) override;
    QString logRemark(RecordOperation operation) const override;
    QString recordKey() const override { return m_number; }
    QString keyField() const override { return QStringLiteral("N_ID"); }

    RecordCard* m_card = nullptr;
    PrintMenu* m_print = nullptr;
    QString m_number; // N_ID of the shown or entered appointment
    QString m_customerCode; // N_KH_ID_FK, set by the customer picker
    QString m_representativeId; // N_KH_DB_ID_FK, kept as read
    bool m_signedOff = false; // the shown row's sign-off state
};

} // namespace qxd
