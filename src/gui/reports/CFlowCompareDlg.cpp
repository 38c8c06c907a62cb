/*
 * A dialog that asks for a period, a category and goods and has the report view build a comparison
 * by day or by month. A statistics button passes its id to Run, which turns the inputs into a
 * request, checks it, remembers the choices and hands it to the view; the dialog is accepted once
 * the report is shown. The goods list depends on the category and is refilled when that changes.
 */
#include "gui/reports/CFlowCompareDlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/AppState.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/QueryDialogParts.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/SearchableChoice.h"

namespace kestrel {

using ui::SetControlId;

namespace {

// The category and goods of the last comparison made, during this run: the dialog reopens
// with them.
struct Choices {
    QString category, goods;
};
// One copy shared by all dialogs of the run, empty until a request with a category first passes
// the checks in Run.
Choices& LastChoices() {
    static Choices choices;
    return choices;
}

}  // namespace

CFlowCompareDlg::CFlowCompareDlg(AppState& state, CDepotView* view, QWidget* parent)
    : QDialog(parent), view_(view) {
    setWindowTitle(QStringLiteral("流水帐对比"));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    start_ = MakeTodayPicker(IdStart, this);
    end_ = MakeTodayPicker(IdEnd, this);
    OpenAtLastPeriod(start_, end_);
    category_ = new QComboBox(this);
    goodsList_ = new QComboBox(this);
    SetControlId(category_, IdCategory);
    SetControlId(goodsList_, IdGoods);
    category_->setMinimumWidth(180);
    goodsList_->setMinimumWidth(180);
    goodsSearch_ = new ui::SearchableChoice(goodsList_);

    // One number serves as control id, as the argument of Run and as the request number the view
    // gets; it is captured by value because the click handler outlives this call.
    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        SetControlId(b, id);
        connect(b, &QPushButton::clicked, this, [this, id] { Run(id); });
        return b;
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto* period = new QHBoxLayout;
    period->addWidget(start_);
    period->addWidget(new QLabel(QStringLiteral("——"), this));
    period->addWidget(end_);
    grid->addWidget(new QLabel(QStringLiteral("时间段："), this), 0, 0);
    grid->addLayout(period, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("所属分类："), this), 1, 0);
    grid->addWidget(category_, 1, 1);
    grid->addWidget(button(IdCategoryByDay, "按日期统计"), 1, 2);
    grid->addWidget(button(IdCategoryByMonth, "按月统计"), 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("货品名称："), this), 2, 0);
    grid->addWidget(goodsList_, 2, 1);
    grid->addWidget(button(IdGoodsByDay, "按日期统计"), 2, 2);
    grid->addWidget(button(IdGoodsByMonth, "按月统计"), 2, 3);
    auto* all = new QHBoxLayout;
    all->addWidget(button(IdAllByDay, "按日期统计全部记录"));
    all->addWidget(button(IdAllByMonth, "按月统计全部记录"));
    all->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    SetControlId(close, IdClose);
    all->addWidget(close);
    // Closing counts as rejected; accepted means that a report was shown.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(all);

    // Without a database the lists stay empty and the dialog still opens; RunReportRequest gives
    // the warning then.
    if (state.database) {
        goods_ = ReadGoodsChoices(*state.database);
        for (const std::string& c : goods_.categories)
            category_->addItem(QString::fromStdString(c));
        if (category_->count() > 0)
            category_->setCurrentIndex(0);
        SelectText(category_, LastChoices().category);
    }
    // The order matters: the goods are listed for the category selected above, and the remembered
    // goods can be looked for only in the filled list.
    FillGoods();
    SelectText(goodsList_, LastChoices().goods);
    // Connected last, so that selecting the category during set-up does not fill the goods list an
    // extra time.
    connect(category_, &QComboBox::currentIndexChanged, this, [this] { FillGoods(); });
}

void CFlowCompareDlg::FillGoods() {
    FillGoodsChoice(*goodsSearch_, goods_, category_->currentText().toStdString());
}

ReportRequest CFlowCompareDlg::Request(int button) const {
    ReportRequest r;
    r.request = button;
    r.from = DateOf(start_);
    r.to = DateOf(end_);
    // Compares ids by their order, so the number given to a new button decides whether its request
    // carries the category; a goods request carries both.
    if (button <= IdGoodsByMonth)
        r.category = category_->currentText().toStdString();
    if (button == IdGoodsByDay || button == IdGoodsByMonth)
        r.goods = goodsSearch_->Chosen().toStdString();
    return r;
}

void CFlowCompareDlg::Run(int button) {
    const ReportRequest request = Request(button);
    const bool byCategory = button == IdCategoryByDay || button == IdCategoryByMonth;
    const bool byGoods = button == IdGoodsByDay || button == IdGoodsByMonth;
    if (byCategory && request.category.empty()) {
        ui::MessageService::Warn(this, QStringLiteral("请先选择一个分类！"));
        return;
    }
    if (byGoods && (request.category.empty() || request.goods.empty())) {
        ui::MessageService::Warn(this, QStringLiteral("请先选择一个货品名称！"));
        return;
    }
    if (RefusedRequest(this, request, {start_, end_}))
        return;
    // A comparison of all records or of a category keeps the goods chosen before.
    if (!request.category.empty())
        LastChoices().category = QString::fromStdString(request.category);
    // Stored before the report runs, so the choice is kept even when the report fails.
    if (!request.goods.empty())
        LastChoices().goods = QString::fromStdString(request.goods);
    // RunReportRequest gives its own message on failure, so none is needed here; the dialog then
    // stays open for another try, as it does without a view.
    if (view_ && view_->RunReportRequest(request))
        accept();
}

}  // namespace kestrel
