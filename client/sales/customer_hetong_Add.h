#pragma once
// "添加合同": the entry dialog of one contract of a customer: number, name,
// document file, salesperson, date, description, amounts and completion. The
// caller stores the file and the row; it hands that work in with setStore(),
// and "保存" closes only when it succeeded (not when it was cancelled).
#include <QDate>
#include <QDialog>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace qxd {

class BlankableDateEdit;
class LabeledEdit;

class Tfrmcustomer_hetong_Add : public QDialog {
    Q_OBJECT
public:
    // A stored contract as the list hands it over for changing.
    struct Contract {
        QString number; // N_ID
        QString name; // N_NAME
        QString path; // N_PATH
        QDate date; // D_DATE
        QVariant amount; // F_HT_MONEY
        QVariant settled; // F_YJ_MONEY
        QString completion; // N_REAMRK
        QString salesperson; // N_YWYG_ID
        QString description; // N_SHUOMING
    };

    explicit Tfrmcustomer_hetong_Add(QWidget* parent = nullptr);

    void setSalesperson(const QString& name);
    // Changing: the number cannot change; the stored file stays unless another
    // file is chosen.
    void setContract(const Contract& contract);
    // Stores what the dialog holds; returns false when the user cancelled the
    // transfer, throws DataError when it failed.
    void setStore(std::function<bool()> store) { m_store = std::move(store); }

    // The values handed back (after the checks of "保存").
    QString number() const;
    bool changing() const { return m_changing; }
    // Another file was chosen than the stored one (always true for a new contract).
    bool fileChosen() const;
    qint64 amountCents() const;
    qint64 settledCents() const;

    // "保存": the checks, then the store; true when it is stored (the dialog then closes).
    bool save();

    QGroupBox* GroupBox1;
    LabeledEdit* LabeledEdit1;
    QCheckBox* CheckBox1;
    LabeledEdit* LabeledEdit2;
    LabeledEdit* LabeledEdit3;
    QPushButton* Button3;
    LabeledEdit* LabeledEdit4;
    QPushButton* Button4;
    BlankableDateEdit* DBDateTimeEditEh1;
    QPlainTextEdit* Memo1;
    LabeledEdit* LabeledEdit6;
    LabeledEdit* LabeledEdit7;
    QComboBox* ComboBox1;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void autoNumber(bool on);
    void chooseFile();
    void chooseSalesperson();
    bool checkEntry();

    bool m_changing = false;
    QString m_storedPath;
    std::function<bool()> m_store;
};

} // namespace qxd
