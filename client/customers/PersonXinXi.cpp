/*
 * Builds the contact dialog's fields in two form columns plus two memos, then fills them either
 * with defaults (newFor) or from a T_KH_OTHER row (loadRow), and writes them back in store(). The
 * two keys are the state these share: newFor and loadRow set m_customerKey and m_recordKey, and
 * store() passes both to storeKeyedRow and keeps what it returns as the record key. List boxes are
 * set through setBoxText, so a stored value that is not among the items is still shown where the
 * box allows editing.
 */
#include "client/customers/PersonXinXi.h"

#include "common/commfunc/CommFunc.h"
#include "common/core/SqlQuote.h"
#include "common/core/SqlRow.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataModule.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qxd {

namespace {

void setBoxText(QComboBox* box, const QString& text)
{
    // On a box that is not editable, setEditText has no line edit to write to, so an unknown value
    // leaves the selection as it was.
    const int at = box->findText(text);
    if (at >= 0)
        box->setCurrentIndex(at);
    else
        box->setEditText(text); // a stored value that is not among the items
}

} // namespace

QStringList TFrmPersonXinXi::ethnicGroups()
{
    // A function-local static, built once on the first call; later calls return the same list.
    static const QStringList groups = [] {
        const QStringList names = QStringLiteral(
            "汉族 蒙古族 回族 藏族 维吾尔族 苗族 彝族 壮族 布依族 朝鲜族 满族 侗族 瑶族 白族 土家族 哈尼族 "
            "哈萨克族 傣族 黎族 僳僳族 佤族 畲族 高山族 拉祜族 水族 东乡族 纳西族 景颇族 柯尔克孜族 土族 "
            "达斡尔族 仫佬族 羌族 布朗族 撒拉族 毛南族 仡佬族 锡伯族 阿昌族 普米族 塔吉克族 怒族 乌孜别克族 "
            "俄罗斯族 鄂温克族 德昂族 保安族 裕固族 京族 塔塔尔族 独龙族 鄂伦春族 赫哲族 门巴族 珞巴族 "
            "基诺族")
                                      .split(u' ');
        QStringList items;
        // Each name gets one trailing blank, so stored values and the default "汉族 " in newFor
        // match the items exactly.
        for (const QString& name : names)
            items << name + u' ';
        return items;
    }();
    return groups;
}

TFrmPersonXinXi::TFrmPersonXinXi(QWidget* parent)
    : CustomerDetailDialog(parent, QStringLiteral("FrmPersonXinXi"), QStringLiteral("人员信息"))
{
    auto* left = new QFormLayout;
    LabeledEditName = addEdit(left, "LabeledEditName", QStringLiteral("姓    名："));
    ComboBoxSex = addCombo(
        left, "ComboBoxSex", QStringLiteral("性    别："), { QStringLiteral("男"), QStringLiteral("女") });
    DateTimePickerBirth = new BlankableDateEdit(this);
    DateTimePickerBirth->setObjectName(QStringLiteral("DateTimePickerBirth"));
    DateTimePickerBirth->setAccessibleName(QStringLiteral("出生日期："));
    left->addRow(QStringLiteral("出生日期："), DateTimePickerBirth);
    ComboBoxMinZu = addCombo(left, "ComboBoxMinZu", QStringLiteral("民    族："), ethnicGroups());
    ComboBoxHunYin = addCombo(left, "ComboBoxHunYin", QStringLiteral("婚姻状况："),
        { QStringLiteral("未婚"), QStringLiteral("已婚"), QStringLiteral("离异"), QStringLiteral("丧偶") });
    ComboBoxMianMao = addCombo(left, "ComboBoxMianMao", QStringLiteral("政治面貌："),
        { QStringLiteral("清白"), QStringLiteral("党员") });
    ComboBoxWenHua = addCombo(left, "ComboBoxWenHua", QStringLiteral("文化程度："),
        { QStringLiteral("初中"), QStringLiteral("高中"), QStringLiteral("中专"), QStringLiteral("大专"),
            QStringLiteral("本科"), QStringLiteral("硕士"), QStringLiteral("博士") });
    LabeledEditShool = addEdit(left, "LabeledEditShool", QStringLiteral("毕业学校："));
    LabeledEditTel = addEdit(left, "LabeledEditTel", QStringLiteral("联系电话："));

    auto* right = new QFormLayout;
    LabeledEditShouJi = addEdit(right, "LabeledEditShouJi", QStringLiteral("手    机："));
    LabeledEditBuMen = addEdit(right, "LabeledEditBuMen", QStringLiteral("工作部门："));
    LabeledEditZhiCheng = addEdit(right, "LabeledEditZhiCheng", QStringLiteral("职    称："));
    LabeledEditZhiWu = addEdit(right, "LabeledEditZhiWu", QStringLiteral("职    务："));
    LabeledEditADDR = addEdit(right, "LabeledEditADDR", QStringLiteral("联系地址："));
    LabeledEditYouBian = addEdit(right, "LabeledEditYouBian", QStringLiteral("邮政编码："));
    LabeledEditQQ = addEdit(right, "LabeledEditQQ", QStringLiteral("QQ："));
    LabeledEditEMail = addEdit(right, "LabeledEditEMail", QStringLiteral("电子邮箱："));

    auto* memos = new QFormLayout;
    MemoAiHao = addMemo(memos, "MemoAiHao", QStringLiteral("特长爱好："));
    MemoBeiZhu = addMemo(memos, "MemoBeiZhu", QStringLiteral("备    注："));

    arrange(left, right, memos);
    setFixedSize(560, 440);
    // The dialog starts with defaults and no keys, even before a caller uses newFor or loadRow.
    newFor({});
}

