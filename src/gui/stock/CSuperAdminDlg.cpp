/*
 * Lets an administrator search the journals and the stock, delete single lines of either and
 * correct the quantity or total value of a stock line. The upper half remembers the table its last
 * search read, and deletions go to that table by line number. The lower half keeps the stored
 * stock rows in stockLines_ beside the formatted list, and choosing a row copies its texts into
 * the editor. A change compares the editor with those texts to find out what the user touched.
 * Deletions and changes ask first, and the lists are altered after the database has accepted the
 * step.
 */
#include "gui/stock/CSuperAdminDlg.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/common/AppState.h"
#include "core/common/ReportFormat.h"
#include "core/stock/Maintenance.h"
#include "core/stock/StockFormData.h"
#include "gui/master/CReportList.h"
#include "gui/stock/CLogViewDlg.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/DateField.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Auto-default is off because the default button is chosen by eventFilter from the field that has
// the focus.
QPushButton* Button(const char* text, int id, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    SetControlId(b, id);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Edit(int id, QWidget* parent, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    SetControlId(e, id);
    e->setReadOnly(readOnly);
    return e;
}

// Used for totals; prices and quantities go through FormatWithDecimals with the decimals set in
// the state.
QString Money(double v) {
    return Q(FormatAmountText(v));
}

}  // namespace

