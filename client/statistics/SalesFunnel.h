#pragma once
// "销售漏斗": the firm's open sales opportunities per stage, filtered by
// salesperson and by completion date; a stage lists its opportunities, and
// one of those opens its customer's register.
#include <QDialog>

class QPushButton;
class QToolButton;

namespace qxd {

class BlankableDateEdit;
class FormToolBar;
class LabeledEdit;
class PipelinePanel;

class TfrmSalesFunnel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSalesFunnel(QWidget* parent = nullptr);

    // "查询": the figures for the conditions as they stand.
    bool query();

    FormToolBar* ToolBar1;
    QToolButton* ToolBtnQry;
    QToolButton* ToolBtnClear;
    QToolButton* ToolBtnClose;
    LabeledEdit* EditYWY;
    QPushButton* BitBtnYWY;
    BlankableDateEdit* DateFrom;
    BlankableDateEdit* DateTo;
    PipelinePanel* Pipeline;

private:
    void clearConditions();
    void openCustomer(const QString& customerKey, const QString& customerKind);
};

} // namespace qxd
