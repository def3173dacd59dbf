#pragma once
// Input as a user gives it: a click on a button, Chinese text from the input
// method, an entry chosen from a list box.
#include <QAbstractButton>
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

} // namespace qxd
