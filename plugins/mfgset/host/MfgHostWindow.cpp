/*
 * The host window and its login. askMfgLogin reads the staff table into a combo box and returns
 * the chosen name and code. TfrmMfgHost keeps UTF-8 copies of both and builds one menu action for
 * each export name. Each action calls showExport, which asks m_library to resolve that export and
 * calls it with qApp, the data module's address, the user name, the employee code and m_list.
 */
#include "plugins/mfgset/host/MfgHostWindow.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/data/DataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenuBar>

namespace qxd {

TfrmMfgHost::TfrmMfgHost(const QString& userName, const QString& employeeCode, QWidget* parent)
    : QMainWindow(parent)
    , m_library(pluginCandidates(QStringLiteral("mfgset")))
    , m_userName(userName.toUtf8())
    , m_employeeCode(employeeCode.toUtf8())
    , m_list({ QStringLiteral("mfghost"), QStringLiteral("mfghost:") + employeeCode })
{
    setObjectName(QStringLiteral("frmMfgHost"));
    setWindowTitle(QStringLiteral("生产基础数据 - %1").arg(userName));
    QMenu* menu = menuBar()->addMenu(QStringLiteral("基础数据"));
    // exportName serves both as the action's object name and as the name passed to showExport;
    // caption is the menu text.
    static const struct {
        const char* exportName;
        const char* caption;
    } entries[] = {
        { "Show_Product", "产品登记" },
        { "Show_Material", "物料登记" },
        { "Show_BOM", "BOM登记" },
        { "Show_gongyiluicheng", "工艺流程" },
        { "Show_jhlxwh", "计划类型维护" },
        { "Show_jtsbwh", "机台设备维护" },
        { "Show_xqlxwh", "需求类型维护" },
        { "Show_yclxwh", "预测类型维护" },
    };
    for (const auto& entry : entries) {
        QAction* action = menu->addAction(QString::fromUtf8(entry.caption));
        action->setObjectName(QLatin1String(entry.exportName));
        // The lambda captures a pointer to a string literal in a static table, so the pointer
        // outlives every action.
        const char* name = entry.exportName;
        connect(action, &QAction::triggered, this, [this, name] { showExport(name); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("退出")), &QAction::triggered, this, &QWidget::close);
    auto* banner = new QLabel(QStringLiteral("请从“基础数据”菜单打开维护窗体。"));
    banner->setAlignment(Qt::AlignCenter);
    setCentralWidget(banner);
    resize(640, 400);
}

bool TfrmMfgHost::showExport(const char* name)
{
    // Whatever showForm returns is what showExport returns.
    return m_library.showForm<MfgFormExport>(this, name, [this](MfgFormExport show) {
        return show(qApp, &frmDataModule, m_userName.constData(), m_employeeCode.constData(), &m_list);
    });
}

bool askMfgLogin(QString* userName, QString* employeeCode)
{
    ClientDataSet& staff = *frmDataModule->ADOQryComm;
    // If the staff table cannot be read, the message is shown and login ends with false before any
    // dialog is built.
    if (!RunShowingFailure(nullptr, QStringLiteral("无法读取员工表！"), [&] {
            OpenSQLText(staff, QStringLiteral("select YGCODE, YGQC from JCGL_YGWH order by YGCODE"));
        }))
        return false;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmMfgLogin"));
    dialog.setWindowTitle(QStringLiteral("登录"));
    auto* people = new QComboBox;
    people->setObjectName(QStringLiteral("ComboStaff"));
    people->setAccessibleName(QStringLiteral("员工："));
    for (; !staff.Eof(); staff.Next())
        people->addItem(staff.Fields(1).AsString(), staff.Fields(0).AsString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(QStringLiteral("员工："), people);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // With no staff rows, the function returns false without ever showing the dialog.
    if (people->count() == 0 || dialog.exec() != QDialog::Accepted)
        return false;
    *userName = people->currentText();
    *employeeCode = people->currentData().toString();
    return true;
}

} // namespace qxd
