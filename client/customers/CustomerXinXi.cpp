/*
 * The customer register window, one class for both kinds: the corporate register adds the
 * enterprise panel behind "客户详细信息", while the individual register (the _GeRen subclass) differs by
 * its kind condition and window. A RecordCard holds a browse set of N_ID keys from T_KH_INFO and
 * runs the tool bar; this class supplies its steps: showRecord reads the full row and the detail
 * pages, setEntryEnabled switches between browsing and entry, prepareNew numbers a new customer,
 * checkEntry validates, writeRecord builds the insert, update or delete, and afterSave jumps to a
 * saved customer the browse set left out. The quick search and the floating drop-down list both
 * build their selects through searchQuery, capped at kSearchLimit rows with a probe for more.
 * openCustomerRegister opens the register that matches a customer's stored kind.
 */
#include "client/customers/CustomerXinXi.h"

#include "client/customers/CustomerDuplicates.h"
#include "client/customers/CustomerLiuShiYY.h"
#include "client/customers/CustomerPages.h"
#include "client/customers/CustomerSearch.h"
#include "client/customers/DictionaryLists.h"
#include "client/customers/SelectCustomer.h"
#include "client/settings/select_person.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/ClientDataSet.h"
#include "common/data/DataErrors.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/kit/FormHelp.h"
#include "common/kit/OpenForm.h"
#include "common/kit/Picker.h"
#include "common/kit/PrintMenu.h"
#include "common/pattern/FormToolBar.h"
#include "common/report/ReportRunner.h"
#include "common/ui/BlankableDateEdit.h"
#include "common/ui/Dialogs.h"
#include "common/ui/LabeledEdit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxd {

// Pointers to the open registers, set by the constructors and cleared by the destructors only
// while they still point at the object being destroyed.
TFrmCustomerXinXi* FrmCustomerXinXi = nullptr;
TFrmCustomerXinXi_GeRen* FrmCustomerXinXi_GeRen = nullptr;

namespace {

// The state value that makes checkEntry ask for a lost reason when a modification changes the
// state to it.
const QString kLost = QStringLiteral("流失");
const QString kLoadFailure = QStringLiteral("读取数据失败！");
// Fixed choices for the enterprise scale box; the other list boxes are filled from the dictionary
// instead.
const QStringList kScales = { QStringLiteral("少于50人"), QStringLiteral("50-150人"),
    QStringLiteral("150-300人"), QStringLiteral("300-500人"), QStringLiteral("500人以上") };

QComboBox* listBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true); // the lists only suggest; any text is stored
    // NoInsert keeps typed text out of the item list, so the list holds only the suggestions it
    // was filled with.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setAccessibleName(caption);
    return box;
}

QPlainTextEdit* memo(const char* name, const QString& caption, int lines, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(caption);
    // Tab moves to the next field instead of being typed into the memo.
    edit->setTabChangesFocus(true);
    // Room for `lines` text lines plus 12 pixels of frame and margin; e.g. a line spacing of 16
    // with two lines gives a height of 44.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 12);
    return edit;
}

BlankableDateEdit* dateBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new BlankableDateEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    return box;
}

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* captionOf(LabeledEdit* edit)
{
    // A LabeledEdit brings its own caption label; aligning it right lines it up with the captions
    // that caption() makes.
    edit->EditLabel()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit->EditLabel();
}

// Three label/field pairs a row: columns 0/1, 2/3 and 4/5.
QGridLayout* cardGrid(QWidget* panel)
{
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Only the field columns share extra width, equally; caption columns keep their natural width.
    for (int c : { 1, 3, 5 })
        grid->setColumnStretch(c, 1);
    // Columns 2 and 4 hold the second and third captions; the minimum keeps each label/field pair
    // apart from the one to its left.
    for (int c : { 2, 4 })
        grid->setColumnMinimumWidth(c, 80);
    return grid;
}

void placeText(QComboBox* box, const QString& text)
{
    // The null check lets callers pass boxes that are built only for corporate registers.
    if (box)
        box->setCurrentText(text); // also a text that is not in the list
}

void selectFirst(QComboBox* box)
{
    if (!box)
        return;
    // An empty box gets an empty edit text, so text typed for the previous customer does not
    // remain.
    if (box->count() > 0)
        box->setCurrentIndex(0);
    else
        box->setEditText(QString());
}

QString dateOf(const BlankableDateEdit* box)
{
    return box ? box->dateText() : QString();
}

} // namespace

QString customerKindText(CustomerKind kind)
{
    // This text is both written to N_KY_TYPE and used to filter by kind, so the two registers'
    // conditions and openCustomerRegister depend on it matching the stored values.
    return kind == CustomerKind::Corporate ? QStringLiteral("集团客户") : QStringLiteral("个人客户");
}

// The two-argument constructor always opens the corporate register.
TFrmCustomerXinXi::TFrmCustomerXinXi(QWidget* parent, const QString& customerKey)
    : TFrmCustomerXinXi(parent, CustomerKind::Corporate, customerKey)
{
}

