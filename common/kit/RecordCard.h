#pragma once
// The record life cycle shared by every card: a browse state over a browse set
// and an edit state (new or modify), one save path and one delete path. A card
// supplies its fields, statements, checks and log remark through
// RecordCardForm; the tool-bar buttons it has are handed over in RecordButtons.
//
//     m_card = new RecordCard(this, this, frmDataModule->ADOQryScan, buttons, texts);
//     m_card->open(QStringLiteral("select * from T_X"));   // browse state, first row shown
#include "common/commfunc/CommFunc.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QToolButton;
class QWidget;

namespace qxd {

// 1 while a new record is being entered, 0 while one is being modified;
// shared by every entry form.
extern int EntryMode;

enum class RecordOperation { Insert, Update, Delete };

// Thrown by a card's writeRecord when a step refuses with a message of the
// card's own: the kit shows it as it stands (text and caption) instead of the
// general failure text, and rolls back as for any failure.
class RecordRefusal : public DataError {
public:
    RecordRefusal(const QString& message, const QString& caption = QStringLiteral("提示"))
        : DataError(message)
        , m_caption(caption)
    {
    }
    QString caption() const { return m_caption; }

private:
    QString m_caption;
};
enum class RecordState { Browse, New, Modify };

// The operation-log event of an operation: "新增", "修改", "删除".
QString recordEventText(RecordOperation operation);

// What a card supplies. Statements run inside the kit's transaction: throw
// DataError (ExecSQLText does) to make the save or delete fail as a whole.
class RecordCardForm {
public:
    virtual ~RecordCardForm() = default;
    // Loads the current row of the browse set into the controls (the browse
    // set is never empty when this is called).
    virtual void showRecord() = 0;
    // Empties the controls and sets the defaults of a new entry.
    virtual void clearForm() = 0;
    // Entry controls writable (edit state) or read-only with pickers disabled.
    virtual void setEntryEnabled(bool editing) = 0;
    // Before a new entry is shown: allocate its number, fill defaults. A
    // DataError keeps the card in the browse state with the reason shown.
    virtual void prepareNew() { }
    // Refusals before a new entry, a modification or a delete (a limit, a
    // record that may not change): show the message, return false. They run
    // before any question.
    virtual bool mayStartNew() { return true; }
    virtual bool mayModify() { return true; }
    virtual bool mayRemove() { return true; }
    // The checks before saving; shows its own message, focuses the field and
    // returns false to stay in the edit state.
    virtual bool checkEntry() { return true; }
    // After a save was rolled back: undo what the statements did outside the
    // database (a file they created).
    virtual void saveFailed(RecordOperation) { }
    // The statement(s) of the shown record for this operation.
    virtual void writeRecord(RecordOperation operation) = 0;
    // The operation-log remark ("新增客户：" + name ...).
    virtual QString logRemark(RecordOperation operation) const = 0;
    // The key of the shown or entered record, found again after a save, and
    // the browse set's column that holds it.
    virtual QString recordKey() const = 0;
    virtual QString keyField() const = 0;
};

// The card's buttons; any may be null when a card does not have it.
struct RecordButtons {
    QToolButton* first = nullptr;
    QToolButton* prior = nullptr;
    QToolButton* next = nullptr;
    QToolButton* last = nullptr;
    QToolButton* add = nullptr;
    QToolButton* import = nullptr; // enabled in the edit state only
    QToolButton* modify = nullptr;
    QToolButton* remove = nullptr;
    QToolButton* save = nullptr;
    QToolButton* cancel = nullptr;
    QToolButton* print = nullptr;
    QToolButton* help = nullptr;
    QToolButton* close = nullptr;
    // Widgets usable only in the browse state (a list that picks the record).
    QList<QWidget*> browseOnly;

    // The tool buttons below `toolBar` found by their standard captions
    // ("首张" … "末张", "新增"/"增加", "导入", "修改", "删除", "保存", "取消",
    // "打印", "帮助", "关闭"), so a card need not list them.
    static RecordButtons byCaption(const QWidget* toolBar);
};

// The texts and settings of one card; the defaults are the entry template's.
struct RecordCardTexts {
    QString logSubsystem = QStringLiteral("客户管理");
    QString saveFailure = QStringLiteral("保存失败!");
    QString insertFailure; // when a new record's save fails; empty: saveFailure
    QString updateFailure; // when a modification's save fails; empty: saveFailure
    QString deleteFailure = QStringLiteral("   删除失败!  ");
    QString deleteQuestion = QStringLiteral("确实要删除整张单子吗？"); // empty: no question
    QString deleteQuestionCaption = QStringLiteral("提示");
    bool deleteQuestionYesNo = false; // Yes/No instead of OK/Cancel
    QString cancelNewQuestion = QStringLiteral("确实要取消当前单据的填写吗?"); // empty: no question
    QString cancelModifyQuestion = QStringLiteral("确实要取消修改吗?");
    QString closeQuestion = QStringLiteral("当前单据信息未保存，确定要关闭吗?");
    QString loadFailure = QStringLiteral("读取数据失败！");
    QString transactionMethod = QStringLiteral("Sting"); // "StingBaseZT" for the base database
    // False for cards whose changes are not logged.
    bool writeLog = true;
    // Who writes the log row; empty: the client's operation log (logSubsystem).
    LogWriter logWriter;
};

class RecordCard : public QObject {
    Q_OBJECT
public:
    RecordCard(QDialog* form, RecordCardForm* fields, ClientDataSet* browseSet, const RecordButtons& buttons,
        const RecordCardTexts& texts);

    RecordState state() const { return m_state; }
    bool isEditing() const { return m_state != RecordState::Browse; }
    ClientDataSet* browseSet() const { return m_browse; }
    const RecordCardTexts& texts() const { return m_texts; }
    bool hasRecord() const;

    // Opens the browse set on `sql` (kept for every later reload), shows the
    // first row (or the row with `key`) in the browse state. False after
    // telling the user when the server refuses.
    bool open(const QString& sql, const QString& key = {});
    // Reloads the browse set with the card's statement and shows the row with
    // `key` (the first row when it is gone).
    bool reload(const QString& key = {});
    // The statement the card last opened its browse set with.
    QString statement() const { return m_statement; }

    // The button actions; each can also be called directly.
    void first();
    void prior();
    void next();
    void last();
    bool startNew();
    bool startModify();
    // Checks, then one transaction: statement(s), log row, commit. On success
    // the saved record is the current row in the browse state; on failure the
    // card stays in the edit state with the typed values and the reason shown.
    bool save();
    // Asks, then one transaction: statement(s), log row, commit; shows the row
    // before the deleted one. On failure nothing changes and the reason is shown.
    bool remove();
    // Asks the state's question, then shows the record as it was.
    bool cancel();
    // The close question while editing; true when the form may close.
    bool mayClose();

    // Shows the current row of the browse set (or an empty form) in the browse
    // state; for lists that move the current row themselves.
    void showCurrent();
    // Enables the buttons of the current state.
    void updateButtons();

Q_SIGNALS:
    void stateChanged(qxd::RecordState state);
    // After a successful save or delete (the browse set has been reloaded).
    void saved(qxd::RecordOperation operation);

private:
    void setState(RecordState state);
    void move(void (ClientDataSet::*step)());
    void runLogged(RecordOperation operation);
    void locate(const QString& key);

    QDialog* m_form;
    RecordCardForm* m_fields;
    QPointer<ClientDataSet> m_browse;
    RecordButtons m_buttons;
    RecordCardTexts m_texts;
    RecordState m_state = RecordState::Browse;
    QString m_statement;
};

} // namespace qxd
