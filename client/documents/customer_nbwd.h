#pragma once
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace qxd {

class BlankableDateEdit;
class LabeledEdit;

// The entry dialog "添加内部文档" of one internal document: a new one, or a
// stored one handed over with setDocument(). "保存" checks the entry, then
// stores the chosen file on the server together with its row in T_FILE and
// closes; a failure keeps the dialog open with the typed values.
class Tfrmcustomer_nbwd : public QDialog {
    Q_OBJECT
public:
    // A stored document as the list hands it over for modifying.
    struct Document {
        QString number; // N_ID
        QString name; // N_NAME
        QString path; // N_PATH
        QString date; // D_DATE 'yyyy-mm-dd'
        QString operatorName; // N_YWYG_ID
        QString remark; // N_REAMRK
    };

    explicit Tfrmcustomer_nbwd(QWidget* parent = nullptr);
    // Modifying: the number cannot change, the path stays unless another file is chosen.
    void setDocument(const Document& document);

    QString number() const;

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
    QPushButton* Button1;
    QPushButton* Button2;

    // "保存": true when the document was stored (the dialog then closes).
    bool save();

private:
    void autoNumber(bool on);
    void chooseFile();
    void chooseOperator();
    bool checkEntry();
    bool writeDocument();

    bool m_modifying = false;
    QString m_storedPath; // the row's N_PATH while modifying
};

} // namespace qxd
