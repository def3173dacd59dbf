#include "plugins/mfgset/tech_product.h"

#include "common/commfunc/CommFuncUi.h"
#include "common/core/SqlQuote.h"
#include "common/data/DataModule.h"
#include "common/data/LoginState.h"
#include "common/grid/DataGrid.h"
#include "common/grid/SheetReader.h"
#include "common/pattern/FormToolBar.h"
#include "common/ui/Dialogs.h"
#include "plugins/mfgset/CommFunc.h"
#include "plugins/mfgset/ProductImportPreview.h"
#include "plugins/mfgset/Tech_Product_Material.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace qxd::mfgset {

TfrmTech_Product* frmTech_Product = nullptr;

namespace {

ItemRegisterConfig productConfig()
{
    using K = ItemField::Kind;
    ItemRegisterConfig c;
    c.caption = QStringLiteral("产品登记");
    c.categoryGroup = QStringLiteral("产品类别");
    c.registerGroup = QStringLiteral("产品登记");
    c.codePrefix = QStringLiteral("CP");
    c.kind = QStringLiteral("cp");
    c.fields = {
        { QStringLiteral("EditNum"), QStringLiteral("产品编号："), QStringLiteral("WZCODE") },
        { QStringLiteral("EditName"), QStringLiteral("产品名称："), QStringLiteral("WZMC") },
        { QStringLiteral("EditPicNum"), QStringLiteral("图纸号："), QStringLiteral("TZH") },
        { QStringLiteral("EditStandard"), QStringLiteral("规 格："), QStringLiteral("WZGG") },
        { QStringLiteral("EditType"), QStringLiteral("型 号："), QStringLiteral("WZXH") },
        { QStringLiteral("EditPrice"), QStringLiteral("单 价："), QStringLiteral("WZDJ"), K::Price,
            QStringLiteral("元") },
        { QStringLiteral("EditUnit"), QStringLiteral("单 位："), QStringLiteral("WZDW") },
        { QStringLiteral("EditRate"), QStringLiteral("成品率："), QStringLiteral("CPL"), K::Price,
            QStringLiteral("%") },
        { QStringLiteral("EditHigh"), QStringLiteral("最高库存："), QStringLiteral("ZGKC"), K::Whole },
        { QStringLiteral("EditLow"), QStringLiteral("最低库存："), QStringLiteral("ZDKC"), K::Whole },
        { QStringLiteral("EditSafe"), QStringLiteral("安全库存："), QStringLiteral("AQKC"), K::Whole },
        { QStringLiteral("Memo"), QStringLiteral("备 注："), QStringLiteral("WZBZH"), K::Memo },
    };
    const QString money = QStringLiteral("#,###,###,###,###,###,##0.00");
    const QString whole = QStringLiteral("#,###,###,###,###,###,##0");
    c.columns = {
        { QStringLiteral("WZCODE"), QStringLiteral("产品编号"), 100 },
        { QStringLiteral("WZMC"), QStringLiteral("产品名称"), 140 },
        { QStringLiteral("TZH"), QStringLiteral("图纸号"), 80 },
        { QStringLiteral("WZCZ"), QStringLiteral("材质"), 60, {}, false },
        { QStringLiteral("WZGG"), QStringLiteral("规格"), 80 },
        { QStringLiteral("WZXH"), QStringLiteral("型号"), 80 },
        { QStringLiteral("WZDW"), QStringLiteral("单位"), 50 },
        { QStringLiteral("WZDJ"), QStringLiteral("单价"), 80, money },
        { QStringLiteral("CPL"), QStringLiteral("成品率"), 70, money },
        { QStringLiteral("ZGKC"), QStringLiteral("最高库存"), 70, whole, false },
        { QStringLiteral("ZDKC"), QStringLiteral("最低库存"), 70, whole, false },
        { QStringLiteral("AQKC"), QStringLiteral("安全库存"), 70, whole, false },
        { QStringLiteral("WZLBMC"), QStringLiteral("物资类别"), 100 },
        { QStringLiteral("WZBZH"), QStringLiteral("备注"), 140 },
    };
    c.requiredFields = { QStringLiteral("EditNum"), QStringLiteral("EditName") };
    c.requiredMessages = { QStringLiteral("产品编号不能为空!"), QStringLiteral("产品名称不能为空!") };
    c.noCategoryMessage = QStringLiteral("请先选择产品类别!");
    c.deleteQuestion = QStringLiteral("确实要删除该产品吗?");
    c.subCategoryMessage = QStringLiteral("该类别底下还有子类别，不允许删除!");
    c.categoryInUseMessage = QStringLiteral("该类别底下还有物资，不允许删除!");
    c.logNoun = QStringLiteral("产品");
    c.exportTitle = QStringLiteral("产品");
    c.logThroughCard = false;
    return c;
}

QLineEdit* conditionBox(QHBoxLayout* row, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption);
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box, 1);
    return box;
}

} // namespace

