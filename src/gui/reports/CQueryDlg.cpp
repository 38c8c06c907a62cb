#include "gui/reports/CQueryDlg.h"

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

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QDateEdit* MakeDatePicker(int id, QWidget* parent) {
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    SetControlId(d, id);
    d->setCalendarPopup(true);
    d->setMinimumWidth(140);
    ui::SetUpDateField(d);
    return d;
}

QComboBox* MakeList(int id, QWidget* parent) {
    auto* c = new QComboBox(parent);
    SetControlId(c, id);
    c->setEditable(false);
    c->setMinimumWidth(200);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(16);
    return c;
}

void Fill(QComboBox* list, const std::vector<std::string>& items) {
    list->clear();
    for (const std::string& item : items) list->addItem(Q(item));
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

// The partner, category and goods chosen last in the dialog during this run.
struct Choices {
    QString partner, category, goods;
};
Choices& LastChoices() {
    static Choices choices;
    return choices;
}

DateTime FromQDate(const QDate& d) {
    return DateTime::Make(d.year(), d.month(), d.day());
}

}  // namespace

CQueryDlg::CQueryDlg(AppState& state, CDepotView* view, int kind, QWidget* parent)
    : QDialog(parent), state_(state), view_(view), kind_(kind), info_(FindQueryKind(kind)) {
    setWindowTitle(QStringLiteral("查询条件"));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    start_ = MakeDatePicker(IdStart, this);
    end_ = MakeDatePicker(IdEnd, this);
    OpenAtLastPeriod(start_, end_);
    partner_ = MakeList(IdPartner, this);
    category_ = MakeList(IdCategory, this);
    goodsList_ = MakeList(IdGoods, this);
    // Typed into, the partner and goods lists find by pinyin and code as the stock forms do.
    partnerSearch_ = new ui::SearchableChoice(partner_);
    goodsSearch_ = new ui::SearchableChoice(goodsList_);
    auto* ok = new QPushButton(QStringLiteral("开始统计"), this);
    SetControlId(ok, IdOk);
    ok->setDefault(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const std::pair<const char*, QWidget*> rows[] = {
        {"开始时间：", start_},    {"终止时间：", end_},       {"往来单位：", partner_},
        {"所属分类：", category_}, {"货品名称：", goodsList_},
    };
    int r = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), r, 0);
        grid->addWidget(field, r, 1);
        ++r;
    }
    // The stocktaking's stock column: the stock now, or on the end date.
    stockAtEnd_ = new QCheckBox(QStringLiteral("库存按终止日期计算"), this);
    SetControlId(stockAtEnd_, IdStockAtEnd);
    stockAtEnd_->setVisible(info_ && info_->stockOnDay);
    grid->addWidget(stockAtEnd_, r, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CQueryDlg::accept);
    // Tab goes through the fields, the stocktaking's choice included, before 开始统计.
    QWidget::setTabOrder(goodsList_, stockAtEnd_);
    QWidget::setTabOrder(stockAtEnd_, ok);

    // Opening: the lists the kind offers are filled, the others disabled; a value outside the
    // kinds leaves every list enabled and empty.
    if (!info_)
        return;
    const bool database = state_.database != nullptr;
    partner_->setEnabled(info_->conditions.partner != PartnerChoice::None);
    category_->setEnabled(info_->conditions.goods);
    goodsList_->setEnabled(info_->conditions.goods);
    if (database && info_->conditions.partner != PartnerChoice::None)
        partnerSearch_->Fill(ReadPartnerChoices(*state_.database, info_->conditions.partner));
    if (database && info_->conditions.goods) {
        goods_ = ReadGoodsChoices(*state_.database);
        Fill(category_, goods_.categories);
        FillGoods();
        connect(category_, &QComboBox::currentIndexChanged, this, [this] { FillGoods(); });
    }
    // The choices of the last report asked, where this dialog offers them.
    SelectText(partner_, LastChoices().partner);
    SelectText(category_, LastChoices().category);
    SelectText(goodsList_, LastChoices().goods);
}

CQueryDlg::~CQueryDlg() = default;

void CQueryDlg::FillGoods() {
    // No category chosen (none at all): no goods, not those without a category.
    if (category_->currentIndex() < 0) {
        goodsList_->clear();
        return;
    }
    FillGoodsChoice(*goodsSearch_, goods_, category_->currentText().toStdString());
}

ReportRequest CQueryDlg::Request() const {
    if (!info_)
        return {};
    ReportRequest request = MakeQueryRequest(
        *info_, FromQDate(start_->date()), FromQDate(end_->date()),
        partnerSearch_->Chosen().toStdString(), category_->currentText().toStdString(),
        goodsSearch_->Chosen().toStdString());
    if (info_->stockOnDay && stockAtEnd_->isChecked())
        request.stockAt = request.to;
    return request;
}

void CQueryDlg::accept() {
    // A goods report needs its goods: without categories there is none to choose.
    if (info_ && info_->conditions.goods && goodsList_->currentIndex() < 0) {
        ui::MessageService::Warn(this, QStringLiteral("请先选择一个货品名称！"));
        category_->setFocus();
        return;
    }
    if (info_ &&
        RefusedRequest(this, Request(),
                       {.start = start_, .end = end_, .partner = partner_, .goods = goodsList_}))
        return;
    if (info_ && view_) {
        const ReportRequest request = Request();
        if (!request.partner.empty())
            LastChoices().partner = Q(request.partner);
        if (!request.category.empty()) {
            LastChoices().category = Q(request.category);
            LastChoices().goods = Q(request.goods);
        }
        view_->partnerCondition = Q(request.partner);
        view_->categoryCondition = Q(request.category);
        view_->goodsCondition = Q(request.goods);
        // Sent: the report is built before the dialog closes.
        view_->RunReportRequest(request);
    }
    QDialog::accept();
}

}  // namespace kestrel