TFrmCustomerXinXi::TFrmCustomerXinXi(QWidget* parent, CustomerKind kind, const QString& customerKey)
    : QDialog(
        parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
    , m_kind(kind)
    , m_searchTimer(new QTimer(this))
    , m_dropDownTimer(new QTimer(this))
{
    const bool corporate = kind == CustomerKind::Corporate;
    setObjectName(corporate ? QStringLiteral("FrmCustomerXinXi") : QStringLiteral("FrmCustomerXinXi_GeRen"));
    setWindowTitle(corporate ? QStringLiteral("集团客户信息") : QStringLiteral("个人客户信息"));
    ADOQryCustomer = new ClientDataSet(QStringLiteral("ADOQryCustomer"), this);
    frmDataModule->attach(ADOQryCustomer, ProviderName);

    buildToolBar();
    buildSearchPanel();
    buildCard();
    if (corporate)
        buildEnterprisePanel();
    PageControl1 = new CustomerPages(this);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(220);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
    // Panel3 is built only for corporate registers.
    if (Panel3)
        layout->addWidget(Panel3);
    auto* pages = new QVBoxLayout;
    pages->setContentsMargins(6, 4, 6, 4);
    pages->addWidget(PageControl1);
    // Stretch 1 gives all spare height to the detail pages.
    layout->addLayout(pages, 1);
    layout->addWidget(StatusBar1);
    // Runs after buildSearchPanel because the drop-down's filter field copies the search field's
    // tool tip.
    buildDropDown(); // floats above the card, outside the layout
    setMinimumSize(960, 640);
    resize(1000, 720);

    // Hands the tool bar buttons to RecordCard, which runs them; ToolBtnIn and ToolButtonQry are
    // not among them and are handled by this class.
    RecordButtons buttons;
    buttons.first = ToolBtnFirst;
    buttons.prior = ToolBtnPrior;
    buttons.next = ToolBtnNext;
    buttons.last = ToolBtnLast;
    buttons.add = ToolBtnNew;
    buttons.modify = ToolBtnMod;
    buttons.remove = ToolBtnDel;
    buttons.save = ToolBtnSave;
    buttons.cancel = ToolBtnCancel;
    buttons.print = ToolBtnPrint;
    buttons.help = ToolButton1;
    buttons.close = ToolBtnClose;
    buttons.browseOnly = { Panel1, PageControl1 };
    RecordCardTexts texts;
    texts.saveFailure = QStringLiteral("保存失败！");
    texts.deleteFailure = QStringLiteral("删除失败！");
    texts.deleteQuestion = QStringLiteral("确实要删除吗？");
    texts.deleteQuestionYesNo = true;
    texts.cancelNewQuestion.clear(); // "取消" returns to the shown customer without asking
    texts.cancelModifyQuestion.clear();
    texts.loadFailure = kLoadFailure;
    m_card = new RecordCard(this, this, frmDataModule->ADOQryScan, buttons, texts);
    // afterSave depends on m_savedKey, which writeRecord sets during an insert or update.
    connect(m_card, &RecordCard::saved, this, &TFrmCustomerXinXi::afterSave);
    installHelpKey(this);

    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kTypingPauseMs);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { searchNow(LabeledEditQry->text()); });
    // Each keystroke restarts the single-shot timer, so searchNow runs once, kTypingPauseMs after
    // the last change, instead of on every character.
    connect(LabeledEditQry, &QLineEdit::textChanged, m_searchTimer, qOverload<>(&QTimer::start));
    m_dropDownTimer->setSingleShot(true);
    m_dropDownTimer->setInterval(kTypingPauseMs);
    connect(m_dropDownTimer, &QTimer::timeout, this, [this] { filterDropDownNow(LabeledEdit2->text()); });
    // The same pause applies to the drop-down's filter field, whose timer calls filterDropDownNow.
    connect(LabeledEdit2, &QLineEdit::textChanged, m_dropDownTimer, qOverload<>(&QTimer::start));

    // The list boxes are filled before the card opens, so the first customer shown already has its
    // suggestions.
    loadDictionaryLists();
    // Opens the browse set of all customers of this kind in key order, standing on `customerKey`.
    m_card->open(QStringLiteral("select N_ID from T_KH_INFO where %1 order by N_ID").arg(kindCondition()),
        customerKey);
    PageControl1->setCurrentIndex(0);
    // Only the corporate register sets this pointer; the individual register's constructor sets
    // its own after this body returns.
    if (corporate)
        FrmCustomerXinXi = this;
}

TFrmCustomerXinXi::~TFrmCustomerXinXi()
{
    // A register destroyed after a newer one took the pointer leaves the newer one's pointer in
    // place.
    if (FrmCustomerXinXi == this)
        FrmCustomerXinXi = nullptr;
}

void TFrmCustomerXinXi::openOn(QWidget* parent, const QString& customerKey)
{
    openForm<TFrmCustomerXinXi>(parent, customerKey);
}

// ---- building ----

void TFrmCustomerXinXi::buildToolBar()
{
    ToolBar1 = new FormToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    const auto add = [this](const char* name, const QString& text, int icon = -1) {
        return ToolBar1->addButton(QLatin1String(name), text, icon);
    };
    ToolButtonQry = add("ToolButtonQry", QStringLiteral("查询"), QStyle::SP_FileDialogDetailedView);
    ToolBar1->addSeparator();
    ToolBtnFirst = add("ToolBtnFirst", QStringLiteral("首张"), QStyle::SP_MediaSkipBackward);
    ToolBtnPrior = add("ToolBtnPrior", QStringLiteral("上张"), QStyle::SP_MediaSeekBackward);
    ToolBtnNext = add("ToolBtnNext", QStringLiteral("下张"), QStyle::SP_MediaSeekForward);
    ToolBtnLast = add("ToolBtnLast", QStringLiteral("末张"), QStyle::SP_MediaSkipForward);
    ToolBar1->addSeparator();
    ToolBtnNew = add("ToolBtnNew", QStringLiteral("新增"));
    ToolBtnIn = add("ToolBtnIn", QStringLiteral("导入"), QStyle::SP_DialogOpenButton);
    // The import button is created but kept hidden.
    ToolBar1->setButtonVisible(ToolBtnIn, false);
    ToolBtnMod = add("ToolBtnMod", QStringLiteral("修改"));
    ToolBtnDel = add("ToolBtnDel", QStringLiteral("删除"));
    ToolBar1->addSeparator();
    ToolBtnSave = add("ToolBtnSave", QStringLiteral("保存"));
    ToolBtnCancel = add("ToolBtnCancel", QStringLiteral("取消"));
    ToolBar1->addSeparator();
    ToolBtnPrint = add("ToolBtnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    ToolButton1 = add("ToolButton1", QStringLiteral("帮助"));
    ToolBtnClose = add("ToolBtnClose", QStringLiteral("关闭"));

    PrintCard = new PrintMenu(ToolBtnPrint, this);
    // The callback declines when no customer row is loaded, e.g. after clearForm has closed
    // ADOQryCustomer; otherwise the report gets the row, the key as KHBH and the short name as
    // KHJC.
    PrintCard->setTemplate(QStringLiteral("CustomerXinXi.fr3"), [this](ReportRunner& report) {
        if (!ADOQryCustomer->Active() || ADOQryCustomer->IsEmpty())
            return false;
        report.setDataSet(ADOQryCustomer);
        report.setVariable(QStringLiteral("KHBH"), m_customerKey);
        report.setVariable(QStringLiteral("KHJC"), LabeledEditJIANC->text());
        return true;
    });
    connect(ToolButtonQry, &QToolButton::clicked, this, &TFrmCustomerXinXi::findCustomer);
}

void TFrmCustomerXinXi::buildSearchPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    LabeledEditQry = new LabeledEdit(QStringLiteral("LabeledEditQry"), QStringLiteral("查询条件："), Panel1);
    const QString hint = QStringLiteral("按照客户编号、简称、联系人、来源、阶段、状态、级别 查询");
    // The tool tip also mentions pinyin, which the search condition covers through the names'
    // pinyin key.
    LabeledEditQry->setToolTip(hint + QStringLiteral("（简称也可用拼音首字母或全拼）"));
    LabeledEditQry->setPlaceholderText(QStringLiteral("编号、简称、联系人、拼音……"));
    LabeledEditQry->setClearButtonEnabled(true);
    LabeledEditQry->setMinimumWidth(300);
    BitBtnQry = new QPushButton(QStringLiteral("↓"), Panel1);
    BitBtnQry->setObjectName(QStringLiteral("BitBtnQry"));
    BitBtnQry->setAccessibleName(QStringLiteral("客户列表"));
    BitBtnQry->setToolTip(QStringLiteral("客户列表"));
    BitBtnQry->setFixedWidth(30);
    BitBtnQry->setAutoDefault(false);
    LabelQryMore = new QLabel(Panel1);
    LabelQryMore->setObjectName(QStringLiteral("LabelQryMore"));
    LabelQryMore->setStyleSheet(QStringLiteral("color: #8a5a00;"));

    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(10, 4, 10, 4);
    row->addWidget(LabeledEditQry->EditLabel());
    row->addWidget(LabeledEditQry);
    row->addWidget(BitBtnQry);
    row->addSpacing(10);
    row->addWidget(LabelQryMore, 1);
    connect(BitBtnQry, &QPushButton::clicked, this, &TFrmCustomerXinXi::showDropDown);
}

