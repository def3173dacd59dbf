#pragma once
// "销售机会": the entry dialog of one sales opportunity: stage with its
// probability, the services concerned with the expected amount, salesperson,
// completion date of the stage and remark. The caller writes the row; it hands
// its statement in with setStore(), and "保存" closes only when it succeeded.
#include "client/sales/OpportunityStages.h"

#include <QDate>
#include <QDialog>
#include <QVariant>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qxd {

class BlankableDateEdit;
class LabeledEdit;

class Tfrmcustomer_xsjh : public QDialog {
    Q_OBJECT
public:
    // A stored opportunity as the list hands it over for modifying.
    struct Opportunity {
        QString stage; // N_JD
        QString services; // N_QX, the names joined with ","
        QVariant amount; // F_JE
        QString probability; // F_JL
        QString salesperson; // N_YWYG_ID
        QDate completion; // D_WC_DATE
        QString remark; // N_REAMRK
    };

    explicit Tfrmcustomer_xsjh(QWidget* parent = nullptr);

    // Reads the stages of the list box; false after telling the user why not.
    bool loadStages();
    void setCustomerName(const QString& fullName);
    // Fills the dialog from a stored opportunity. The services' prices are
    // looked up once, so a service removed later takes its own price along.
    void setOpportunity(const Opportunity& opportunity);
    // Runs when "保存" is pressed; throws DataError to keep the dialog open.
    void setStore(std::function<void()> store) { m_store = std::move(store); }

    // The values handed back.
    QString stageText() const;
    QString servicesText() const; // joined with "," (no blanks, no trailing comma)
    qint64 amountCents() const { return m_amountCents; }
    // The chosen stage's probability; none for a stage typed by hand that the
    // list does not have.
    std::optional<QString> probability() const;
    QString salesperson() const;
    QString completionText() const; // 'yyyy-mm-dd', empty when blank
    QString remark() const;

    // What "添加" does once the picker has given a service, and "删除".
    void addService(const QString& name, qint64 priceCents);
    void removeSelectedService();

    // "保存": true when the store succeeded (the dialog is then accepted).
    bool save();

    QGroupBox* GroupBox1;
    QLabel* Label2;
    QComboBox* ComboBox1;
    LabeledEdit* LabeledEdit2;
    QListWidget* ListBox1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    LabeledEdit* LabeledEdit1;
    LabeledEdit* LabeledEdit3;
    QPushButton* Button3;
    BlankableDateEdit* DBDateTimeEditEh1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void pickService();
    void pickSalesperson();
    void showProbability();
    void showAmount();

    QList<OpportunityStage> m_stages;
    QList<qint64> m_lineCents; // the price each line of ListBox1 added
    qint64 m_amountCents = 0;
    std::function<void()> m_store;
};

} // namespace qxd