CSuperAdminDlg::CSuperAdminDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("超级管理"));
    setProperty("dialogResource", 163);

    // Journal search.
    auto* journalBox = new QGroupBox(QStringLiteral("出入库记录"), this);
    // Radio buttons with the same parent exclude each other, so testing in_ alone is enough to
    // know the direction.
    in_ = new QRadioButton(QStringLiteral("入库记录"), journalBox);
    out_ = new QRadioButton(QStringLiteral("出库记录"), journalBox);
    SetControlId(in_, IdIn);
    SetControlId(out_, IdOut);
    in_->setChecked(true);
    date_ = new QDateEdit(QDate::currentDate(), journalBox);
    SetControlId(date_, IdDate);
    date_->setCalendarPopup(true);
    ui::SetUpDateField(date_);
    date_->setMinimumWidth(date_->sizeHint().width() + 16);
    goodsText_ = Edit(IdGoodsText, journalBox);
    auto* journalSearch = Button("查询", IdJournalSearch, journalBox);
    journal_ = new CReportList(IdJournalList, journalBox);
    // The order is relied on elsewhere: OnJournalSearch fills the cells in this order, and
    // OnJournalDelete reads them by number, with the line number in column 13.
    const std::pair<const char*, int> journalColumns[] = {
        {"日期", 110}, {"单号", 70},      {"分类", 80}, {"货品名称", 110}, {"编号", 70},
        {"批号", 70},  {"方式", 70},      {"单价", 70}, {"数量", 70},      {"金额", 80},
        {"单位", 50},  {"往来单位", 110}, {"备注", 90}, {"行号", 50}};
    int column = 0;
    for (const auto& [heading, width] : journalColumns) {
        // Columns 7 to 9 are price, quantity and amount, which are aligned to the right as
        // numbers.
        const bool number = column >= 7 && column <= 9;
        journal_->AddColumn(QString::fromUtf8(heading), number ? Qt::AlignRight : Qt::AlignLeft,
                            width);
        ++column;
    }
    journal_->setMinimumHeight(170);
    auto* journalDelete = Button("删除", IdJournalDelete, journalBox);
    auto* journalRow = new QHBoxLayout;
    journalRow->addWidget(in_);
    journalRow->addWidget(out_);
    journalRow->addSpacing(12);
    journalRow->addWidget(new QLabel(QStringLiteral("时间："), journalBox));
    journalRow->addWidget(date_);
    journalRow->addWidget(new QLabel(QStringLiteral("货品名称："), journalBox));
    journalRow->addWidget(goodsText_, 1);
    journalRow->addWidget(journalSearch);
    journalRow->addWidget(journalDelete);
    auto* journalLayout = new QVBoxLayout(journalBox);
    journalLayout->addLayout(journalRow);
    journalLayout->addWidget(journal_, 1);
    journalLayout->addWidget(new QLabel(QString::fromUtf8(maintext::kAdjustHint), journalBox));

    // Stock search and the stock line editor.
    auto* stockBox = new QGroupBox(QStringLiteral("库存"), this);
    categoryText_ = Edit(IdCategoryText, stockBox);
    stockGoodsText_ = Edit(IdStockGoodsText, stockBox);
    auto* categorySearch = Button("查询", IdCategorySearch, stockBox);
    auto* goodsSearch = Button("查询", IdGoodsSearch, stockBox);
    auto* all = Button("查询全部", IdAll, stockBox);
    stock_ = new CReportList(IdStockList, stockBox);
    // The cells are read by number here too: 0 to 2 name the stock line, 3 and 4 are its quantity
    // and total value, and 6 is the line number that leads to the stored row.
    const std::pair<const char*, int> stockColumns[] = {
        {"分类", 100},  {"货品名称", 140}, {"批号", 80}, {"数量", 80},
        {"总价值", 90}, {"单位", 50},      {"行号", 50}};
    column = 0;
    for (const auto& [heading, width] : stockColumns) {
        const bool number = column == 3 || column == 4;
        stock_->AddColumn(QString::fromUtf8(heading), number ? Qt::AlignRight : Qt::AlignLeft,
                          width);
        ++column;
    }
    stock_->setMinimumHeight(170);
    // Category, goods and batch tell which stock line is meant, so they are shown but cannot be
    // edited; only quantity and total value can.
    category_ = Edit(IdCategory, stockBox, true);
    goods_ = Edit(IdGoods, stockBox, true);
    batch_ = Edit(IdBatch, stockBox, true);
    quantity_ = Edit(IdQuantity, stockBox);
    value_ = Edit(IdValue, stockBox);
    auto* change = Button("修改", IdChange, stockBox);
    auto* del = Button("删除", IdDelete, stockBox);

    auto* searchGrid = new QGridLayout;
    searchGrid->addWidget(new QLabel(QStringLiteral("按分类查询："), stockBox), 0, 0);
    searchGrid->addWidget(categoryText_, 0, 1);
    searchGrid->addWidget(categorySearch, 0, 2);
    searchGrid->addWidget(new QLabel(QStringLiteral("按货品查询："), stockBox), 1, 0);
    searchGrid->addWidget(stockGoodsText_, 1, 1);
    searchGrid->addWidget(goodsSearch, 1, 2);
    searchGrid->addWidget(all, 2, 2);
    auto* editor = new QGridLayout;
    const std::pair<const char*, QLineEdit*> editorFields[] = {{"分类：", category_},
                                                               {"货品名称：", goods_},
                                                               {"批号：", batch_},
                                                               {"数量：", quantity_},
                                                               {"总价值：", value_}};
    int r = 0;
    for (const auto& [label, field] : editorFields) {
        editor->addWidget(new QLabel(QString::fromUtf8(label), stockBox), r, 0);
        editor->addWidget(field, r, 1);
        ++r;
    }
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(change);
    editButtons->addWidget(del);
    // After the loop r is 5, the first free row, so the buttons come under the five fields.
    editor->addLayout(editButtons, r, 1);
    auto* side = new QVBoxLayout;
    side->addLayout(searchGrid);
    side->addSpacing(8);
    side->addLayout(editor);
    side->addStretch(1);
    auto* stockLayout = new QHBoxLayout(stockBox);
    stockLayout->addWidget(stock_, 1);
    stockLayout->addLayout(side);

    auto* log = Button("操作日志", IdLog, this);
    auto* close = Button("关闭", IdClose, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(log);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(journalBox, 1);
    layout->addWidget(stockBox, 1);
    layout->addLayout(bottom);
    resize(980, 640);

    connect(journalSearch, &QPushButton::clicked, this, &CSuperAdminDlg::OnJournalSearch);
    connect(journalDelete, &QPushButton::clicked, this, &CSuperAdminDlg::OnJournalDelete);
    connect(categorySearch, &QPushButton::clicked, this,
            [this] { OnStockSearch(StockFilter::Category); });
    connect(goodsSearch, &QPushButton::clicked, this,
            [this] { OnStockSearch(StockFilter::Goods); });
    connect(all, &QPushButton::clicked, this, [this] { OnStockSearch(StockFilter::All); });
    // This keeps the editor in step with the list: a chosen row puts its texts into the fields.
    connect(stock_, &CReportList::rowChosen, this, &CSuperAdminDlg::OnStockRowChosen);
    connect(change, &QPushButton::clicked, this, &CSuperAdminDlg::OnChangeStock);
    connect(del, &QPushButton::clicked, this, &CSuperAdminDlg::OnDeleteStock);
    connect(log, &QPushButton::clicked, this, &CSuperAdminDlg::OnShowLog);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Enter runs the button of the field being edited: it becomes the default button while
    // the field has the focus.
    MakeDefaultOnFocus(date_, journalSearch);
    MakeDefaultOnFocus(goodsText_, journalSearch);
    MakeDefaultOnFocus(categoryText_, categorySearch);
    MakeDefaultOnFocus(stockGoodsText_, goodsSearch);
    // Both editable fields lead to 修改. No field is paired with a 删除 button, so Enter in a field
    // does not start a deletion.
    MakeDefaultOnFocus(quantity_, change);
    MakeDefaultOnFocus(value_, change);
}