void TFrmCustomerXinXi::buildCard()
{
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    const auto edit = [this](const char* name, const QString& text) {
        return new LabeledEdit(QLatin1String(name), text, Panel2);
    };
    LabeledEditBH = edit("LabeledEditBH", QStringLiteral("客户编码："));
    LabeledEditJIANC = edit("LabeledEditJIANC", QStringLiteral("客户简称："));
    LabeledEditQUANC = edit("LabeledEditQUANC", QStringLiteral("客户全称："));
    LabeledEditPerson = edit("LabeledEditPerson", QStringLiteral("联 系 人："));
    LabeledEditTel = edit("LabeledEditTel", QStringLiteral("电    话："));
    LabeledEditChuanZ = edit("LabeledEditChuanZ", QStringLiteral("传    真："));
    LabeledEdit1 = edit("LabeledEdit1", QStringLiteral("业 务 员："));
    LabeledEdit1->setInfoColor();
    BitBtn2 = new QPushButton(QStringLiteral("..."), Panel2);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAccessibleName(QStringLiteral("选择业务员"));
    BitBtn2->setToolTip(QStringLiteral("选择业务员"));
    BitBtn2->setFixedWidth(30);
    BitBtn2->setAutoDefault(false);
    LabeledEditADDR = edit("LabeledEditADDR", QStringLiteral("地    址："));
    LabeledEditYouBian = edit("LabeledEditYouBian", QStringLiteral("邮    编："));
    DateTimePickerDengJi = dateBox("DateTimePickerDengJi", QStringLiteral("登记日期"), Panel2);
    LabeledEditWWW = edit("LabeledEditWWW", QStringLiteral("网    址："));
    LabeledEditEMail = edit("LabeledEditEMail", QStringLiteral("E_Mail："));
    ComboBoxLaiYuan = listBox("ComboBoxLaiYuan", QStringLiteral("客户来源"), Panel2);
    ComboBox1 = listBox("ComboBox1", QStringLiteral("客户阶段"), Panel2);
    ComboBoxState = listBox("ComboBoxState", QStringLiteral("客户状态"), Panel2);
    ComboBoxLevel = listBox("ComboBoxLevel", QStringLiteral("客户级别"), Panel2);
    MemoBeiZhu = memo("MemoBeiZhu", QStringLiteral("备注"), 2, Panel2);

    auto* grid = cardGrid(Panel2);
    const auto pair = [grid](int row, int column, QWidget* label, QWidget* field, int span = 1) {
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1, 1, span);
    };
    const auto labeled = [&](int row, int column, LabeledEdit* field, int span = 1) {
        pair(row, column, captionOf(field), field, span);
    };
    labeled(0, 0, LabeledEditBH);
    labeled(0, 2, LabeledEditJIANC);
    // Row 0 holds code, short name and registration date; the full name and the address rows span
    // columns 1 to 3.
    pair(0, 4, caption(QStringLiteral("登记日期："), DateTimePickerDengJi, Panel2), DateTimePickerDengJi);
    labeled(1, 0, LabeledEditQUANC, 3);
    labeled(1, 4, LabeledEditPerson);
    labeled(2, 0, LabeledEditTel);
    labeled(2, 2, LabeledEditChuanZ);
    auto* salesperson = new QHBoxLayout;
    salesperson->setSpacing(2);
    salesperson->addWidget(LabeledEdit1, 1);
    salesperson->addWidget(BitBtn2);
    // The salesperson caption goes in column 4, while column 5 holds a nested row with the field
    // and its picker button.
    grid->addWidget(captionOf(LabeledEdit1), 2, 4);
    grid->addLayout(salesperson, 2, 5);
    labeled(3, 0, LabeledEditADDR, 3);
    labeled(3, 4, LabeledEditYouBian);
    labeled(4, 0, LabeledEditWWW);
    labeled(4, 2, LabeledEditEMail);
    pair(4, 4, caption(QStringLiteral("客户来源："), ComboBoxLaiYuan, Panel2), ComboBoxLaiYuan);
    pair(5, 0, caption(QStringLiteral("客户阶段："), ComboBox1, Panel2), ComboBox1);
    pair(5, 2, caption(QStringLiteral("客户状态："), ComboBoxState, Panel2), ComboBoxState);
    pair(5, 4, caption(QStringLiteral("客户级别："), ComboBoxLevel, Panel2), ComboBoxLevel);
    auto* remarkLabel = caption(QStringLiteral("备    注："), MemoBeiZhu, Panel2);
    remarkLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(remarkLabel, 6, 0);
    // Only the corporate card has the details toggle; its remark spans columns 1 to 3 to leave
    // column 5 for the button, while the individual card's remark spans 1 to 5.
    if (m_kind == CustomerKind::Corporate) {
        grid->addWidget(MemoBeiZhu, 6, 1, 1, 3);
        Button1 = new QPushButton(QStringLiteral("客户详细信息"), Panel2);
        Button1->setObjectName(QStringLiteral("Button1"));
        Button1->setAutoDefault(false);
        Button1->setCheckable(true);
        grid->addWidget(Button1, 6, 5, Qt::AlignRight | Qt::AlignBottom);
        // Panel3 is not built yet when this connection is made; it exists by the time the button
        // can be toggled, since buildEnterprisePanel runs right after buildCard.
        connect(Button1, &QPushButton::toggled, this, [this](bool on) { Panel3->setVisible(on); });
    } else {
        grid->addWidget(MemoBeiZhu, 6, 1, 1, 5);
    }
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmCustomerXinXi::chooseSalesperson);
}

