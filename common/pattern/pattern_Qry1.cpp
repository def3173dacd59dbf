/*
 * Builds the "模板_查询1" query form on QueryFormBase, handing it the object names and captions this
 * template keeps for its help button, date boxes and result title. It then adds a main/detail
 * radio group to the condition row after the date range.
 */
#include "common/pattern/pattern_Qry1.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace qxd {

Tfrmpattern_Qry1::Tfrmpattern_Qry1(QWidget* parent)
    : QueryFormBase({ QStringLiteral("ToolButton3"), QStringLiteral("DateTime1"), QStringLiteral("DateTime2"),
                        QStringLiteral("制单日期："), QStringLiteral(" 查询/统计结果") },
        parent)
    , ToolButton3(helpButton())
    , DateTime1(dateFrom())
    , DateTime2(dateTo())
{
    setObjectName(QStringLiteral("frmpattern_Qry1"));
    setWindowTitle(QStringLiteral("模板_查询1"));
    GroupBox3 = new QGroupBox(Panel1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    RadioBtnMain = new QRadioButton(QStringLiteral("主单据"), GroupBox3);
    RadioBtnMain->setObjectName(QStringLiteral("RadioBtnMain"));
    // The two radio buttons share one group box, so they exclude each other; "主单据" starts
    // selected.
    RadioBtnMain->setChecked(true);
    RadioBtnDetail = new QRadioButton(QStringLiteral("明细"), GroupBox3);
    RadioBtnDetail->setObjectName(QStringLiteral("RadioBtnDetail"));
    auto* radios = new QHBoxLayout(GroupBox3);
    radios->addWidget(RadioBtnMain);
    radios->addWidget(RadioBtnDetail);
    conditionsLayout()->addWidget(GroupBox3);
    // The stretch keeps the conditions packed to the left.
    conditionsLayout()->addStretch(1);
}

} // namespace qxd
