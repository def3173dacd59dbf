#pragma once
// What the entry dialogs of stored documents (internal documents, contracts)
// share: the number with "自动编号", the file chooser, the person picker and
// the checks of "保存" in their order, with messages that name the kind of
// document ("文档", "合同").
#include <QString>

class QPushButton;
class QWidget;

namespace qxd {

class LabeledEdit;

struct DocumentEntryBoxes {
    LabeledEdit* number;
    LabeledEdit* name;
    LabeledEdit* path;
    LabeledEdit* person;
};

struct DocumentEntryTexts {
    QString noun; // "文档", "合同"
    QString personPrompt; // "请输入操作员!"
};

// Tells the user, empties `box` when asked, focuses it; always false.
bool refuseEntry(QWidget* dialog, const QString& message, LabeledEdit* box, bool clear = false);

// The checks before storing: number, name, path and person given; a new
// number (the number box enabled) not yet in T_FILE under any flag; the
// chosen file present, unless the stored file stays (`keepsStoredFile`).
bool checkDocumentEntry(
    QWidget* dialog, const DocumentEntryBoxes& boxes, const DocumentEntryTexts& texts, bool keepsStoredFile);

// "自动编号": `prefix` + the day's next number of counter `counterKey`, or an
// empty box when unticked. A failure is shown.
void autoNumberDocument(QWidget* dialog, LabeledEdit* box, bool on, const QString& prefix,
    const QString& counterKey, const DocumentEntryTexts& texts);

// A "......." button beside a box, named `accessibleName` for screen readers.
QPushButton* documentChooserButton(const char* name, const QString& accessibleName, QWidget* parent);
// The file chooser and the staff picker behind those buttons.
void chooseDocumentFile(QWidget* dialog, LabeledEdit* path, const QString& caption);
void chooseDocumentPerson(QWidget* dialog, LabeledEdit* person);

} // namespace qxd