void TFrmCustomerXinXi::buildEnterprisePanel()
{
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    const auto edit = [this](const char* name, const QString& text) {
        return new LabeledEdit(QLatin1String(name), text, Panel3);
    };
    ComboBoxGuiMo = listBox("ComboBoxGuiMo", QStringLiteral("企业规模"), Panel3);
    ComboBoxGuiMo->addItems(kScales);
    ComboBoxQYXingZhi = listBox("ComboBoxQYXingZhi", QStringLiteral("企业性质"), Panel3);
    ComboBoxHYXingZhi = listBox("ComboBoxHYXingZhi", QStringLiteral("行业性质"), Panel3);
    LabeledEditShuiHao = edit("LabeledEditShuiHao", QStringLiteral("税    号："));
    DateTimePickerZhuCe = dateBox("DateTimePickerZhuCe", QStringLiteral("注册日期"), Panel3);
    LabeledEditZhuCeMoney = edit("LabeledEditZhuCeMoney", QStringLiteral("注册资金："));
    LabeledEditZiChan = edit("LabeledEditZiChan", QStringLiteral("总 资 产："));
    LabeledEditBank = edit("LabeledEditBank", QStringLiteral("开户银行："));
    LabeledEditBankNO = edit("LabeledEditBankNO", QStringLiteral("银行账号："));
    MemoJYHuanWei = memo("MemoJYHuanWei", QStringLiteral("经营范围"), 2, Panel3);
    MemoJYChanPin = memo("MemoJYChanPin", QStringLiteral("经营产品"), 2, Panel3);

    auto* grid = cardGrid(Panel3);
    const auto pair = [grid](int row, int column, QWidget* label, QWidget* field, int span = 1) {
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1, 1, span);
    };
    pair(0, 0, caption(QStringLiteral("企业规模："), ComboBoxGuiMo, Panel3), ComboBoxGuiMo);
    pair(0, 2, caption(QStringLiteral("企业性质："), ComboBoxQYXingZhi, Panel3), ComboBoxQYXingZhi);
    pair(0, 4, caption(QStringLiteral("行业性质："), ComboBoxHYXingZhi, Panel3), ComboBoxHYXingZhi);
    pair(1, 0, captionOf(LabeledEditShuiHao), LabeledEditShuiHao);
    pair(1, 2, caption(QStringLiteral("注册日期："), DateTimePickerZhuCe, Panel3), DateTimePickerZhuCe);
    pair(1, 4, captionOf(LabeledEditZhuCeMoney), LabeledEditZhuCeMoney);
    pair(2, 0, captionOf(LabeledEditZiChan), LabeledEditZiChan);
    pair(2, 2, captionOf(LabeledEditBank), LabeledEditBank);
    pair(2, 4, captionOf(LabeledEditBankNO), LabeledEditBankNO);
    // The two memos take rows 3 and 4, each spanning columns 1 to 5, with a top-aligned caption.
    for (auto [row, box, text] : { std::tuple { 3, MemoJYHuanWei, QStringLiteral("经营范围：") },
             std::tuple { 4, MemoJYChanPin, QStringLiteral("经营产品：") } }) {
        auto* label = caption(text, box, Panel3);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        pair(row, 0, label, box, 5);
    }
    Panel3->hide(); // "客户详细信息" shows it
}

void TFrmCustomerXinXi::buildDropDown()
{
    CDSKH = new ClientDataSet(QStringLiteral("CDSKH"), this);
    // The drop-down has its own data set, separate from the card's browse set, so filtering the
    // list never moves the card.
    frmDataModule->attach(CDSKH, ProviderName);

    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::Box);
    // The panel floats over the card, so it paints its own background to hide the widgets beneath
    // it.
    Panel4->setAutoFillBackground(true);
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("查询条件："), Panel4);
    LabeledEdit2->setToolTip(LabeledEditQry->toolTip());
    LabeledEdit2->setClearButtonEnabled(true);
    DBGridEh2 = new DataGrid(Panel4);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setAccessibleName(QStringLiteral("客户列表"));
    DBGridEh2->setDataSet(CDSKH);
    DBGridEh2->addColumn(QStringLiteral("N_KH_ID"), QStringLiteral("客户编号"), 100);
    DBGridEh2->addColumn(QStringLiteral("N_KH_S_NAME"), QStringLiteral("客户简称"), 140);
    DBGridEh2->addColumn(QStringLiteral("N_TEL"), QStringLiteral("电话"), 110);
    DBGridEh2->addColumn(QStringLiteral("N_ADD"), QStringLiteral("地址"), 200);
    LabelKHMore = new QLabel(Panel4);
    LabelKHMore->setObjectName(QStringLiteral("LabelKHMore"));
    LabelKHMore->setStyleSheet(QStringLiteral("color: #8a5a00;"));
    Button2 = new QPushButton(QStringLiteral("确定"), Panel4);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button3 = new QPushButton(QStringLiteral("取消"), Panel4);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);

    auto* filter = new QHBoxLayout;
    filter->addWidget(LabeledEdit2->EditLabel());
    filter->addWidget(LabeledEdit2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelKHMore, 1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(Panel4);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(filter);
    layout->addWidget(DBGridEh2, 1);
    layout->addLayout(buttons);
    // Panel4 is outside any layout and keeps this size; showDropDown and resizeEvent only move it.
    Panel4->resize(600, 320);
    Panel4->hide();

    connect(Button2, &QPushButton::clicked, this, &TFrmCustomerXinXi::chooseFromDropDown);
    // A double-click on a row and the 确定 button both choose the current row.
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, &TFrmCustomerXinXi::chooseFromDropDown);
    connect(Button3, &QPushButton::clicked, this, &TFrmCustomerXinXi::hideDropDown);
}

// The dictionary's suggestions for the list boxes of this register.
void TFrmCustomerXinXi::loadDictionaryLists()
{
    // Each box is paired with its dictionary category; the enterprise boxes are added only for
    // corporate registers, whose panel creates them.
    QList<QPair<QString, QComboBox*>> boxes
        = { { QStringLiteral("30"), ComboBoxLaiYuan }, { QStringLiteral("17"), ComboBoxState },
              { QStringLiteral("18"), ComboBox1 }, { QStringLiteral("16"), ComboBoxLevel } };
    if (m_kind == CustomerKind::Corporate)
        boxes += { { QStringLiteral("19"), ComboBoxHYXingZhi }, { QStringLiteral("20"), ComboBoxQYXingZhi } };
    // One failure handler covers all boxes: a failed read stops filling the remaining boxes and
    // shows one message.
    RunShowingFailure(this, kLoadFailure, [&] {
        for (const auto& [category, box] : boxes)
            fillDictionaryBox(box, category);
    });
}

// ---- the record card ----

QString TFrmCustomerXinXi::kindCondition() const
{
    // For a corporate register this gives N_KY_TYPE equal to the quoted text "集团客户".
    const QString kind = QStringLiteral("N_KY_TYPE = %1").arg(sqlQuote(customerKindText(m_kind)));
    // Individual registers also leave out customers with no N_KH_ID.
    return m_kind == CustomerKind::Corporate ? kind : QStringLiteral("N_KH_ID is not null and ") + kind;
}

QString TFrmCustomerXinXi::browseQuery() const
{
    // The card's current statement, which is either the full browse set or a search that searchNow
    // put in its place.
    return m_card->statement();
}

