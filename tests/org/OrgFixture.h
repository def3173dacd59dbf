#pragma once
// What the department and staff tests share: a client logged in to account set 1
// of a real server, reads behind the client's back, answers to modal dialogs and
// screenshots on request.
#include "tests/support/ClientFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/Screenshot.h"

#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <memory>

namespace qxd {

class OrgFixture {
public:
    OrgFixture()
    {
        if (!m_client.isReady() || !m_client.logInAsAdmin())
            return;
        DialogConfirmed = false;
        m_ready = true;
    }
    bool isReady() const { return m_ready; }
    QString lastError() const { return m_client.lastError(); }

    // One value of the account set's database (first column of the first row), as text.
    QString value(const QString& sql) { return textOf(m_client.read(QStringLiteral("1"), sql)); }
    int count(const QString& sql) { return value(sql).toInt(); }
    bool run(const QString& sql) { return m_client.run(QStringLiteral("1"), sql); }
    // Log rows with this remark and event.
    int logCount(const QString& remark, const QString& event)
    {
        return textOf(m_client.read(QStringLiteral("1"),
                          QStringLiteral("select count(*) from LogFile where Remark = %1 and Ting = %2 and "
                                         "Table_CZ = '系统功能' and Person = 'admin'")
                              .arg(sqlQuote(remark), sqlQuote(event)),
                          QStringLiteral("DataSetProviderLogFile")))
            .toInt();
    }
    int logRows()
    {
        return textOf(m_client.read(QStringLiteral("1"), QStringLiteral("select count(*) from LogFile"),
                          QStringLiteral("DataSetProviderLogFile")))
            .toInt();
    }
    // Adds a department row directly; returns its code.
    QString addDepartment(
        const QString& code, const QString& name, const QString& parent = QStringLiteral("BM"))
    {
        run(QStringLiteral("insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values(%1, %2, %3)")
                .arg(sqlQuote(code), sqlQuote(name), sqlQuote(parent)));
        return code;
    }
    void addEmployee(const QString& code, const QString& name, const QString& department)
    {
        run(QStringLiteral("insert into JCGL_YGWH(YGCODE, YGJC, BMCODE) values(%1, %2, %3)")
                .arg(sqlQuote(code), sqlQuote(name), sqlQuote(department)));
    }

private:
    static QString textOf(const RowSet& rows)
    {
        return rows.rows.isEmpty() ? QString() : valueText(rows.rows.first().first());
    }

    ClientFixture m_client;
    bool m_ready = false;
};

// The node of a tree with this text, searched everywhere below the top.
inline QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace qxd
