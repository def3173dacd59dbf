/*
 * Lays out a fixed-size main window by absolute geometry: a banner, a sidebar and a background
 * picture, then a column of four tabs. Each tab is a pair of pictures, a normal and a highlighted
 * copy at the same spot. An exit picture sits below the tabs, four panels overlap one rectangle,
 * and a five-label status bar runs along the bottom. ShowTab swaps which copy of each tab and
 * which panel is visible. setStatusText and statusText address the status labels by index.
 */
#include "client/main/pattern.h"

#include "common/ui/Artwork.h"

#include <QLayout>
#include <QMouseEvent>
#include <QStatusBar>

namespace qxd {

void PictureLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only for the left button released inside the label, so dragging off it
    // cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

namespace {

// The central widget is 867 x 539 (kHeight less the status bar), which leaves a body of 467 below
// the 72-pixel banner.
constexpr int kWidth = 867;
constexpr int kHeight = 565;
constexpr int kBannerHeight = 72;
constexpr int kSidebarWidth = 140;
constexpr int kStatusHeight = 26;
constexpr int kTabStep = 86;

PictureLabel* makePicture(QWidget* parent, const QString& name, const QPixmap& pixmap, const QString& caption)
{
    auto* label = new PictureLabel(parent);
    label->setObjectName(name);
    label->setPixmap(pixmap);
    // Fixing the label to the pixmap's size makes the clickable area exactly the picture.
    label->setFixedSize(pixmap.size());
    label->setCursor(Qt::PointingHandCursor);
    label->setAccessibleName(caption);
    label->setToolTip(caption);
    return label;
}

} // namespace

TfrmPattern::TfrmPattern(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPattern"));
    setWindowTitle(QStringLiteral("模板"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("clientArea"));
    central->setFixedSize(kWidth, kHeight - kStatusHeight);
    setCentralWidget(central);

    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(artwork::picture(QStringLiteral("banner"), QSize(kWidth, kBannerHeight)));
    Image1->setGeometry(0, 0, kWidth, kBannerHeight);

    const int bodyHeight = central->height() - kBannerHeight;
    Image2222 = new QLabel(central);
    Image2222->setObjectName(QStringLiteral("Image2222"));
    Image2222->setPixmap(artwork::picture(QStringLiteral("sidebar"), QSize(kSidebarWidth, bodyHeight)));
    Image2222->setGeometry(0, kBannerHeight, kSidebarWidth, bodyHeight);
    Image3333 = new QLabel(central);
    Image3333->setObjectName(QStringLiteral("Image3333"));
    Image3333->setPixmap(
        artwork::picture(QStringLiteral("background"), QSize(kWidth - kSidebarWidth, bodyHeight)));
    Image3333->setGeometry(kSidebarWidth, kBannerHeight, kWidth - kSidebarWidth, bodyHeight);

    struct Tab {
        PictureLabel** normal;
        PictureLabel** highlighted;
        const char* normalName;
        const char* highlightedName;
        const char* icon;
        QString caption;
    };
    const Tab tabs[] = {
        { &ImgAdd_a, &ImgAdd_b, "ImgAdd_a", "ImgAdd_b", "tab_add", QStringLiteral("信息登记") },
        { &ImgQuery_a, &ImgQuery_b, "ImgQuery_a", "ImgQuery_b", "tab_query", QStringLiteral("信息查询") },
        { &ImgSet_a, &ImgSet_b, "ImgSet_a", "ImgSet_b", "tab_set", QStringLiteral("维护设置") },
        { &ImageStat_a, &ImageStat_b, "ImageStat_a", "ImageStat_b", "tab_stat", QStringLiteral("统计分析") },
    };
    // The tabs start at y 84, 170, 256 and 342, and the exit picture lands at 428.
    int top = kBannerHeight + 12;
    for (int k = 0; k < 4; ++k) {
        const Tab& t = tabs[k];
        *t.normal = makePicture(central, QLatin1String(t.normalName),
            artwork::tabPicture(QLatin1String(t.icon), t.caption, false), t.caption);
        *t.highlighted = makePicture(central, QLatin1String(t.highlightedName),
            artwork::tabPicture(QLatin1String(t.icon), t.caption, true), t.caption);
        // Both copies share one spot and only the normal one is connected, so clicking the
        // highlighted (current) tab does nothing.
        for (PictureLabel* p : { *t.normal, *t.highlighted })
            p->move(14, top);
        (*t.highlighted)->hide();
        connect(*t.normal, &PictureLabel::clicked, this, [this, k] { ShowTab(k); });
        top += kTabStep;
    }
    ImgExit = makePicture(central, QStringLiteral("ImgExit"),
        artwork::tabPicture(QStringLiteral("tab_exit"), QStringLiteral("退出系统"), false),
        QStringLiteral("退出系统"));
    ImgExit->move(14, top);
    // The exit picture closes the window, which runs any descendant's closeEvent.
    connect(ImgExit, &PictureLabel::clicked, this, &QWidget::close);

    // The four panels lie at one place on the right background, 50 pixels in.
    const QRect panelArea(
        kSidebarWidth + 50, kBannerHeight + 50, kWidth - kSidebarWidth - 100, bodyHeight - 100);
    // With these constants the panel rectangle is x 190, y 122, 627 x 367.
    const auto makePanel = [&](const char* name) {
        auto* panel = new QWidget(central);
        panel->setObjectName(QLatin1String(name));
        panel->setGeometry(panelArea);
        panel->hide();
        return panel;
    };
    PnlAdd = makePanel("PnlAdd");
    PnlQuery = makePanel("PnlQuery");
    PnlSet = makePanel("PnlSet");
    PanelStat = makePanel("PanelStat");

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);
    // This creates status panels 0 to 4 in this order, with the first one wider.
    for (int width : { 200, 150, 150, 150, 150 }) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(m_statusPanels.size()));
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        StatusBar1->addWidget(panel);
        m_statusPanels.append(panel);
    }
    StatusBar1->setFixedHeight(kStatusHeight);
    // The client area (below the menu bar) is kWidth x kHeight; the window
    // grows by the menu bar that descendants fill.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmPattern::ShowTab(int k)
{
    const QList<PictureLabel*> normal = { ImgAdd_a, ImgQuery_a, ImgSet_a, ImageStat_a };
    const QList<PictureLabel*> highlighted = { ImgAdd_b, ImgQuery_b, ImgSet_b, ImageStat_b };
    const QList<QWidget*> panels = { PnlAdd, PnlQuery, PnlSet, PanelStat };
    // A k outside 0 to 3 shows every normal picture and hides every panel, but m_currentTab still
    // records k.
    for (int i = 0; i < 4; ++i) {
        normal[i]->setVisible(i != k);
        highlighted[i]->setVisible(i == k);
        panels[i]->setVisible(i == k);
    }
    m_currentTab = k;
}

void TfrmPattern::setStatusText(int panel, const QString& text)
{
    // An index outside the created labels is ignored, and reading one gives an empty string.
    if (panel >= 0 && panel < m_statusPanels.size())
        m_statusPanels[panel]->setText(text);
}

QString TfrmPattern::statusText(int panel) const
{
    return panel >= 0 && panel < m_statusPanels.size() ? m_statusPanels[panel]->text() : QString();
}

} // namespace qxd
