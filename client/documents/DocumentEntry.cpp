/*
 * Checks, numbers and fills the boxes of the stored-document entry dialogs. checkDocumentEntry
 * runs the save checks in a fixed order and stops at the first failure. Each failure goes through
 * refuseEntry, which shows the message, focuses the box and returns false, so callers can return
 * its result directly. autoNumberDocument fills or clears the number box, and the chooser button
 * with the two choose functions fills the path and person boxes.
 */
#include "client/documents/DocumentEntry.h"

#include "client/settings/select_person.h"

#include "common/commfunc/CommFunc.h"
#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/kit/Picker.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QFileInfo>
#include <QPushButton>

namespace qxd {

bool refuseEntry(QWidget* dialog, const QString& message, LabeledEdit* box, bool clear)
{
    Dialogs::information(dialog, message);
    if (clear)
        box->clear();
    box->setFocus();
    return false;
}

bool checkDocumentEntry(
    QWidget* dialog, const DocumentEntryBoxes& boxes, const DocumentEntryTexts& texts, bool keepsStoredFile)
{
    const QString number = boxes.number->text().trimmed();
    if (number.isEmpty())
        return refuseEntry(dialog, QStringLiteral("请输入%1编号!").arg(texts.noun), boxes.number);
    if (boxes.name->text().trimmed().isEmpty())
        return refuseEntry(dialog, QStringLiteral("请输入%1名称!").arg(texts.noun), boxes.name);
    if (boxes.path->text().trimmed().isEmpty())
        return refuseEntry(dialog, QStringLiteral("请选择%1路径!").arg(texts.noun), boxes.path);
    if (boxes.person->text().trimmed().isEmpty())
        return refuseEntry(dialog, texts.personPrompt, boxes.person);
    // Only a number that can still be edited is checked for duplicates; a document being modified
    // has its number box disabled, so its own row in T_FILE is not reported as taken.
    if (boxes.number->isEnabled()) {
        // Internal documents and contracts share T_FILE and its numbers.
        bool taken = false;
        // A failed lookup has already been shown, so the check stops without a second message.
        if (!RunShowingFailure(dialog, QStringLiteral("读取数据失败！"), [&] {
                OpenSQLText(*frmDataModule->ADOQryComm2,
                    QStringLiteral("select * from T_FILE where N_ID = ") + sqlQuote(number));
                taken = !frmDataModule->ADOQryComm2->IsEmpty();
            }))
            return false;
        if (taken)
            return refuseEntry(
                dialog, QStringLiteral("%1编号已存在, 请重新输入!").arg(texts.noun), boxes.number, true);
    }
    // The stored path of a document being changed names the server's copy, not a file here.
    if (!keepsStoredFile && !QFileInfo(boxes.path->text()).isFile())
        return refuseEntry(
            dialog, QStringLiteral("%1路径不存在, 请重新输入!").arg(texts.noun), boxes.path, true);
    return true;
}

void autoNumberDocument(QWidget* dialog, LabeledEdit* box, bool on, const QString& prefix,
    const QString& counterKey, const DocumentEntryTexts& texts)
{
    // Unticking empties the box, so an earlier generated number is not kept.
    if (!on) {
        box->clear();
        return;
    }
    // If generating throws, setText is never reached and the box keeps its earlier text.
    RunShowingFailure(dialog, QStringLiteral("生成%1编号失败！").arg(texts.noun),
        [&] { box->setText(prefix + NextBillNo(counterKey, 0)); });
}

QPushButton* documentChooserButton(const char* name, const QString& accessibleName, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("......."), parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(accessibleName);
    // Not auto-default, so the button does not become the dialog's default button and take Enter
    // when it has focus.
    button->setAutoDefault(false);
    button->setFixedWidth(56);
    return button;
}

void chooseDocumentFile(QWidget* dialog, LabeledEdit* path, const QString& caption)
{
    const QString file = Dialogs::openFileName(dialog, caption);
    // An empty result leaves the path box unchanged.
    if (!file.isEmpty())
        path->setText(file);
}

void chooseDocumentPerson(QWidget* dialog, LabeledEdit* person)
{
    if (const auto chosen = pick<TfrmSelect_Person>(dialog))
        person->setText(chosen->name);
}

} // namespace qxd