void TFrmCustomerXinXi::showRecord()
{
    // The key comes from the browse set's current row; the full row is read separately below.
    m_customerKey = m_card->browseSet()->FieldByName(QStringLiteral("N_ID")).AsString();
    const bool read = RunShowingFailure(this, kLoadFailure, [this] {
        OpenSQLText(*ADOQryCustomer,
            QStringLiteral("select * from T_KH_INFO where N_ID = %1").arg(sqlQuote(m_customerKey)));
        if (ADOQryCustomer->IsEmpty())
            return; // removed by another workstation meanwhile
        showCustomerRow();
        PageControl1->loadFor(m_customerKey, LabeledEditJIANC->text());
    });
    // On a failed read or a vanished row the form is cleared, but the key is put back so
    // m_customerKey still names the browsed customer, e.g. for restoreBrowseSet.
    if (!read || ADOQryCustomer->IsEmpty()) {
        const QString key = m_customerKey;
        clearForm();
        m_customerKey = key;
    }
    // The 查询 button works only while browsing.
    ToolButtonQry->setEnabled(!m_card->isEditing());
}

void TFrmCustomerXinXi::showCustomerRow()
{
    ClientDataSet& row = *ADOQryCustomer;
    const auto text
        = [&row](const char* column) { return row.FieldByName(QLatin1String(column)).AsString(); };
    // An invalid date, e.g. a null column, leaves the box blank rather than showing a default
    // date.
    const auto date = [&row](BlankableDateEdit* box, const char* column) {
        if (!box)
            return;
        const QDateTime value = row.FieldByName(QLatin1String(column)).AsDateTime();
        if (value.isValid())
            box->setDateValue(value.date());
        else
            box->setBlank();
    };
    // Generic, so one lambda serves every text widget; the null check covers widgets that
    // individual registers never build.
    const auto put = [](auto* widget, const QString& value) {
        if (widget)
            widget->setText(value);
    };
    const auto putMemo = [](QPlainTextEdit* widget, const QString& value) {
        if (widget)
            widget->setPlainText(value);
    };
    date(DateTimePickerDengJi, "D_R_DATE");
    put(LabeledEditBH, text("N_KH_ID"));
    placeText(ComboBoxLaiYuan, text("N_KH_LY"));
    placeText(ComboBoxState, text("N_STATE"));
    placeText(ComboBoxLevel, text("N_KH_JB"));
    placeText(ComboBox1, text("N_KY_PHASE"));
    put(LabeledEditJIANC, text("N_KH_S_NAME"));
    put(LabeledEditQUANC, text("N_KH_NAME"));
    put(LabeledEditADDR, text("N_ADD"));
    put(LabeledEditChuanZ, text("N_CZHEN"));
    put(LabeledEditEMail, text("N_E_MAIL"));
    put(LabeledEditTel, text("N_TEL"));
    put(LabeledEditPerson, text("N_LIANXIREN"));
    put(LabeledEditYouBian, text("N_YB"));
    put(LabeledEditWWW, text("N_WEBSITE"));
    putMemo(MemoBeiZhu, text("N_REMARK"));
    put(LabeledEdit1, text("N_YWYG_ID"));
    if (m_kind == CustomerKind::Corporate) {
        putMemo(MemoJYHuanWei, text("N_JINYFW"));
        putMemo(MemoJYChanPin, text("N_JINYCP"));
        put(LabeledEditBank, text("N_KAIHH"));
        put(LabeledEditBankNO, text("N_ZHANGHAO"));
        put(LabeledEditShuiHao, text("N_SHUIHAO"));
        date(DateTimePickerZhuCe, "D_REG_DATE");
        put(LabeledEditZhuCeMoney, text("N_REG_ZJ"));
        placeText(ComboBoxGuiMo, text("N_GUEIM"));
        placeText(ComboBoxHYXingZhi, text("N_HYZZ"));
        put(LabeledEditZiChan, text("N_ZHONGZC"));
        placeText(ComboBoxQYXingZhi, text("N_XINGZ"));
    }
    // Keeps the stored state so checkEntry asks for a lost reason only when a modification changes
    // the state to 流失, not when an already lost customer is saved again.
    m_loadedState = ComboBoxState->currentText();
    const QDateTime registered = row.FieldByName(QStringLiteral("D_R_DATE")).AsDateTime();
    // The status line shows who registered the customer and the registration date as yyyy-MM-dd,
    // or no date when it is null.
    setStatus(text("N_REG_NAME"),
        registered.isValid() ? registered.toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void TFrmCustomerXinXi::setStatus(const QString& user, const QString& date)
{
    StatusPanel0->setText(QStringLiteral("制单人:") + user);
    StatusPanel1->setText(QStringLiteral("制单日期:") + date);
}

void TFrmCustomerXinXi::clearForm()
{
    m_customerKey.clear();
    m_loadedState.clear();
    m_lostConfirmed = false;
    m_lostReason.clear();
    // Each control is cleared by its type; list boxes go to their first suggestion and date boxes
    // to today rather than blank.
    for (QWidget* control : entryControls()) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->clear();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            text->clear();
        else if (auto* box = qobject_cast<QComboBox*>(control))
            selectFirst(box);
        else if (auto* date = qobject_cast<BlankableDateEdit*>(control))
            date->setDateValue(QDate::currentDate());
    }
    // Closing the row also makes the print callback decline.
    ADOQryCustomer->Close();
    // false gives empty lists and a blank total owed, unlike the 0 that prepareNew asks for.
    PageControl1->clearLists(false);
    setStatus({}, {});
    // Disabled until showRecord or setEntryEnabled enables it again.
    ToolButtonQry->setEnabled(false);
}

QList<QWidget*> TFrmCustomerXinXi::entryControls() const
{
    // This list drives both clearForm and setEntryEnabled, so a new field must be added here to be
    // cleared and locked with the others.
    QList<QWidget*> controls = { LabeledEditBH, LabeledEditJIANC, LabeledEditQUANC, LabeledEditPerson,
        LabeledEditTel, LabeledEditChuanZ, LabeledEdit1, LabeledEditADDR, LabeledEditYouBian,
        DateTimePickerDengJi, LabeledEditWWW, LabeledEditEMail, ComboBoxLaiYuan, ComboBox1, ComboBoxState,
        ComboBoxLevel, MemoBeiZhu };
    if (m_kind == CustomerKind::Corporate)
        controls += { ComboBoxGuiMo, ComboBoxQYXingZhi, ComboBoxHYXingZhi, LabeledEditShuiHao,
            DateTimePickerZhuCe, LabeledEditZhuCeMoney, LabeledEditZiChan, LabeledEditBank, LabeledEditBankNO,
            MemoJYHuanWei, MemoJYChanPin };
    return controls;
}

void TFrmCustomerXinXi::setEntryEnabled(bool editing)
{
    for (QWidget* control : entryControls()) {
        // LabeledEdit derives from QLineEdit, so the first cast catches it and the field becomes
        // read-only rather than disabled.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setReadOnly(!editing);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            text->setReadOnly(!editing);
        else
            control->setEnabled(editing); // list boxes and date boxes
    }
    // Set after the loop, which would otherwise make the salesperson field writable during entry.
    LabeledEdit1->setReadOnly(true); // the salesperson comes from the staff picker
    BitBtn2->setEnabled(editing);
    // Searching needs browsing and a shown record.
    ToolButtonQry->setEnabled(!editing && m_card->hasRecord());
    if (!editing) {
        // Leaving entry drops any confirmed lost reason, so a cancelled modification cannot carry
        // it into a later save.
        m_lostConfirmed = false;
        return;
    }
    // Pending searches are stopped and the drop-down is hidden when entry starts, so no filter
    // reopens the list or moves the card under the entry.
    m_searchTimer->stop();
    m_dropDownTimer->stop();
    hideDropDown();
    // The local date stands in if the server date cannot be read.
    QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        today = ServerDateText(QStringLiteral("Date"));
    } catch (const DataError&) {
        // The status line then shows this computer's date; nothing depends on it.
    }
    setStatus(LoginUserName, today);
}

