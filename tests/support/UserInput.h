#pragma once
// Input as a user gives it: a click on a button, Chinese text from the input
// method, an entry chosen from a list box, a double-click on a row.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace qxd {

// Chinese text arrives from the input method as one committed string, not as key presses.
inline void typeChinese(QWidget* box, const QString& text)
{
    box->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// A mouse click; a disabled button fails the test instead of doing nothing.
inline void click(QAbstractButton* button)
{
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Chooses an entry of a list box as a user does: from the list, not by typing.
inline void choose(QComboBox* box, const QString& entry)
{
    const int index = box->findText(entry);
    QVERIFY2(index >= 0, qPrintable(box->objectName() + QStringLiteral(" lacks ") + entry));
    box->setCurrentIndex(index);
}

// A real double-click on a row of a list: press and release, then the double-click event.
inline void doubleClickRow(QAbstractItemView* view, int row)
{
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // The first column shown: key columns are often hidden.
    int column = 0;
    while (column + 1 < view->model()->columnCount()
        && view->visualRect(view->model()->index(row, column)).width() <= 0)
        ++column;
    view->scrollTo(view->model()->index(row, column));
    const QPoint cell = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
}

} // namespace qxd
