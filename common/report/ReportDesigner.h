#pragma once
#include "common/report/ReportTemplate.h"

#include <QDialog>
#include <QPrinter>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QTimer;

namespace qxd {

class ReportRunner;

// The template editor of "修改打印格式": the template text beside a live page
// preview filled with the form's data, a list of the names to insert, and
// "保存" into print/<name>.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // isNew: the text is a starter, not yet saved anywhere.
    ReportDesigner(
        const ReportRunner& runner, const QString& templateText, bool isNew, QWidget* parent = nullptr);

    bool isModified() const;
    bool save();
    void refreshPreview(); // now, without waiting for the typing pause

    // Band rows drawn by the live preview; totals still cover every row.
    static constexpr int previewRowLimit = 200;

public Q_SLOTS:
    void reject() override; // "关闭", Esc and the window's close button

private:
    void buildFieldList();
    void insertSelected();
    void showModified();

    const ReportRunner& m_runner;
    QPlainTextEdit* m_editor = nullptr;
    QListWidget* m_fields = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_typingPause = nullptr;
    QPrinter m_printer { QPrinter::ScreenResolution };
    FilledReport m_filled;
    int m_pageCount = 0;
    bool m_unsavedStarter = false; // a new template counts as changed until saved
};

} // namespace qxd