void TFrmCustomerXinXi::prepareNew()
{
    // The new key is "KH" followed by the next number for T_KH_INFO, and it is shown as the
    // customer code.
    m_customerKey = QStringLiteral("KH") + NextBillNo(QStringLiteral("T_KH_INFO"), 1);
    LabeledEditBH->setText(m_customerKey);
    // true: the detail lists are empty and the total owed shows 0 for the customer being entered.
    PageControl1->clearLists(true);
}

bool TFrmCustomerXinXi::checkEntry()
{
    if (!checkRequired())
        return false;
    // Cleared before each check, so a failed or declined question leaves nothing confirmed.
    m_lostConfirmed = false;
    m_lostReason.clear();
    // New customers get only the duplicate check; the lost-reason question applies to
    // modifications only.
    if (m_card->state() == RecordState::New)
        return confirmNotDuplicate();
    // E.g. a customer loaded as "正常" and saved as "流失" is asked; one loaded as "流失" and saved
    // unchanged is not.
    if (ComboBoxState->currentText() == kLost && m_loadedState != kLost)
        return askLostReason();
    return true;
}

bool TFrmCustomerXinXi::checkRequired()
{
    const struct {
        QLineEdit* edit;
        const char* message;
    } required[] = {
        { LabeledEditBH, "请输入客户编码!" },
        { LabeledEditJIANC, "请输入客户简称!" },
        { LabeledEditQUANC, "请输入客户全称!" },
        { LabeledEdit1, "请选择业务员!" },
    };
    for (const auto& field : required) {
        // Text of blanks only counts as missing; the first missing field in this order gets the
        // message and the focus, and the save stops there.
        if (field.edit->text().trimmed().isEmpty()) {
            Dialogs::information(this, QString::fromUtf8(field.message));
            field.edit->setFocus();
            return false;
        }
    }
    return true;
}

// The state changed to "流失": the reason is asked before anything is stored;
// without it the save does not happen and the entry stays on screen.
bool TFrmCustomerXinXi::askLostReason()
{
    // An empty result means the user gave no reason, and the save stops with the entry still on
    // screen.
    const auto reason = pick<TfrmCustomerLiuShiYY>(this, LabeledEditQUANC->text());
    if (!reason)
        return false;
    m_lostConfirmed = true;
    m_lostReason = *reason;
    return true;
}

bool TFrmCustomerXinXi::confirmNotDuplicate()
{
    const CustomerIdentity identity { LabeledEditQUANC->text(), LabeledEditJIANC->text(),
        LabeledEditTel->text(), LabeledEditChuanZ->text() };
    RowSet matches;
    // A failed duplicate query shows the failure and blocks the save.
    if (!RunShowingFailure(this, kLoadFailure,
            [&] { matches = findDuplicateCustomers(*frmDataModule->ADOQryComm, identity); }))
        return false;
    return confirmDespiteDuplicates(this, matches);
}

// Every column this register writes, with the value the card holds.
QList<QPair<QString, QString>> TFrmCustomerXinXi::columnValues() const
{
    // The register's user name and code are written on each insert and update, so a modification
    // also replaces the stored registering user.
    QList<QPair<QString, QString>> values = {
        { QStringLiteral("D_R_DATE"), dateOf(DateTimePickerDengJi) },
        { QStringLiteral("N_KH_ID"), LabeledEditBH->text() },
        { QStringLiteral("N_KY_TYPE"), customerKindText(m_kind) },
        { QStringLiteral("N_KH_LY"), ComboBoxLaiYuan->currentText() },
        { QStringLiteral("N_STATE"), ComboBoxState->currentText() },
        { QStringLiteral("N_KH_JB"), ComboBoxLevel->currentText() },
        { QStringLiteral("N_KY_PHASE"), ComboBox1->currentText() },
        { QStringLiteral("N_KH_S_NAME"), LabeledEditJIANC->text() },
        { QStringLiteral("N_KH_NAME"), LabeledEditQUANC->text() },
        { QStringLiteral("N_ADD"), LabeledEditADDR->text() },
        { QStringLiteral("N_CZHEN"), LabeledEditChuanZ->text() },
        { QStringLiteral("N_E_MAIL"), LabeledEditEMail->text() },
        { QStringLiteral("N_TEL"), LabeledEditTel->text() },
        { QStringLiteral("N_YWYG_ID"), LabeledEdit1->text() },
        { QStringLiteral("N_LIANXIREN"), LabeledEditPerson->text() },
        { QStringLiteral("N_YB"), LabeledEditYouBian->text() },
        { QStringLiteral("N_WEBSITE"), LabeledEditWWW->text() },
        { QStringLiteral("N_REMARK"), MemoBeiZhu->toPlainText() },
        { QStringLiteral("N_REG_NAME"), LoginUserName },
        { QStringLiteral("N_REG_ID_FK"), LoginUserCode },
    };
    if (m_kind == CustomerKind::Corporate)
        values += {
            { QStringLiteral("N_JINYFW"), MemoJYHuanWei->toPlainText() },
            { QStringLiteral("N_JINYCP"), MemoJYChanPin->toPlainText() },
            { QStringLiteral("N_KAIHH"), LabeledEditBank->text() },
            { QStringLiteral("N_ZHANGHAO"), LabeledEditBankNO->text() },
            { QStringLiteral("N_SHUIHAO"), LabeledEditShuiHao->text() },
            { QStringLiteral("D_REG_DATE"), dateOf(DateTimePickerZhuCe) },
            { QStringLiteral("N_REG_ZJ"), LabeledEditZhuCeMoney->text() },
            { QStringLiteral("N_GUEIM"), ComboBoxGuiMo->currentText() },
            { QStringLiteral("N_HYZZ"), ComboBoxHYXingZhi->currentText() },
            { QStringLiteral("N_ZHONGZC"), LabeledEditZiChan->text() },
            { QStringLiteral("N_XINGZ"), ComboBoxQYXingZhi->currentText() },
        };
    return values;
}

