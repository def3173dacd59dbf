#pragma once
#include <QLabel>
#include <QMainWindow>

class QStatusBar;
class QWidget;

namespace qxd {

// A picture that reacts to clicks (the tab pictures and panel shortcuts).
class PictureLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The main-window template: banner, a left column of tab pictures with a
// panel per tab at one place, backgrounds and a five-panel status bar.
class TfrmPattern : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPattern(QWidget* parent = nullptr);

    // Shows tab k (0 registration, 1 queries, 2 maintenance, 3 statistics).
    void ShowTab(int k);
    int currentTab() const { return m_currentTab; }
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;

    PictureLabel* ImgAdd_a;
    PictureLabel* ImgAdd_b;
    PictureLabel* ImgQuery_a;
    PictureLabel* ImgQuery_b;
    PictureLabel* ImgSet_a;
    PictureLabel* ImgSet_b;
    PictureLabel* ImageStat_a;
    PictureLabel* ImageStat_b;
    PictureLabel* ImgExit;
    QWidget* PnlAdd;
    QWidget* PnlQuery;
    QWidget* PnlSet;
    QWidget* PanelStat;
    QLabel* Image1;
    QLabel* Image2222;
    QLabel* Image3333;
    QStatusBar* StatusBar1;

private:
    QList<QLabel*> m_statusPanels;
    int m_currentTab = -1;
};

} // namespace qxd