TfrmTech_Product::TfrmTech_Product(QWidget* parent)
    : ItemRegister(parent, productConfig())
{
    frmTech_Product = this;
    connect(this, &QObject::destroyed, [] { frmTech_Product = nullptr; });

    Edit_Num = conditionBox(QueryRow, "Edit_Num", QStringLiteral("产品编号："));
    Edit_Name = conditionBox(QueryRow, "Edit_Name", QStringLiteral("产品名称："));
    Edit_Standard = conditionBox(QueryRow, "Edit_Standard", QStringLiteral("规 格："));
    Edit_Type = conditionBox(QueryRow, "Edit_Type", QStringLiteral("型 号："));
    BtnQry = new QPushButton(QStringLiteral("查询"));
    BtnQry->setObjectName(QStringLiteral("BtnQry"));
    BtnClear = new QPushButton(QStringLiteral("清空条件"));
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    QueryRow->addWidget(BtnQry);
    QueryRow->addWidget(BtnClear);

    ToolBtnExcel_In = new QToolButton;
    ToolBtnExcel_In->setObjectName(QStringLiteral("ToolBtnExcel_In"));
    ToolBtnExcel_In->setText(QStringLiteral("Excel导入"));
    ToolBtnExcel_In->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBtnExcel_In->setPopupMode(QToolButton::MenuButtonPopup);
    auto* PopupMenu1 = new QMenu(ToolBtnExcel_In);
    NProduct = PopupMenu1->addAction(QStringLiteral("导入产品"));
    NProduct->setObjectName(QStringLiteral("NProduct"));
    NFormat = PopupMenu1->addAction(QStringLiteral("生成execl格式"));
    NFormat->setObjectName(QStringLiteral("NFormat"));
    ToolBtnExcel_In->setMenu(PopupMenu1);
    ToolBar1->insertWidget(ToolBar1->actions().value(1), ToolBtnExcel_In);
    ToolBtnMaterial = ToolBar1->addButton(QStringLiteral("ToolBtnMaterial"), QStringLiteral("对应物料"));
    // "关闭" stays last.
    ToolBar1->removeAction(ToolBar1->actions().value(ToolBar1->actions().size() - 2));
    ToolBar1->addWidget(ToolBtnExit);

    connect(BtnQry, &QPushButton::clicked, this, &TfrmTech_Product::query);
    connect(BtnClear, &QPushButton::clicked, this, [this] { selectNode(TreeViewType->root()); });
    connect(ToolBtnExcel_In, &QToolButton::clicked, this, &TfrmTech_Product::importProducts);
    connect(NProduct, &QAction::triggered, this, &TfrmTech_Product::importProducts);
    connect(NFormat, &QAction::triggered, this, &TfrmTech_Product::writeTemplate);
    connect(ToolBtnMaterial, &QToolButton::clicked, this, &TfrmTech_Product::showMaterials);
    connect(DBGridResult, &DataGrid::rowDoubleClicked, this, &TfrmTech_Product::gridDoubleClicked);
}

QString TfrmTech_Product::enteringCode() const
{
    return MfgEmployeeCode;
}

QString TfrmTech_Product::enteringName() const
{
    return MfgUserName;
}

void TfrmTech_Product::setEntryEnabled(bool editing)
{
    ItemRegister::setEntryEnabled(editing);
    ToolBtnExcel_In->setEnabled(!editing);
    ToolBtnMaterial->setEnabled(!editing && !ADOQryResult->IsEmpty());
}

void TfrmTech_Product::query()
{
    // The root becomes the visible selection without reloading by it.
    {
        const QSignalBlocker quiet(TreeViewType);
        TreeViewType->setCurrentItem(TreeViewType->root());
    }
    QString sql
        = QStringLiteral("select JCGL_WZWH.*, JCGL_WZLBWH.WZLBMC from JCGL_WZWH left join JCGL_WZLBWH "
                         "on JCGL_WZLBWH.WZLBCODE = JCGL_WZWH.WZLBCODE where JCGL_WZWH.WZZL = 'cp'");
    const auto like = [](const QString& text) { return sqlQuote(u'%' + text + u'%'); };
    if (!Edit_Num->text().trimmed().isEmpty())
        sql += QStringLiteral(" and WZCODE = ") + sqlQuote(Edit_Num->text().trimmed());
    if (!Edit_Name->text().trimmed().isEmpty())
        sql += QStringLiteral(" and WZMC like ") + like(Edit_Name->text().trimmed());
    if (!Edit_Standard->text().trimmed().isEmpty())
        sql += QStringLiteral(" and WZGG like ") + like(Edit_Standard->text().trimmed());
    if (!Edit_Type->text().trimmed().isEmpty())
        sql += QStringLiteral(" and WZXH like ") + like(Edit_Type->text().trimmed());
    m_card->open(sql + QStringLiteral(" order by JCGL_WZWH.WZCODE"));
}

