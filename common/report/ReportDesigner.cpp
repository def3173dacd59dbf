/*
 * A dialog for editing an HTML report template beside a live preview. The left list offers
 * placeholders from the runner's data set columns, its variables and the built-in items; inserting
 * one writes "{{name}}" at the cursor. Each edit restarts a single-shot timer, and when it fires
 * refreshPreview fills the template with the runner's values, sets the page layout and repaints
 * the preview, whose paintRequested handler paints m_filled and stores the page count. Saving
 * writes a working copy; closing asks to save while the text is modified or a new template has not
 * yet been saved.
 */
#include "common/report/ReportDesigner.h"

#include "common/report/ReportFiles.h"
#include "common/report/ReportPages.h"
#include "common/report/ReportRunner.h"

#include "common/ui/Dialogs.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTextDocument>
#include <QTimer>

namespace qxd {

namespace {

// Quiet time after the last keystroke before the preview is rebuilt, so typing does not repaint on
// every key.
constexpr int typingPauseMs = 400;

// Placeholders stand out from the HTML around them.
class TemplateHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        // Formats are applied in the order tag, band, placeholder, and a later setFormat overrides
        // an earlier one, so a data-band attribute or a placeholder inside a tag keeps its own
        // colour; each call sees a single text block.
        static const QRegularExpression tag(QStringLiteral("</?[A-Za-z][^>]*>"));
        static const QRegularExpression placeholder(QStringLiteral("\\{\\{[^}]*\\}\\}"));
        static const QRegularExpression band(QStringLiteral("data-(band|page)\\s*=\\s*\"[^\"]*\""));
        QTextCharFormat tagFormat;
        tagFormat.setForeground(QColor(0x80, 0x80, 0x80));
        QTextCharFormat placeholderFormat;
        placeholderFormat.setForeground(QColor(0x00, 0x50, 0xb0));
        placeholderFormat.setFontWeight(QFont::Bold);
        QTextCharFormat bandFormat;
        bandFormat.setForeground(QColor(0xa0, 0x40, 0x00));
        bandFormat.setFontWeight(QFont::Bold);
        for (const auto& [expression, format] : { std::pair { &tag, &tagFormat },
                 std::pair { &band, &bandFormat }, std::pair { &placeholder, &placeholderFormat } })
            for (auto it = expression->globalMatch(text); it.hasNext();) {
                const auto match = it.next();
                setFormat(int(match.capturedStart()), int(match.capturedLength()), *format);
            }
    }
};

QListWidgetItem* sectionItem(const QString& title)
{
    auto* item = new QListWidgetItem(title);
    // With no selectable flag, a title cannot be selected, and it carries no Qt::UserRole data,
    // which insertSelected checks before inserting.
    item->setFlags(Qt::ItemIsEnabled); // a title: shown plainly, never selected
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setBackground(QColor(0xe8, 0xed, 0xf3));
    return item;
}

QListWidgetItem* insertItem(const QString& name, const QString& description = {})
{
    // For the name "Amount" the item shows "{{Amount}}" (plus two spaces and the description when
    // given), while Qt::UserRole keeps only "{{Amount}}", the text that gets inserted.
    const QString placeholder = QStringLiteral("{{%1}}").arg(name);
    auto* item = new QListWidgetItem(
        description.isEmpty() ? placeholder : placeholder + QStringLiteral("  ") + description);
    item->setData(Qt::UserRole, placeholder);
    item->setToolTip(QStringLiteral("双击插入 %1").arg(placeholder));
    return item;
}

} // namespace

ReportDesigner::ReportDesigner(
    const ReportRunner& runner, const QString& templateText, bool isNew, QWidget* parent)
    : QDialog(parent)
    , m_runner(runner)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    resize(1280, 800);

    m_fields = new QListWidget;
    m_fields->setObjectName(QStringLiteral("ListFields"));
    m_fields->setAccessibleName(QStringLiteral("可插入的名称"));
    auto* insertButton = new QPushButton(QStringLiteral("插入"));
    insertButton->setObjectName(QStringLiteral("BtnInsert"));
    auto* fieldsBox = new QGroupBox(QStringLiteral("字段与变量"));
    auto* fieldsLayout = new QVBoxLayout(fieldsBox);
    fieldsLayout->addWidget(m_fields);
    fieldsLayout->addWidget(insertButton);

    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("EditTemplate"));
    m_editor->setAccessibleName(QStringLiteral("打印格式"));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setPlainText(templateText);
    // The highlighter is parented to the editor's document and lives as long as it.
    new TemplateHighlighter(m_editor->document());
    auto* editorBox = new QGroupBox(QStringLiteral("打印格式（HTML）"));
    auto* editorLayout = new QVBoxLayout(editorBox);
    editorLayout->addWidget(m_editor);

    // The preview draws on m_printer, whose page layout refreshPreview sets before each repaint.
    m_preview = new QPrintPreviewWidget(&m_printer);
    m_preview->setObjectName(QStringLiteral("PreviewReport"));
    m_preview->setAccessibleName(QStringLiteral("预览"));
    m_preview->fitToWidth();
    auto* previewBox = new QGroupBox(QStringLiteral("预览"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(m_preview);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(fieldsBox);
    splitter->addWidget(editorBox);
    splitter->addWidget(previewBox);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 3);
    // Starting widths; the stretch factors share later growth between the editor and the preview,
    // and the field list gets none.
    splitter->setSizes({ 220, 530, 530 });

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    m_status->setWordWrap(true);
    auto* saveButton = new QPushButton(QStringLiteral("保存"));
    saveButton->setObjectName(QStringLiteral("BtnSave"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭"));
    closeButton->setObjectName(QStringLiteral("BtnClose"));
    // With autoDefault off, no push button becomes the default, so Enter does not press "保存" or
    // "关闭".
    closeButton->setAutoDefault(false);
    saveButton->setAutoDefault(false);
    insertButton->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    m_typingPause = new QTimer(this);
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(typingPauseMs);

    buildFieldList();
    connect(m_typingPause, &QTimer::timeout, this, &ReportDesigner::refreshPreview);
    // Every text change restarts the timer; qOverload picks the no-argument start() among its
    // overloads.
    connect(m_editor, &QPlainTextEdit::textChanged, m_typingPause, qOverload<>(&QTimer::start));
    connect(m_editor->document(), &QTextDocument::modificationChanged, this, &ReportDesigner::showModified);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
        [this](QPrinter* printer) { m_pageCount = paintReport(m_filled, *printer); });
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &ReportDesigner::insertSelected);
    connect(insertButton, &QPushButton::clicked, this, &ReportDesigner::insertSelected);
    connect(saveButton, &QPushButton::clicked, this, &ReportDesigner::save);
    connect(closeButton, &QPushButton::clicked, this, &ReportDesigner::reject);

    // A new template counts as unsaved even before any edit, so the title gets its " *" and
    // closing asks to save.
    m_unsavedStarter = isNew;
    showModified();
    // Builds the first preview at once instead of waiting for the timer.
    refreshPreview();
}