// Records the pair in defaults_ and watches the field, so that eventFilter can find its button. A
// date edit adds further pairs for its child widgets, all with the same button.
void CSuperAdminDlg::MakeDefaultOnFocus(QWidget* field, QPushButton* button) {
    defaults_.emplace_back(field, button);
    field->installEventFilter(this);
    if (auto* date = qobject_cast<QDateEdit*>(field)) {
        // The date edit's own line edit gets the focus and the key presses.
        for (QObject* child : date->children())
            if (auto* w = qobject_cast<QWidget*>(child)) {
                w->installEventFilter(this);
                defaults_.emplace_back(w, button);
            }
    }
}

// When a registered field gets the focus, its button becomes the default one. The event is passed
// on to the base class, so the field still receives its focus as usual.
bool CSuperAdminDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (const auto& [field, button] : defaults_) {
            if (field == watched) {
                // The mark is taken from the dialog's other buttons first, so that one default
                // button remains.
                for (auto* b : findChildren<QPushButton*>()) b->setDefault(false);
                button->setDefault(true);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The old rows go before anything can fail, so a failed search leaves an empty list and not the
// result of an earlier one.
void CSuperAdminDlg::OnJournalSearch() {
    journal_->Clear();
    if (!state_.database)
        return;
    const QDate d = date_->date();
    const JournalSearch found = SearchJournal(
        *state_.database, in_->isChecked() ? StockDirection::In : StockDirection::Out,
        DateTime::Make(d.year(), d.month(), d.day()), goodsText_->text().toStdString());
    // The table is remembered with the rows because the user may switch between 入库 and 出库
    // afterwards. A deletion must go to the table the listed rows came from, not to the one the
    // radio buttons name now.
    journalTable_ = found.table;
    if (!found.rows) {
        MessageService::Warn(this, Q(found.message));
        return;
    }
    for (const JournalLineRow& l : *found.rows) {
        journal_->AppendRow({Q(DateText(l.date)),  // the date as every other view writes it
                             Q(l.voucher), Q(l.category), Q(l.goods), Q(l.code), Q(l.batch),
                             Q(l.mode), Q(FormatWithDecimals(l.price, state_.priceDecimals)),
                             Q(FormatWithDecimals(l.quantity, state_.quantityDecimals)),
                             Money(l.total), Q(l.unit), Q(l.partner), Q(l.remark),
                             QString::number(l.no)});
    }
}

// Deletes the selected journal line after a question that names it by date, voucher, category,
// goods and batch.
void CSuperAdminDlg::OnJournalDelete() {
    const int row = journal_->SelectedRow();
    if (row < 0) {
        MessageService::Warn(this, QString::fromUtf8(maintext::kSelectFirst));
        return;
    }
    const auto text = [&](int c) { return journal_->Text(row, c).toStdString(); };
    if (!MessageService::AskYesNo(this,
                                  Q(FillText(maintext::kDeleteLineQuestion,
                                             {text(0), text(1), text(2), text(3), text(5)})),
                                  QStringLiteral("警告")))
        return;
    // The number in column 13 identifies the line together with journalTable_, so neither will do
    // without the other.
    const MaintenanceResult r =
        DeleteJournalLine(*state_.database, journalTable_, journal_->Text(row, 13).toLong());
    if (!r.ok) {
        MessageService::Warn(this, Q(r.message));
        return;
    }
    // The row leaves the list once the database has dropped the line; after a refusal it stays.
    journal_->RemoveRow(row);
}

// The three buttons differ in the texts they pass on. With "A" as category and "B" as goods, the
// category search passes "A" and an empty goods text, the goods search passes both, and 查询全部
// passes two empty texts.
void CSuperAdminDlg::OnStockSearch(StockFilter filter) {
    stock_->Clear();
    if (!state_.database)
        return;
    const std::string category =
        filter == StockFilter::All ? std::string() : categoryText_->text().toStdString();
    const std::string goods =
        filter == StockFilter::Goods ? stockGoodsText_->text().toStdString() : std::string();
    const auto rows = SearchStock(*state_.database, category, goods);
    // This tells a failed search from one that found nothing; the latter gives an empty list
    // without a warning.
    if (!rows) {
        MessageService::Warn(this, QString::fromUtf8(maintext::kStockCannotOpenChange));
        return;
    }
    // The editor belonged to the rows of the last search.
    stockLines_.clear();
    chosenNo_ = -1;
    for (QLineEdit* e : {category_, goods_, batch_, quantity_, value_}) e->clear();
    for (const StockLineRow& l : *rows) {
        stock_->AppendRow({Q(l.category), Q(l.goods), Q(l.batch),
                           Q(FormatWithDecimals(l.quantity, state_.quantityDecimals)),
                           Money(l.total), Q(l.unit), QString::number(l.no)});
        // The list holds formatted text, so the stored numbers are kept here by line number. With
        // two decimals, 1.2341 is listed as 1.23 while the full value stays in this map.
        stockLines_[l.no] = l;
    }
}

// Copies the row into the editor and notes what was shown. A negative row means none is chosen and
// leaves the editor alone.
void CSuperAdminDlg::OnStockRowChosen(int row) {
    if (row < 0)
        return;
    category_->setText(stock_->Text(row, 0));
    goods_->setText(stock_->Text(row, 1));
    batch_->setText(stock_->Text(row, 2));
    quantity_->setText(stock_->Text(row, 3));
    value_->setText(stock_->Text(row, 4));
    // These texts are what OnChangeStock compares with, so they are taken from the fields
    // themselves, right after filling them.
    shownQuantity_ = quantity_->text();
    shownValue_ = value_->text();
    chosenNo_ = stock_->Text(row, 6).toLong();
}

// Writes the edited quantity, total value or both to the selected stock line, then brings the
// stored row, the list and the editor into line with it.
void CSuperAdminDlg::OnChangeStock() {
    const int row = stock_->SelectedRow();
    if (row < 0) {
        MessageService::Warn(this, QString::fromUtf8(maintext::kSelectFirst));
        return;
    }
    const long no = stock_->Text(row, 6).toLong();
    // The number must belong to a row of the last search, since the values left untouched are
    // taken from that stored row.
    const auto stored = stockLines_.find(no);
    if (stored == stockLines_.end()) {
        MessageService::Warn(this, QString::fromUtf8(maintext::kSelectFirst));
        return;
    }
    // Only a field whose text the user changed is written; the other keeps its stored value.
    // The editor holds the chosen row's texts only when that row is the one selected.
    const bool editorOfRow = no == chosenNo_;
    bool valid = true;
    // Gives no value for an untouched field and the typed number otherwise. Writing an untouched
    // text back would replace the stored value with its rounded display. If the editor does not
    // belong to the selected row, both texts count as typed.
    const auto edited = [&](QLineEdit* field, const QString& shown) -> std::optional<double> {
        if (editorOfRow && field->text() == shown)
            return std::nullopt;
        bool ok = false;
        const double v = field->text().trimmed().toDouble(&ok);
        valid = valid && ok;
        return v;
    };
    // If 10.00 and 250.00 were shown and the user types 12 as quantity, quantity holds 12 and
    // value stays empty.
    const std::optional<double> quantity = edited(quantity_, shownQuantity_);
    const std::optional<double> value = edited(value_, shownValue_);
    if (!valid) {
        MessageService::Warn(this, QStringLiteral("请输入一个数字。"));
        return;
    }
    const auto text = [&](int c) { return stock_->Text(row, c).toStdString(); };
    if (!MessageService::AskYesNo(
            this, Q(FillText(maintext::kChangeStockQuestion, {text(0), text(1), text(2)})),
            QStringLiteral("警告")))
        return;
    const MaintenanceResult r = ChangeStockLine(*state_.database, no, quantity, value);
    if (!r.ok) {
        MessageService::Warn(this, Q(r.message));
        return;
    }
    StockLineRow& line = stored->second;
    // A field without a new value keeps its stored number in full, not the figure shown.
    line.quantity = quantity.value_or(line.quantity);
    line.total = value.value_or(line.total);
    stock_->SetText(row, 3, Q(FormatWithDecimals(line.quantity, state_.quantityDecimals)));
    stock_->SetText(row, 4, Money(line.total));
    // Loads the editor again from the list, so a typed 12 takes on the listed format. Otherwise it
    // would still differ from the remembered text and count as edited at the next change.
    OnStockRowChosen(row);
}

// Deletes the selected stock line by its line number, after a question that names category, goods
// and batch.
void CSuperAdminDlg::OnDeleteStock() {
    const int row = stock_->SelectedRow();
    if (row < 0) {
        MessageService::Warn(this, QString::fromUtf8(maintext::kSelectFirst));
        return;
    }
    const auto text = [&](int c) { return stock_->Text(row, c).toStdString(); };
    if (!MessageService::AskYesNo(
            this, Q(FillText(maintext::kDeleteStockQuestion, {text(0), text(1), text(2)})),
            QStringLiteral("警告")))
        return;
    const MaintenanceResult r = DeleteStockLine(*state_.database, stock_->Text(row, 6).toLong());
    if (!r.ok) {
        MessageService::Warn(this, Q(r.message));
        return;
    }
    stock_->RemoveRow(row);
    // The editor's line is gone, so the editor is tied to no row. Its fields are emptied after the
    // row is removed, so they end up blank whatever the removal does to the selection.
    chosenNo_ = -1;
    for (QLineEdit* e : {category_, goods_, batch_, quantity_, value_}) e->clear();
}

// The log dialog is made anew each time and searches as it opens, so it includes what was logged
// by the steps taken here before. exec holds this dialog until it is closed.
void CSuperAdminDlg::OnShowLog() {
    CLogViewDlg log(state_, this);
    log.exec();
}

}  // namespace kestrel
