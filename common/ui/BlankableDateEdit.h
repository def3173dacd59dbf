#pragma once
#include <QDateEdit>

namespace qxd {

// A date edit that can be blank. Blank means "no condition": it holds the
// earliest date the edit takes (0100-01-01, a date no record carries) and shows
// empty until the user picks a date.
class BlankableDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit BlankableDateEdit(QWidget* parent = nullptr);
    static QDate blankDate() { return QDate(100, 1, 1); }

    void setBlank();
    bool isBlank() const { return date() == blankDate(); }
    // The date as 'yyyy-mm-dd', or empty when blank.
    QString dateText() const;
    void setDateValue(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qxd