void TFrmPersonXinXi::newFor(const QString& customerKey)
{
    m_customerKey = customerKey;
    // An empty record key marks the contact as new for store(); a key left over from an earlier
    // row would send the save to that row instead.
    m_recordKey.clear();
    for (LabeledEdit* edit : { LabeledEditName, LabeledEditShool, LabeledEditTel, LabeledEditShouJi,
             LabeledEditBuMen, LabeledEditZhiCheng, LabeledEditZhiWu, LabeledEditADDR, LabeledEditYouBian,
             LabeledEditQQ, LabeledEditEMail })
        edit->clear();
    MemoAiHao->clear();
    MemoBeiZhu->clear();
    // Defaults for a new contact; each must match an item text, or setBoxText falls back to edit
    // text.
    setBoxText(ComboBoxSex, QStringLiteral("男"));
    DateTimePickerBirth->setBlank();
    setBoxText(ComboBoxMinZu, QStringLiteral("汉族 "));
    setBoxText(ComboBoxHunYin, QStringLiteral("未婚"));
    setBoxText(ComboBoxMianMao, QStringLiteral("清白"));
    setBoxText(ComboBoxWenHua, QStringLiteral("大专"));
}

void TFrmPersonXinXi::loadRow(ClientDataSet& contacts)
{
    const auto text
        = [&contacts](const char* field) { return contacts.FieldByName(QLatin1String(field)).AsString(); };
    // Both keys come from the row, so a later store() writes to this contact and its own customer,
    // not to the one given to newFor.
    m_recordKey = text("N_ID");
    m_customerKey = text("N_KH_ID_FK");
    LabeledEditName->setText(text("N_KH_NAME"));
    setBoxText(ComboBoxSex, text("N_SEX"));
    // A null date gives an invalid QDateTime; the picker is then blanked rather than showing some
    // date.
    const QDateTime birthday = contacts.FieldByName(QStringLiteral("D_BIRTHDAY")).AsDateTime();
    if (birthday.isValid())
        DateTimePickerBirth->setDateValue(birthday.date());
    else
        DateTimePickerBirth->setBlank();
    setBoxText(ComboBoxMinZu, text("N_MINGZ"));
    setBoxText(ComboBoxHunYin, text("N_MARRY"));
    setBoxText(ComboBoxMianMao, text("N_POLI"));
    setBoxText(ComboBoxWenHua, text("N_CULTURE"));
    LabeledEditShool->setText(text("N_SCHOOL"));
    LabeledEditTel->setText(text("N_TEL"));
    LabeledEditShouJi->setText(text("N_MOBILE"));
    LabeledEditBuMen->setText(text("N_POSITION"));
    LabeledEditZhiCheng->setText(text("N_POSITION_POST"));
    LabeledEditADDR->setText(text("N_ADD"));
    MemoAiHao->setPlainText(text("N_LIKE"));
    LabeledEditEMail->setText(text("N_EMAIL"));
    MemoBeiZhu->setPlainText(text("N_REMARK"));
    LabeledEditQQ->setText(text("N_QQ"));
    LabeledEditZhiWu->setText(text("N_ZHIWU"));
    LabeledEditYouBian->setText(text("N_YB"));
}

void TFrmPersonXinXi::store()
{
    // One SavedBy is taken for the whole row, so name, code and date of the registration columns
    // belong together.
    const SavedBy by = SavedBy::now();
    // The columns the dialog writes, in one place for insert and update.
    SqlRow row;
    row.set(QStringLiteral("N_KH_NAME"), LabeledEditName->text())
        .set(QStringLiteral("N_SEX"), ComboBoxSex->currentText());
    // A blank picker stores NULL, not a date text, so loadRow later blanks it again.
    if (DateTimePickerBirth->isBlank())
        row.setNull(QStringLiteral("D_BIRTHDAY"));
    else
        row.set(QStringLiteral("D_BIRTHDAY"), DateTimePickerBirth->dateText());
    row.set(QStringLiteral("N_MINGZ"), ComboBoxMinZu->currentText())
        .set(QStringLiteral("N_MARRY"), ComboBoxHunYin->currentText())
        .set(QStringLiteral("N_POLI"), ComboBoxMianMao->currentText())
        .set(QStringLiteral("N_CULTURE"), ComboBoxWenHua->currentText())
        .set(QStringLiteral("N_SCHOOL"), LabeledEditShool->text())
        .set(QStringLiteral("N_TEL"), LabeledEditTel->text())
        .set(QStringLiteral("N_MOBILE"), LabeledEditShouJi->text())
        .set(QStringLiteral("N_POSITION"), LabeledEditBuMen->text())
        .set(QStringLiteral("N_POSITION_POST"), LabeledEditZhiCheng->text())
        .set(QStringLiteral("N_ADD"), LabeledEditADDR->text())
        .set(QStringLiteral("N_LIKE"), MemoAiHao->toPlainText())
        .set(QStringLiteral("N_EMAIL"), LabeledEditEMail->text())
        .set(QStringLiteral("N_REMARK"), MemoBeiZhu->toPlainText())
        .set(QStringLiteral("N_REG_NAME"), by.name)
        .set(QStringLiteral("N_REG_ID_FK"), by.code)
        .set(QStringLiteral("D_R_DATE"), by.date)
        .set(QStringLiteral("N_QQ"), LabeledEditQQ->text())
        .set(QStringLiteral("N_ZHIWU"), LabeledEditZhiWu->text())
        .set(QStringLiteral("N_YB"), LabeledEditYouBian->text());
    // The returned key replaces m_recordKey, so after a save recordKey() gives the N_ID to the
    // caller.
    m_recordKey = storeKeyedRow(QStringLiteral("T_KH_OTHER"), row, m_recordKey, m_customerKey);
}

} // namespace qxd
