/*
 * Builds and drives the internal-document entry dialog, either for a new document or, after
 * setDocument, for changing a stored one. setDocument has to come before save, because it sets the
 * modifying flag and the stored path that checkEntry and writeDocument compare with the path box.
 * save runs the shared checks, then runs writeDocument inside RunShowingFailure, and accepts only
 * when the row was stored; every failure leaves the dialog open. NBWD is both the number prefix
 * and the N_FLAG value that marks these rows in T_FILE.
 */
#include "client/documents/customer_nbwd.h"

#include "client/documents/DocumentEntry.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/kit/DocumentActions.h"
#include "common/kit/Picker.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/DialogFrame.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd {

namespace {
// Both the prefix of automatic numbers (NBWD followed by the counter's next number) and the row's
// N_FLAG.
const QString kFlag = QStringLiteral("NBWD");
const DocumentEntryTexts kTexts { QStringLiteral("文档"), QStringLiteral("请输入操作员!") };

} // namespace

Tfrmcustomer_nbwd::Tfrmcustomer_nbwd(QWidget* parent)
    : QDialog(parent, kFixedDialogFrame)
{
    setObjectName(QStringLiteral("frmcustomer_nbwd"));
    setWindowTitle(QStringLiteral("添加内部文档"));

    GroupBox1 = new QGroupBox(QStringLiteral("内部文档信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("文档编号："), GroupBox1);
    CheckBox1 = new QCheckBox(QStringLiteral("自动编号"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("文档名称："), GroupBox1);
    LabeledEdit3 = new LabeledEdit(QStringLiteral("LabeledEdit3"), QStringLiteral("文档路径："), GroupBox1);
    Button3 = documentChooserButton("Button3", QStringLiteral("选择文档"), GroupBox1);
    LabeledEdit4 = new LabeledEdit(QStringLiteral("LabeledEdit4"), QStringLiteral("操 作 员："), GroupBox1);
    Button4 = documentChooserButton("Button4", QStringLiteral("选择操作员"), GroupBox1);
    DBDateTimeEditEh1 = new BlankableDateEdit(GroupBox1);
    DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    DBDateTimeEditEh1->setAccessibleName(QStringLiteral("日期"));
    // A new document defaults to today; setDocument may replace the date or blank it.
    DBDateTimeEditEh1->setDateValue(QDate::currentDate());
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("备注"));
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    // Puts a box and its companion control on one line, with the box taking all the spare width.
    const auto row = [](QWidget* edit, QWidget* beside) {
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        line->addWidget(beside);
        return line;
    };
    auto* fields = new QFormLayout(GroupBox1);
    fields->addRow(LabeledEdit1->EditLabel(), row(LabeledEdit1, CheckBox1));
    fields->addRow(LabeledEdit2->EditLabel(), LabeledEdit2);
    fields->addRow(LabeledEdit3->EditLabel(), row(LabeledEdit3, Button3));
    fields->addRow(LabeledEdit4->EditLabel(), row(LabeledEdit4, Button4));
    fields->addRow(QStringLiteral("日    期："), DBDateTimeEditEh1);
    fields->addRow(QStringLiteral("备    注："), Memo1);
    auto* buttons = rightAlignedButtons({ Button1, Button2 });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    setFixedSize(460, 340);

    connect(CheckBox1, &QCheckBox::toggled, this, &Tfrmcustomer_nbwd::autoNumber);
    connect(Button3, &QPushButton::clicked, this, &Tfrmcustomer_nbwd::chooseFile);
    connect(Button4, &QPushButton::clicked, this, &Tfrmcustomer_nbwd::chooseOperator);
    connect(Button1, &QPushButton::clicked, this, &Tfrmcustomer_nbwd::save);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

void Tfrmcustomer_nbwd::setDocument(const Document& document)
{
    // Switches save to the modifying paths; with the number box disabled, checkDocumentEntry skips
    // the duplicate-number test.
    m_modifying = true;
    m_storedPath = document.path;
    LabeledEdit1->setText(document.number);
    LabeledEdit1->setEnabled(false);
    CheckBox1->setEnabled(false);
    LabeledEdit2->setText(document.name);
    LabeledEdit3->setText(document.path);
    LabeledEdit4->setText(document.operatorName);
    // Only the leading yyyy-MM-dd part is parsed, so a trailing time is ignored; text that doesn't
    // parse blanks the date box instead of keeping today.
    const QDate date = QDate::fromString(document.date.left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        DBDateTimeEditEh1->setDateValue(date);
    else
        DBDateTimeEditEh1->setBlank();
    Memo1->setPlainText(document.remark);
}

QString Tfrmcustomer_nbwd::number() const
{
    return LabeledEdit1->text().trimmed();
}

void Tfrmcustomer_nbwd::autoNumber(bool on)
{
    autoNumberDocument(this, LabeledEdit1, on, kFlag, QStringLiteral("T_FILE"), kTexts);
}

void Tfrmcustomer_nbwd::chooseFile()
{
    chooseDocumentFile(this, LabeledEdit3, QStringLiteral("选择文档"));
}

void Tfrmcustomer_nbwd::chooseOperator()
{
    chooseDocumentPerson(this, LabeledEdit4);
}

bool Tfrmcustomer_nbwd::checkEntry()
{
    // The stored file stays only while modifying and only while the path box still holds the row's
    // N_PATH; in that case the check for a local file is skipped.
    return checkDocumentEntry(this, { LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4 }, kTexts,
        m_modifying && LabeledEdit3->text() == m_storedPath);
}

bool Tfrmcustomer_nbwd::writeDocument()
{
    // cells feeds the plain UPDATE used when the file stays; row goes to storeDocument together
    // with the file.
    SqlRow cells;
    QCborMap row;
    const auto put = [&](const QString& column, const QString& value) {
        cells.set(column, value);
        row.insert(column, value);
    };
    // N_ID goes only into row, not cells, so the UPDATE never rewrites the key it selects by.
    row.insert(QStringLiteral("N_ID"), number());
    put(QStringLiteral("N_NAME"), LabeledEdit2->text());
    // A blank date is stored as NULL in both forms, not as empty text.
    if (DBDateTimeEditEh1->isBlank()) {
        cells.setNull(QStringLiteral("D_DATE"));
        row.insert(QStringLiteral("D_DATE"), QCborValue(nullptr));
    } else {
        put(QStringLiteral("D_DATE"), DBDateTimeEditEh1->dateText());
    }
    put(QStringLiteral("N_YWYG_ID"), LabeledEdit4->text());
    put(QStringLiteral("N_REG_ID_FK"), LoginUserName);
    put(QStringLiteral("D_REG_DATE"), ServerDateText(QStringLiteral("Date")));
    put(QStringLiteral("N_REAMRK"), Memo1->toPlainText());
    put(QStringLiteral("N_FLAG"), kFlag);

    // A new document, or a modified one with another file chosen, goes through storeDocument with
    // the file; the Save kind picks insert or update.
    if (!m_modifying)
        return storeDocument(this, LabeledEdit3->text(), DocumentTransfer::Save::Insert, row);
    if (LabeledEdit3->text() != m_storedPath)
        return storeDocument(this, LabeledEdit3->text(), DocumentTransfer::Save::Update, row);
    // The stored file stays: only the row changes.
    const QString where = QStringLiteral("N_ID = ") + sqlQuote(number());
    // Checks that the row still exists, because an UPDATE that matches no row would change nothing
    // and the dialog would still close as if saved.
    OpenSQLText(*frmDataModule->ADOQryComm2, QStringLiteral("select N_ID from T_FILE where ") + where);
    if (frmDataModule->ADOQryComm2->IsEmpty())
        throw DataError(QStringLiteral("文档“%1”已不存在，可能已被其他用户删除").arg(number()));
    ExecSQLText(*frmDataModule->ADOQryComm, cells.updateOf(QStringLiteral("T_FILE"), where));
    return true;
}

bool Tfrmcustomer_nbwd::save()
{
    if (!checkEntry())
        return false;
    bool stored = false;
    // stored must also be true, because writeDocument can return false from storeDocument without
    // throwing, and the dialog then stays open.
    if (!RunShowingFailure(this, QStringLiteral("保存失败!"), [&] { stored = writeDocument(); }) || !stored)
        return false;
    accept();
    return true;
}

} // namespace qxd