bool TfrmTech_Product::checkEntry()
{
    if (!ItemRegister::checkEntry())
        return false;
    // A new product yields all it makes unless told otherwise; a change keeps an empty rate.
    QLineEdit* rate = edit(QStringLiteral("EditRate"));
    if (m_card->state() == RecordState::New && rate->text().trimmed().isEmpty())
        rate->setText(QStringLiteral("100"));
    return true;
}

bool TfrmTech_Product::mayRemove()
{
    const QString code = ADOQryResult->FieldByName(QStringLiteral("WZCODE")).AsString();
    const QString id = ADOQryResult->FieldByName(QStringLiteral("ID")).AsString();
    ClientDataSet& q = *frmDataModule->ADOQryComm;
    bool used = false;
    const bool read = RunShowingFailure(this, QStringLiteral("   删除失败！  "), [&] {
        // Lines name a component by its ID; older lines by its code.
        OpenSQLText(q,
            QStringLiteral("select WLCODE from JCGL_BOMMX1 where WLCODE = %1 or WLCODE = %2")
                .arg(sqlQuote(code), sqlQuote(id)));
        used = !q.IsEmpty();
        OpenSQLText(q, QStringLiteral("select CPCODE from JCGL_BOMZB where CPCODE = ") + sqlQuote(code));
        used = used || !q.IsEmpty();
    });
    if (read && used)
        Dialogs::information(this, QStringLiteral("该产品存在相应的BOM，不允许删除!"));
    return read && !used;
}

void TfrmTech_Product::writeChangeLog(RecordOperation operation, const QString& remark)
{
    WriteLogM(remark, recordEventText(operation));
}

void TfrmTech_Product::gridDoubleClicked()
{
    if (ADOQryResult->IsEmpty() || m_card->isEditing())
        return;
    if (ProductPickMode == QLatin1String("BOM")) {
        const QString code = ADOQryResult->FieldByName(QStringLiteral("WZCODE")).AsString();
        RunShowingFailure(this, QStringLiteral("读取数据失败！"), [&] {
            OpenSQLText(*frmDataModule->ADOQryComm,
                QStringLiteral("select CPCODE from JCGL_BOMZB where CPCODE = ") + sqlQuote(code));
            if (!frmDataModule->ADOQryComm->IsEmpty()) {
                Dialogs::information(this, QStringLiteral("该产品已在BOM中!"));
                return;
            }
            DialogConfirmed = true;
            accept();
        });
        return;
    }
    m_card->showCurrent();
    showListPanel(false);
}

void TfrmTech_Product::importProducts()
{
    if (m_card->isEditing())
        return;
    Dialogs::information(this, QStringLiteral("导入产品时，请务必确认产品编号不重复!"));
    const QString path = Dialogs::openFileName(this, QStringLiteral("选择合适的Excel数据表!"),
        QCoreApplication::applicationDirPath(), QStringLiteral("Excel (*.xlsx *.xls)"));
    if (path.isEmpty())
        return;
    Sheet sheet;
    QString error;
    if (!readSheet(path, QStringLiteral("产品"), &sheet, &error)) {
        Dialogs::information(this, QStringLiteral("Excel文件打开失败!\n") + error);
        return;
    }
    ProductImportPlan plan;
    bool planned = false;
    if (!RunShowingFailure(this, QStringLiteral("读取数据失败！"),
            [&] { planned = planProductImport(sheet, &plan, &error); }))
        return;
    if (!planned) {
        Dialogs::information(this, error);
        return;
    }
    TfrmProductImportPreview preview(this, plan);
    if (preview.exec() != QDialog::Accepted)
        return;
    selectNode(TreeViewType->root());
    TreeViewType->setCurrentItem(TreeViewType->root());
}

void TfrmTech_Product::writeTemplate()
{
    const QString path = Dialogs::saveFileName(
        this, QStringLiteral("产品导入"), QStringLiteral("产品.xlsx"), QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeProductTemplate(path, &error)) {
        Dialogs::information(this, error);
        return;
    }
    if (!Dialogs::openUrl(QUrl::fromLocalFile(path)))
        Dialogs::information(
            this, QStringLiteral("导入格式已保存到 %1；没有找到可以打开它的电子表格程序。").arg(path));
}

void TfrmTech_Product::showMaterials()
{
    if (ADOQryResult->IsEmpty())
        return;
    TfrmTech_Product_Material form(this);
    if (form.load(ADOQryResult->FieldByName(QStringLiteral("WZCODE")).AsString()))
        form.exec();
}

} // namespace qxd::mfgset