void TFrmCustomerXinXi::writeRecord(RecordOperation operation)
{
    // The key is quoted once and used by all three statements.
    const QString key = sqlQuote(m_customerKey);
    if (operation == RecordOperation::Delete) {
        ExecSQLText(
            *frmDataModule->ADOQryComm, QStringLiteral("delete from T_KH_INFO where N_ID = %1").arg(key));
        return;
    }
    auto values = columnValues();
    // The lost date, taken from the server, and the reason are written only when a modification
    // confirmed the change to 流失 in askLostReason.
    if (operation == RecordOperation::Update && m_lostConfirmed)
        values += { { QStringLiteral("D_LS_DATE"), ServerDateText(QStringLiteral("Date")) },
            { QStringLiteral("N_LSYY"), m_lostReason } };
    QStringList columns, literals, assignments;
    for (const auto& [column, value] : values) {
        columns << column;
        // Every value is passed through sqlQuote as a literal, dates and amounts included.
        literals << sqlQuote(value);
        assignments << column + QStringLiteral(" = ") + sqlQuote(value);
    }
    // The insert puts N_ID first, then the columns in columnValues order; the update sets the same
    // columns on the row with that key.
    const QString sql = operation == RecordOperation::Insert
        ? QStringLiteral("insert into T_KH_INFO(N_ID, %1) values(%2, %3)")
              .arg(columns.join(QStringLiteral(", ")), key, literals.join(QStringLiteral(", ")))
        : QStringLiteral("update T_KH_INFO set %1 where N_ID = %2")
              .arg(assignments.join(QStringLiteral(", ")), key);
    ExecSQLText(*frmDataModule->ADOQryComm, sql);
    // Set only for inserts and updates, so afterSave never looks for a deleted customer.
    m_savedKey = m_customerKey;
}

QString TFrmCustomerXinXi::logRemark(RecordOperation operation) const
{
    switch (operation) {
    case RecordOperation::Insert:
        // The remark names the customer by its short name as shown on the card.
        return QStringLiteral("新增客户：") + LabeledEditJIANC->text();
    case RecordOperation::Update:
        return QStringLiteral("修改客户：") + LabeledEditJIANC->text();
    case RecordOperation::Delete:
        break;
    }
    // Delete breaks out of the switch so every value of the enum returns a remark.
    return QStringLiteral("删除客户：") + LabeledEditJIANC->text();
}

// A saved customer that a search has filtered out of the browse set is shown all the same.
void TFrmCustomerXinXi::afterSave(RecordOperation operation)
{
    m_lostConfirmed = false;
    // std::exchange clears m_savedKey in the same step, so a later save cannot reuse it.
    const QString saved = std::exchange(m_savedKey, QString());
    // When the card ends on another customer after a save, e.g. a new customer outside the current
    // search results, the register goes to the saved one.
    if (operation != RecordOperation::Delete && !saved.isEmpty() && saved != m_customerKey)
        goToCustomer(saved);
}

// ---- finding customers ----

void TFrmCustomerXinXi::showCurrentCustomer()
{
    m_card->showCurrent();
}

bool TFrmCustomerXinXi::goToCustomer(const QString& customerKey)
{
    // No jump during entry, and an empty key is refused.
    if (m_card->isEditing() || customerKey.isEmpty())
        return false;
    ClientDataSet* browse = m_card->browseSet();
    // The current browse set is tried first, case-insensitively, without reading anything.
    if (browse->Active()
        && browse->Locate(QStringLiteral("N_ID"), customerKey, ClientDataSet::CaseInsensitive)) {
        m_card->showCurrent();
        return true;
    }
    // Not in the browse set: of another kind, or left out by the quick search.
    bool ofThisKind = false;
    // A read failure, or a customer of the other kind or one that no longer exists, returns false
    // with the browse set unchanged.
    if (!RunShowingFailure(this, kLoadFailure,
            [&] {
                OpenSQLText(*frmDataModule->ADOQryComm2,
                    QStringLiteral("select N_ID from T_KH_INFO where N_ID = %1 and %2")
                        .arg(sqlQuote(customerKey), kindCondition()));
                ofThisKind = !frmDataModule->ADOQryComm2->IsEmpty();
            })
        || !ofThisKind)
        return false;
    {
        // The signals are blocked so clearing the text does not start the search timer and undo
        // the jump.
        const QSignalBlocker quiet(LabeledEditQry);
        LabeledEditQry->clear();
    }
    m_searchHasMore = false;
    LabelQryMore->clear();
    // The full browse set of this kind is reopened standing on the customer, and the "more
    // matches" hint is cleared since no search is active.
    m_card->open(QStringLiteral("select N_ID from T_KH_INFO where %1 order by N_ID").arg(kindCondition()),
        customerKey);
    // True only when the card really ended on the customer, compared case-insensitively.
    return m_customerKey.compare(customerKey, Qt::CaseInsensitive) == 0;
}

void TFrmCustomerXinXi::restoreBrowseSet()
{
    // Reads the browse set again and stands on the shown customer.
    m_card->reload(m_customerKey);
}

// At most kSearchLimit keys of customers of this kind that match `typed`, in key order.
QString TFrmCustomerXinXi::searchQuery(const QString& typed, const QString& columns) const
{
    QString where = kindCondition();
    if (!typed.trimmed().isEmpty()) // blanks alone are no condition
        where += QStringLiteral(" and (%1)").arg(searchCondition(typed));
    // E.g. "select top <kSearchLimit> N_ID from T_KH_INFO where N_KY_TYPE = ... and (<search>)
    // order by N_ID".
    return QStringLiteral("select top %1 %2 from T_KH_INFO where %3 order by N_ID")
        .arg(QString::number(kSearchLimit), columns, where);
}

QString TFrmCustomerXinXi::searchCondition(const QString& typed) const
{
    const QString text = typed.trimmed();
    // The probe result is kept per text, so searchQuery and moreMatchesAfter for the same text run
    // the probe once.
    if (text != m_probedText) {
        m_probedText = text;
        // Index is the default; when the index cannot serve the text the probe is empty and
        // customerRegisterSearchCondition builds the scan condition anyway.
        m_probedPath = SearchPath::Index;
        const QString probe = customerSearchIndexProbe(text);
        if (!probe.isEmpty()) {
            try {
                OpenSQLText(*frmDataModule->ADOQryComm2, probe);
                // Reaching kSearchIndexProbeLimit matches means many customers hold the text, so
                // reading in key order fills the list sooner than the index.
                if (frmDataModule->ADOQryComm2->Fields(0).AsInteger() >= kSearchIndexProbeLimit)
                    m_probedPath = SearchPath::Scan;
            } catch (const DataError&) {
                // The index path finds the same rows; only the choice is lost.
            }
        }
    }
    return customerRegisterSearchCondition(text, m_probedPath);
}

