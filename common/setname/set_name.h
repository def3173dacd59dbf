#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qxd {

// The names a name dialog refuses: one that a row of `table` already holds in
// `nameColumn`, other than the row whose `codeColumn` is `ownCode` (the row
// being renamed may keep its name). No table: every name is accepted.
struct NameUniqueness {
    QString table;
    QString nameColumn;
    QString codeColumn;
    QString ownCode;
    QString duplicateMessage;
};

// The name dialog "请输入名称" of the tree forms (departments, and the plug-ins'
// categories). Its result is NameInputResult: the name as entered without
// surrounding blanks, empty when the dialog was cancelled.
class TfrmSet_Name : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSet_Name(QWidget* parent = nullptr, const NameUniqueness& uniqueness = {});

    // Shows the dialog modally with `initialName` filled in; returns NameInputResult.
    static QString ask(
        QWidget* parent, const QString& initialName = {}, const NameUniqueness& uniqueness = {});

    QLabel* Label1;
    QLineEdit* EditName;
    QPushButton* Button1; // 确定
    QPushButton* Button2; // 取消

private:
    void okClicked();
    // True when another row already holds `name`; a failed check is reported and counts as taken.
    bool nameTaken(const QString& name);

    NameUniqueness m_uniqueness;
};

} // namespace qxd
