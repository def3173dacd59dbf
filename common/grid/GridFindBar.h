#pragma once
#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qxd {

// The small find bar a DataGrid opens on Ctrl+F: a text, where to look (the
// current column or all columns) and "查找下一个". The grid does the finding.
class GridFindBar : public QFrame {
    Q_OBJECT
public:
    explicit GridFindBar(QWidget* parent);

    void open(); // shows the bar with its text selected
    QString text() const;
    bool allColumns() const;
    void setStatus(const QString& status);

Q_SIGNALS:
    void findNextRequested();
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dismiss();

    QLineEdit* m_text;
    QComboBox* m_scope;
    QLabel* m_status;
};

} // namespace qxd
