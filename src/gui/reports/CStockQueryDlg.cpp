/*
 * Lets the user ask for a stock report and hands the question to the report view. The constructor
 * builds the widgets, takes the starting options from the shared AppState and reads the goods from
 * the database. Each query button then enters Run with its own scope; Run has Request turn the
 * widgets into a ReportRequest, checks it, stores changed options and passes the request on. The
 * category list drives the goods list through FillGoods, which works on the goods read at opening.
 */
#include "gui/reports/CStockQueryDlg.h"

#include <QCheckBox>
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
#include "gui/ui/DateField.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/SearchableChoice.h"

namespace kestrel {

using ui::SetControlId;
using Scope = ReportRequest::StockScope;

CStockQueryDlg::CStockQueryDlg(AppState& state, CDepotView* view, QWidget* parent)
    : QDialog(parent), state_(state), view_(view) {
    setWindowTitle(QStringLiteral("库存查询"));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    category_ = new QComboBox(this);
    SetControlId(category_, IdCategory);
    category_->setMinimumWidth(200);
    goodsBox_ = new QComboBox(this);
    SetControlId(goodsBox_, IdGoods);
    goodsBox_->setMinimumWidth(200);
    goodsSearch_ = new ui::SearchableChoice(goodsBox_);

    auto* byCategory = new QPushButton(QStringLiteral("按分类查询"), this);
    auto* byGoods = new QPushButton(QStringLiteral("按货品查询"), this);
    auto* all = new QPushButton(QStringLiteral("查询全部"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    SetControlId(byCategory, IdByCategory);
    SetControlId(byGoods, IdByGoods);
    SetControlId(all, IdAll);
    SetControlId(close, IdClose);
    // The first row owns Enter until a DefaultButtonFollower moves the default to the row that
    // gets the focus.
    byCategory->setDefault(true);
    ignoreZero_ = new QCheckBox(QStringLiteral("忽略零库存货品"), this);
    location_ = new QCheckBox(QStringLiteral("显示货品摆放位置"), this);
    closeAfter_ = new QCheckBox(QStringLiteral("查询结束自动关闭窗口"), this);
    SetControlId(ignoreZero_, IdIgnoreZero);
    SetControlId(location_, IdLocation);
    SetControlId(closeAfter_, IdCloseAfter);
    // Run compares the boxes with these same state_ fields, so a query with untouched options
    // writes nothing to the database.
    ignoreZero_->setChecked(state_.stockIgnoreZero);
    location_->setChecked(state_.stockShowLocation);
    closeAfter_->setChecked(state_.stockQueryCloses);
    // The stock on a day: not one of the kept options, off at every opening.
    atDate_ = new QCheckBox(QStringLiteral("查询指定日期的库存："), this);
    date_ = new QDateEdit(QDate::currentDate(), this);
    SetControlId(atDate_, IdAtDate);
    SetControlId(date_, IdDate);
    date_->setCalendarPopup(true);
    date_->setMinimumWidth(140);
    ui::SetUpDateField(date_);
    // The signal below reports only changes of the box, so the state that goes with an unchecked
    // box has to be set here by hand.
    date_->setEnabled(false);
    connect(atDate_, &QCheckBox::toggled, date_, &QWidget::setEnabled);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("所属分类："), this), 0, 0);
    grid->addWidget(category_, 0, 1);
    grid->addWidget(byCategory, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("货品名称："), this), 1, 0);
    grid->addWidget(goodsBox_, 1, 1);
    grid->addWidget(byGoods, 1, 2);
    grid->addWidget(all, 2, 2);
    auto* options = new QVBoxLayout;
    options->addWidget(ignoreZero_);
    options->addWidget(location_);
    options->addWidget(closeAfter_);
    auto* atDate = new QHBoxLayout;
    atDate->addWidget(atDate_);
    atDate->addWidget(date_);
    atDate->addStretch(1);
    options->addLayout(atDate);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(options);
    bottom->addStretch(1);
    bottom->addWidget(close, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(bottom);

    // Each follower becomes a child of its button and is deleted with it, which is why no pointer
    // is kept.
    new DefaultButtonFollower(byCategory, {category_});
    new DefaultButtonFollower(byGoods, {goodsBox_});
    connect(byCategory, &QPushButton::clicked, this, [this] { Run(Scope::Category); });
    connect(byGoods, &QPushButton::clicked, this, [this] { Run(Scope::Goods); });
    connect(all, &QPushButton::clicked, this, [this] { Run(Scope::All); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Without a database both lists stay empty: Run then stops a query by category or goods at its
    // empty-category check, and only the query for all stock goes on to the view.
    if (state_.database) {
        goods_ = ReadGoodsChoices(*state_.database);
        for (const std::string& c : goods_.categories)
            category_->addItem(QString::fromStdString(c));
        if (category_->count() > 0)
            category_->setCurrentIndex(0);
    }
    // The first fill is an explicit call because the signal is connected only afterwards.
    // Connected earlier, adding the first category would already have triggered a fill, and with
    // no categories there would have been none.
    FillGoods();
    connect(category_, &QComboBox::currentIndexChanged, this, [this] { FillGoods(); });
}

void CStockQueryDlg::FillGoods() {
    FillGoodsChoice(*goodsSearch_, goods_, category_->currentText().toStdString());
}

// Takes a snapshot of the widgets without checking it; the checks are in Run. The scope decides
// which names go in: All sends neither, Category sends the category, and Goods sends both the
// category and the chosen goods.
ReportRequest CStockQueryDlg::Request(Scope scope) const {
    ReportRequest r;
    r.request = CDepotView::RequestStockQuery;
    r.stockScope = scope;
    if (scope != Scope::All)
        r.category = category_->currentText().toStdString();
    if (scope == Scope::Goods)
        r.goods = goodsSearch_->Chosen().toStdString();
    r.ignoreZeroStock = ignoreZero_->isChecked();
    r.showLocation = location_->isChecked();
    // With the box unchecked stockAt keeps its default value, whatever date the disabled picker
    // shows.
    if (atDate_->isChecked()) {
        const QDate d = date_->date();
        r.stockAt = DateTime::Make(d.year(), d.month(), d.day());
    }
    return r;
}

// The order matters: a request without its category returns before any option is saved, and the
// options are saved before the view runs the report, so they are kept even if the report fails.
void CStockQueryDlg::Run(Scope scope) {
    const ReportRequest request = Request(scope);
    if (scope != Scope::All && request.category.empty()) {
        ui::MessageService::Warn(this, QStringLiteral("请先升级数据库，分类名必须填写！"),
                                 QStringLiteral("错误"));
        return;
    }
    // Changed options are kept for the next opening.
    const bool closes = closeAfter_->isChecked();
    // One changed option is enough to write all three. With ignore-zero on in both places and only
    // the close box changed, the third comparison alone leads to the save.
    if (state_.database &&
        (request.ignoreZeroStock != state_.stockIgnoreZero ||
         request.showLocation != state_.stockShowLocation || closes != state_.stockQueryCloses)) {
        if (SaveStockQueryOptions(*state_.database, request.ignoreZeroStock, request.showLocation,
                                  closes)) {
            // The state follows only a successful save. After a failure it still differs from the
            // boxes, so the next query tries to save again; the current query runs in either case.
            state_.stockIgnoreZero = request.ignoreZeroStock;
            state_.stockShowLocation = request.showLocation;
            state_.stockQueryCloses = closes;
        } else {
            ui::MessageService::Warn(this, QStringLiteral("库存查询的选项无法保存！"));
        }
    }
    // The close option stands last so that it cannot keep the request from running. The dialog
    // stays open if there is no view, the view returns false or the option is off.
    if (view_ && view_->RunReportRequest(request) && closes)
        accept();
}

}  // namespace kestrel