// Whether a customer after the last one found matches too: one short probe
// instead of counting every match.
bool TFrmCustomerXinXi::moreMatchesAfter(const QString& typed, const ClientDataSet& found)
{
    // Fewer rows than the limit means the query already returned every match.
    if (found.RecordCount() < kSearchLimit)
        return false;
    const int keyColumn = found.columnIndex(QStringLiteral("N_ID"));
    // The found rows are in N_ID order, so the last row holds the highest key returned.
    const QString lastKey = found.value(found.RecordCount() - 1, keyColumn).toString();
    // Keys above the last one are the matches the limit cut off; the comparison follows the same
    // order as "order by N_ID".
    QString where = kindCondition() + QStringLiteral(" and N_ID > ") + sqlQuote(lastKey);
    if (!typed.trimmed().isEmpty()) // blanks alone are no condition
        where += QStringLiteral(" and (%1)").arg(searchCondition(typed));
    try {
        OpenSQLText(
            *frmDataModule->ADOQryComm2, QStringLiteral("select top 1 N_ID from T_KH_INFO where ") + where);
        return !frmDataModule->ADOQryComm2->IsEmpty();
    } catch (const DataError&) {
        return false; // only the hint is lost
    }
}

void TFrmCustomerXinXi::searchNow(const QString& typed)
{
    m_searchTimer->stop();
    // No search replaces the browse set while a record is being entered.
    if (m_card->isEditing())
        return;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        m_card->open(
            QStringLiteral("select N_ID from T_KH_INFO where %1 order by N_ID").arg(kindCondition()));
    else
        m_card->open(searchQuery(text, QStringLiteral("N_ID")));
    // The hint can show only for a non-empty search that filled the limit and has a further match.
    m_searchHasMore = !text.isEmpty() && moreMatchesAfter(text, *m_card->browseSet());
    LabelQryMore->setText(m_searchHasMore
            ? QStringLiteral("匹配的客户超过%1个，只列出前%1个，请输入更多字符").arg(kSearchLimit)
            : QString());
}

void TFrmCustomerXinXi::filterDropDownNow(const QString& typed)
{
    m_dropDownTimer->stop();
    const QString text = typed.trimmed();
    RunShowingFailure(this, kLoadFailure, [&] {
        OpenSQLText(*CDSKH, searchQuery(text, QStringLiteral("N_ID, N_KH_ID, N_KH_S_NAME, N_TEL, N_ADD")));
    });
    // This runs even if the read failed and showed its message.
    m_dropDownHasMore = moreMatchesAfter(text, *CDSKH);
    LabelKHMore->setText(
        m_dropDownHasMore ? QStringLiteral("只列出前%1个客户，请输入更多字符").arg(kSearchLimit) : QString());
}

void TFrmCustomerXinXi::showDropDown()
{
    if (m_card->isEditing())
        return;
    // Just below the search field with a 2-pixel gap, in the form's coordinates, since Panel4 is a
    // direct child of the form.
    const QPoint below = LabeledEditQry->mapTo(this, QPoint(0, LabeledEditQry->height() + 2));
    Panel4->move(below);
    // The list is read only when closed; hideDropDown closes it, so each showing reads it again
    // for the current filter text.
    if (!CDSKH->Active())
        filterDropDownNow(LabeledEdit2->text());
    Panel4->show();
    Panel4->raise();
    LabeledEdit2->setFocus();
}

void TFrmCustomerXinXi::hideDropDown()
{
    m_dropDownTimer->stop();
    // Closing CDSKH makes the next showing read the list again.
    CDSKH->Close();
    Panel4->hide();
}

void TFrmCustomerXinXi::chooseFromDropDown()
{
    if (!CDSKH->Active() || CDSKH->IsEmpty())
        return;
    const QString key = CDSKH->FieldByName(QStringLiteral("N_ID")).AsString();
    // The list closes even when goToCustomer refuses, e.g. during entry or for a customer of the
    // other kind.
    goToCustomer(key);
    hideDropDown();
}

void TFrmCustomerXinXi::findCustomer()
{
    // Nothing happens when the picker is cancelled.
    if (const auto chosen = pick<TFrmSelectCustomer>(this))
        goToCustomer(chosen->key);
}

void TFrmCustomerXinXi::chooseSalesperson()
{
    // Only the salesperson's name is placed in the field, and columnValues stores that name in
    // N_YWYG_ID.
    if (const auto person = pick<TfrmSelect_Person>(this))
        LabeledEdit1->setText(person->name);
}

// ---- the window ----

// Escape closes the drop-down list before the form.
void TFrmCustomerXinXi::reject()
{
    // Escape first closes a visible drop-down, and only a second Escape reaches the form.
    if (Panel4->isVisible()) {
        hideDropDown();
        return;
    }
    // The card decides whether the form may close, so closing goes through RecordCard before the
    // dialog is rejected.
    if (m_card->mayClose())
        QDialog::reject();
}

void TFrmCustomerXinXi::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Keeps the floating list under the search field when the window is resized.
    if (Panel4 && Panel4->isVisible())
        Panel4->move(LabeledEditQry->mapTo(this, QPoint(0, LabeledEditQry->height() + 2)));
}

// ---- the individual register ----

TFrmCustomerXinXi_GeRen::TFrmCustomerXinXi_GeRen(QWidget* parent, const QString& customerKey)
    : TFrmCustomerXinXi(parent, CustomerKind::Individual, customerKey)
{
    // Set after the base constructor, which sets FrmCustomerXinXi only for corporate registers.
    FrmCustomerXinXi_GeRen = this;
}

TFrmCustomerXinXi_GeRen::~TFrmCustomerXinXi_GeRen()
{
    if (FrmCustomerXinXi_GeRen == this)
        FrmCustomerXinXi_GeRen = nullptr;
}

void TFrmCustomerXinXi_GeRen::openOn(QWidget* parent, const QString& customerKey)
{
    openForm<TFrmCustomerXinXi_GeRen>(parent, customerKey);
}

bool openCustomerRegister(QWidget* parent, const QString& customerKey)
{
    // The kind stays empty when the customer is not found.
    QString kind;
    if (!RunShowingFailure(parent, kLoadFailure, [&] {
            OpenSQLText(*frmDataModule->ADOQryComm2,
                QStringLiteral("select N_KY_TYPE from T_KH_INFO where N_ID = %1").arg(sqlQuote(customerKey)));
            if (!frmDataModule->ADOQryComm2->IsEmpty())
                kind = frmDataModule->ADOQryComm2->FieldByName(QStringLiteral("N_KY_TYPE")).AsString();
        }))
        return false;
    // The stored kind is compared case-insensitively; any other value, including a missing
    // customer, gets the "找不到这个客户！" message and false.
    if (kind.compare(customerKindText(CustomerKind::Individual), Qt::CaseInsensitive) == 0)
        TFrmCustomerXinXi_GeRen::openOn(parent, customerKey);
    else if (kind.compare(customerKindText(CustomerKind::Corporate), Qt::CaseInsensitive) == 0)
        TFrmCustomerXinXi::openOn(parent, customerKey);
    else {
        Dialogs::information(parent, QStringLiteral("找不到这个客户！"));
        return false;
    }
    return true;
}

} // namespace qxd
