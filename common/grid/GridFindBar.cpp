/*
 * Implements the grid's find bar: a frame that starts hidden and holds a text field, a scope combo
 * box, a find-next button, a status label and a close button. Return in the field and a click on
 * the button both emit findNextRequested; the grid then reads text() and allColumns(), does the
 * search and reports back through setStatus. Escape and the close button both go through dismiss,
 * which hides the bar and emits closed.
 */
#include "common/grid/GridFindBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qxd {

// The child widgets are created in the initializer list with the bar as parent, so they are
// deleted together with it.
GridFindBar::GridFindBar(QWidget* parent)
    : QFrame(parent)
    , m_text(new QLineEdit(this))
    , m_scope(new QComboBox(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("GridFindBar"));
    setAccessibleName(QStringLiteral("查找"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    auto* caption = new QLabel(QStringLiteral("查找："), this);
    caption->setBuddy(m_text);
    m_text->setObjectName(QStringLiteral("EditFindText"));
    m_text->setAccessibleName(QStringLiteral("查找内容"));
    m_text->setClearButtonEnabled(true);
    m_scope->setObjectName(QStringLiteral("ComboBoxFindScope"));
    m_scope->setAccessibleName(QStringLiteral("查找范围"));
    // The order of these two items matters: allColumns() treats index 1 as the choice to search
    // every column.
    m_scope->addItems({ QStringLiteral("当前列"), QStringLiteral("所有列") });
    auto* next = new QPushButton(QStringLiteral("查找下一个"), this);
    next->setObjectName(QStringLiteral("BtnFindNext"));
    // Not an auto-default button, so Return is left to the text field, whose returnPressed already
    // requests the next match.
    next->setAutoDefault(false);
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("BtnFindClose"));
    closeButton->setText(QStringLiteral("×"));
    closeButton->setAccessibleName(QStringLiteral("关闭查找"));
    closeButton->setAutoRaise(true);
    m_status->setObjectName(QStringLiteral("LabelFindStatus"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(caption);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_scope);
    layout->addWidget(next);
    layout->addWidget(m_status);
    layout->addWidget(closeButton);

    connect(m_text, &QLineEdit::returnPressed, this, &GridFindBar::findNextRequested);
    // Any edit of the text clears the previous status, so an old result is never shown next to a
    // text it was not about.
    connect(m_text, &QLineEdit::textChanged, this, [this] { m_status->clear(); });
    connect(next, &QPushButton::clicked, this, &GridFindBar::findNextRequested);
    connect(closeButton, &QToolButton::clicked, this, &GridFindBar::dismiss);
    // The bar starts hidden; open() is the only way it is shown again.
    hide();
}

void GridFindBar::open()
{
    m_status->clear();
    show();
    raise();
    m_text->setFocus(Qt::ShortcutFocusReason);
    // Selecting the previous text lets the user type over it at once, or press Return to search
    // for it again.
    m_text->selectAll();
}

QString GridFindBar::text() const
{
    return m_text->text();
}

bool GridFindBar::allColumns() const
{
    return m_scope->currentIndex() == 1;
}

void GridFindBar::setStatus(const QString& status)
{
    m_status->setText(status);
}

void GridFindBar::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the bar exactly as the close button does; every other key goes to QFrame.
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QFrame::keyPressEvent(event);
}

void GridFindBar::dismiss()
{
    // Hidden before closed is emitted, so slots connected to closed already see the bar hidden.
    hide();
    Q_EMIT closed();
}

} // namespace qxd
