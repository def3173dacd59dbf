#pragma once
// What a user does in the login and switch-user dialogs, for the tests that log in.
#include "tests/support/ClientFixture.h"

#include "client/app/login.h"
#include "server/core/ServerState.h"
#include "server/engine/DataFolder.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace qxd {

template <class T> T* control(QWidget* form, const char* name)
{
    T* widget = form->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Types the user name and password and presses "确定".
inline void submit(QDialog& form, const QString& user, const QString& password)
{
    control<QComboBox>(&form, "ComboBox1")->setEditText(user);
    auto* edit = control<QLineEdit>(&form, "Edit1");
    edit->clear();
    QTest::keyClicks(edit, password);
    control<QPushButton>(&form, "BtnOK")->click();
}

inline void choose(QDialog& form, const QString& entry)
{
    auto* list = control<QComboBox>(&form, "ComboBox2");
    list->setCurrentIndex(list->findText(entry));
    QVERIFY2(list->currentIndex() >= 0, qPrintable(entry));
}

// Logs admin in to account set 1, as the program's start does.
inline void logInAsAdmin()
{
    TfrmLogin login;
    QCOMPARE(login.connectToServer(), TfrmLogin::StartResult::Ready);
    submit(login, QStringLiteral("admin"), QStringLiteral("530726"));
    QCOMPARE(login.result(), int(QDialog::Accepted));
}

// True while no server object holds the base database open.
inline bool baseDatabaseUnused(ClientFixture& fixture)
{
    QString error;
    return fixture.server().state()->changeUnusedDatabase(
        accountSetPath(fixture.server().folder(), QStringLiteral("0")), [](QString*) { return true; },
        &error);
}

} // namespace qxd
