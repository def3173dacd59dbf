#pragma once
#include <QDialog>

class QComboBox;
class QToolButton;

namespace qxd {

class BlankableDateEdit;
class ClientDataSet;
class DataGrid;
class LabeledEdit;

// The list "内部文档管理" of the internal documents (T_FILE, flag NBWD): found
// by number, name or operator within a date range, newest first and limited to
// a number of rows; adding, modifying and deleting them through the entry
// dialog; a double-click opens the document with the desktop's program.
class Tfrmcustomer_nbwd_Main : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcustomer_nbwd_Main(QWidget* parent = nullptr);

    // The list's statement from the search box, the dates and the row limit.
    QString listStatement() const;
    // "查询": opens the list; false after telling the user.
    bool query();

    void addDocument();
    void modifyDocument();
    void deleteDocument();
    void openCurrentDocument();

    QToolButton* SpeedBtnQry;
    QToolButton* SpeedBtnAdd;
    QToolButton* SpeedBtnMod;
    QToolButton* SpeedBtnDel;
    QToolButton* SpeedBtnPri;
    LabeledEdit* LabeledEdit1;
    BlankableDateEdit* DBDateTimeEditEh1;
    BlankableDateEdit* DBDateTimeEditEh2;
    QComboBox* ComboBox1;
    ClientDataSet* CDSNBWD;
    DataGrid* DBGridEh1;

private:
    bool hasDocument() const;
    QString field(const char* name) const;
    void queryAndLocate(const QString& number);
};

} // namespace qxd
