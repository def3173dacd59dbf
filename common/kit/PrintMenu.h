#pragma once
// The print button of a form: "打印" previews, its menu PopupMenu1 offers
// "打印预览", "修改打印格式" (the template editor) and "恢复默认格式" (the
// delivered layout back in print/), all on one named template.
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace qxd {

class ReportRunner;

class PrintMenu : public QObject {
    Q_OBJECT
public:
    // `prepare` hands the report its data set and variables; false stops the
    // print (it has told the user why).
    using Prepare = std::function<bool(ReportRunner& report)>;

    PrintMenu(QToolButton* button, QWidget* form);
    void setTemplate(const QString& templateName, Prepare prepare);
    QString templateName() const { return m_templateName; }

    void preview();
    void design();
    void restoreDefault();

    QMenu* PopupMenu1;
    QAction* NPreviewPrint;
    QAction* NModPrint;
    QAction* NRestorePrint;

private:
    QWidget* m_form;
    QString m_templateName;
    Prepare m_prepare;
};

} // namespace qxd