void ReportDesigner::buildFieldList()
{
    if (ClientDataSet* dataSet = m_runner.dataSet()) {
        m_fields->addItem(sectionItem(QStringLiteral("数据字段")));
        for (const Column& column : dataSet->columns())
            m_fields->addItem(insertItem(column.name));
    }
    const QStringList variables = m_runner.variableNames();
    if (!variables.isEmpty()) {
        m_fields->addItem(sectionItem(QStringLiteral("报表变量")));
        for (const QString& name : variables)
            m_fields->addItem(insertItem(name));
    }
    m_fields->addItem(sectionItem(QStringLiteral("内置项目")));
    for (const auto& [name, description] : builtInPlaceholders())
        m_fields->addItem(insertItem(name, description));
}

void ReportDesigner::insertSelected()
{
    const QListWidgetItem* item = m_fields->currentItem();
    if (!item || item->data(Qt::UserRole).toString().isEmpty())
        return;
    m_editor->insertPlainText(item->data(Qt::UserRole).toString());
    m_editor->setFocus();
}

void ReportDesigner::refreshPreview()
{
    // Stopped so that a pending timeout does not rebuild the preview again right after a direct
    // call.
    m_typingPause->stop();
    // Only the first previewRowLimit rows of data go into the preview.
    m_filled = fillReportTemplate(m_editor->toPlainText(), m_runner.values(), previewRowLimit);
    m_printer.setPageLayout(reportPageLayout(m_filled));
    m_preview->updatePreview();

    QStringList notes;
    notes << QStringLiteral("共 %1 页").arg(m_pageCount);
    // The row-limit note appears only when the data set holds more rows than the preview shows.
    if (m_runner.dataSet() && m_runner.dataSet()->RecordCount() > previewRowLimit)
        notes << QStringLiteral("预览只显示前 %1 行数据").arg(previewRowLimit);
    QString status = notes.join(QStringLiteral("，"));
    // The status label shows rich text here, so the warnings are HTML-escaped before going inside
    // the span.
    if (!m_filled.warnings.isEmpty())
        status += QStringLiteral("<br><span style=\"color:#b00000\">%1</span>")
                      .arg(m_filled.warnings.join(QStringLiteral("；")).toHtmlEscaped());
    m_status->setText(status);
}

bool ReportDesigner::save()
{
    QString error;
    // On failure both modified markers stay as they were, so closing still asks to save.
    if (!saveWorkingCopy(m_runner.templateName(), m_editor->toPlainText(), error)) {
        Dialogs::message(this, error, QStringLiteral("提示"), QMessageBox::Ok, Dialogs::Icon::Warning);
        return false;
    }
    m_unsavedStarter = false;
    m_editor->document()->setModified(false);
    showModified();
    return true;
}

void ReportDesigner::reject()
{
    if (isModified()) {
        const auto answer = Dialogs::message(this, QStringLiteral("打印格式已修改，是否保存？"),
            QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            Dialogs::Icon::Question, QMessageBox::Yes);
        // Yes closes only when save() succeeds; No closes without saving; Cancel, or any other
        // answer, keeps the dialog open.
        if (answer == QMessageBox::Yes ? !save() : answer != QMessageBox::No)
            return;
    }
    QDialog::reject();
}

bool ReportDesigner::isModified() const
{
    // A new template stays modified until its first successful save, even when the document's own
    // flag is clear.
    return m_unsavedStarter || m_editor->document()->isModified();
}

void ReportDesigner::showModified()
{
    // For a modified template named "Invoice" the title reads "修改打印格式 - Invoice *".
    setWindowTitle(QStringLiteral("修改打印格式 - %1%2")
                       .arg(m_runner.templateName(), isModified() ? QStringLiteral(" *") : QString()));
}

} // namespace qxd
