#include "gui/stock/StockVoucherForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/common/AppState.h"
#include "core/print/PrintFormat.h"
#include "core/stock/QuantityExpression.h"
#include "gui/stock/VoucherTableModel.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/DateField.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/StatusLine.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

namespace {

const char* const kHintText =
    "    此窗口中有些项只能从下拉列表中选择，不能直接输入。如果您想改变这些设置，请点击菜单"
    "“管理”，应用其中的各项功能对基本信息进行设置。然后重新打开此窗口即可看到修改后的结果。";

// The voucher date: Tab goes on to the next field rather than through the date's sections
// (the arrow keys still move between year, month and day).
class VoucherDateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

}  // namespace

void MarkShownOnly(QLineEdit* edit) {
    // Read-only values look like the dialog, not like fields to type into.
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    edit->setPalette(p);
}

QLabel* FieldLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

void AddSortedItem(QComboBox* combo, const QString& text) {
    combo->insertItem(ui::SortedInsertIndex(combo, text), text);
}

StockVoucherForm::StockVoucherForm(StockDirection direction, const VoucherFormIds& ids,
                                   AppState& state, std::function<void()> showReportView,
                                   QWidget* parent)
    : QDialog(parent),
      direction_(direction),
      ids_(ids),
      state_(state),
      showReportView_(std::move(showReportView)),
      openVoucher_(direction) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(true);
    if (state_.database && state_.catalog)
        ledger_ = std::make_unique<StockLedger>(state_);
}

StockVoucherForm::~StockVoucherForm() {
    // Hiding the window at destruction makes the goods fields report a last edit; nothing of
    // the form may run any more by then.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    QObject::disconnect(&nameAuto_, nullptr, this, nullptr);
    QObject::disconnect(&codeAuto_, nullptr, this, nullptr);
}

void StockVoucherForm::BuildForm() {
    BuildControls();
    OpenForm();
}

void StockVoucherForm::BuildControls() {
    const bool in = direction_ == StockDirection::In;

    hint_ = new QPlainTextEdit(QString::fromUtf8(kHintText));
    hint_->setReadOnly(true);
    hint_->setFocusPolicy(Qt::NoFocus);
    hint_->setFrameShape(QFrame::StyledPanel);
    hint_->setFixedHeight(hint_->fontMetrics().lineSpacing() * 2 + 14);
    SetControlId(hint_, ids_.hint);

    date_ = new VoucherDateEdit(QDate::currentDate());
    date_->setCalendarPopup(true);
    ui::SetUpDateField(date_);
    SetControlId(date_, ids_.date);

    mode_ = new QComboBox;
    SetControlId(mode_, ids_.mode);
    partner_ = new QComboBox;
    SetControlId(partner_, ids_.partner);
    category_ = new QComboBox;
    SetControlId(category_, ids_.category);

    goodsName_ = new QComboBox;
    goodsName_->setEditable(true);
    goodsName_->setInsertPolicy(QComboBox::NoInsert);
    SetControlId(goodsName_, ids_.goodsName);
    goodsCode_ = new QComboBox;
    goodsCode_->setEditable(true);
    goodsCode_->setInsertPolicy(QComboBox::NoInsert);
    SetControlId(goodsCode_, ids_.goodsCode);

    // Decimal-number fields accept what can become a number while typing; ReadLine refuses
    // anything else when the line is posted.
    auto* numberValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^\\s*[+-]?\\d*\\.?\\d*([eE][+-]?\\d*)?\\s*$")), this);
    auto numberEdit = [&](int id) {
        auto* e = new QLineEdit(QStringLiteral("0"));
        e->setValidator(numberValidator);
        e->setAlignment(Qt::AlignRight);
        SetControlId(e, id);
        return e;
    };
    price_ = numberEdit(ids_.price);
    quantity_ = numberEdit(ids_.quantity);
    // The quantity also takes a till's arithmetic ("12*6"), worked out when it is left.
    quantity_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[\\s0-9.+\\-*/()eE]*$")), this));
    amount_ = numberEdit(ids_.amount);
    amount_->setText(QStringLiteral("0"));
    unit_ = new QLineEdit;
    unit_->setReadOnly(true);
    unit_->setFocusPolicy(Qt::ClickFocus);
    unit_->setMaximumWidth(70);
    unit_->setAlignment(Qt::AlignHCenter);
    SetControlId(unit_, ids_.unit);
    MarkShownOnly(unit_);

    operator_ = new QLineEdit;
    SetControlId(operator_, ids_.operatorName);
    person1_ = new QComboBox;
    SetControlId(person1_, ids_.person1);
    approver_ = new QComboBox;
    SetControlId(approver_, ids_.approver);
    voucher_ = new QLineEdit;
    SetControlId(voucher_, ids_.voucher);
    remark_ = new QLineEdit;
    SetControlId(remark_, ids_.remark);

    loadNumber_ = new QLineEdit;
    loadNumber_->setMaximumWidth(160);
    SetControlId(loadNumber_, ids_.loadNumber);
    loadButton_ = new QPushButton(QStringLiteral("导入"));
    SetControlId(loadButton_, ids_.load);
    newVoucherButton_ = new QPushButton(QStringLiteral("新单据"));
    SetControlId(newVoucherButton_, ids_.newVoucher);

    postButton_ = new QPushButton(in ? QStringLiteral("入库") : QStringLiteral("出库"));
    postButton_->setDefault(true);
    SetControlId(postButton_, ids_.post);
    undoButton_ = new QPushButton(QStringLiteral("撤消"));
    SetControlId(undoButton_, ids_.undo);
    printButton_ = new QPushButton(QStringLiteral("打印"));
    SetControlId(printButton_, ids_.print);
    previewButton_ = new QPushButton(QStringLiteral("预览"));
    SetControlId(previewButton_, ids_.preview);
    exportButton_ = new QPushButton(QStringLiteral("导出"));
    SetControlId(exportButton_, ids_.exportButton);
    closeButton_ = new QPushButton(QStringLiteral("关闭"));
    SetControlId(closeButton_, ids_.close);
    // Export is connected by the export part.
    exportButton_->setEnabled(false);
    for (QPushButton* b : {loadButton_, newVoucherButton_, undoButton_, printButton_,
                           previewButton_, exportButton_, closeButton_})
        b->setAutoDefault(false);

    status_ = new QLabel;
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setContentsMargins(4, 1, 4, 1);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setMinimumWidth(260);
    SetControlId(status_, ids_.status);

    // The scanner's field: it has the focus whenever a line is to be begun.
    barcode_ = new QLineEdit;
    barcode_->setMaxLength(64);
    barcode_->setMaximumWidth(260);
    barcode_->setPlaceholderText(QStringLiteral("扫描或输入条码后按回车"));
    SetControlId(barcode_, ids_.barcode);

    BuildList();

    // Fields: five rows of label/field pairs in four columns.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    auto put = [&](int row, int pair, const QString& label, QWidget* field, int pairSpan = 1) {
        grid->addWidget(FieldLabel(label, field), row, pair * 2);
        grid->addWidget(field, row, pair * 2 + 1, 1, pairSpan * 2 - 1);
    };
    put(0, 0, in ? QStringLiteral("入库时间：") : QStringLiteral("出库时间："), date_);
    put(0, 1, in ? QStringLiteral("入库方式：") : QStringLiteral("出库方式："), mode_);
    put(0, 2, QStringLiteral("对方单位："), partner_, 2);
    put(1, 0, QStringLiteral("所属分类："), category_);
    put(1, 1, QStringLiteral("货品名称："), goodsName_);
    put(1, 2, QStringLiteral("货品编号："), goodsCode_);
    put(kFieldRowPrice, 0, QStringLiteral("单价："), price_);
    {
        auto* quantityBox = new QHBoxLayout;
        quantityBox->setContentsMargins(0, 0, 0, 0);
        quantityBox->addWidget(quantity_, 1);
        quantityBox->addWidget(unit_);
        grid->addWidget(FieldLabel(QStringLiteral("数量："), quantity_), kFieldRowPrice, 2);
        grid->addLayout(quantityBox, kFieldRowPrice, 3);
    }
    put(kFieldRowPrice, 2, QStringLiteral("合计："), amount_);
    put(kFieldRowStaff, 0, QStringLiteral("操作员："), operator_);
    put(kFieldRowStaff, 1, in ? QStringLiteral("采购员：") : QStringLiteral("销售员："), person1_);
    put(kFieldRowStaff, 2, QStringLiteral("审批人："), approver_);
    AddDirectionFields(grid);  // batch number, voucher number, remark and the direction's own
    for (int c = 1; c < 8; c += 2) grid->setColumnStretch(c, 1);

    auto* loadRow = new QHBoxLayout;
    auto* listCaption =
        new QLabel(in ? QStringLiteral("入库单明细") : QStringLiteral("出库单明细"));
    QFont captionFont = listCaption->font();
    captionFont.setBold(true);
    listCaption->setFont(captionFont);
    loadRow->addWidget(listCaption);
    loadRow->addStretch(1);
    loadRow->addWidget(new QLabel(QStringLiteral("按单号导入：")));
    loadRow->addWidget(loadNumber_);
    loadRow->addWidget(loadButton_);
    loadRow->addWidget(newVoucherButton_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    for (QPushButton* b :
         {postButton_, undoButton_, printButton_, previewButton_, exportButton_, closeButton_})
        buttons->addWidget(b);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 8);
    root->setSpacing(8);
    root->addWidget(hint_);
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(FieldLabel(QStringLiteral("条码："), barcode_));
    scanRow->addWidget(barcode_, 1);
    scanRow->addStretch(2);
    root->addLayout(scanRow);
    root->addLayout(grid);
    root->addLayout(loadRow);
    root->addWidget(list_, 1);
    root->addLayout(buttons);

    // Keyboard order follows the form: the voucher fields row by row, the list, the buttons.
    std::vector<QWidget*> order = {barcode_,   date_,      mode_,        partner_, category_,
                                   goodsName_, goodsCode_, BatchField(), price_,   quantity_,
                                   amount_,    operator_,  person1_,     approver_};
    if (in) {
        order.push_back(voucher_);
        order.push_back(remark_);
    } else {
        order.push_back(remark_);
        order.push_back(voucher_);
    }
    for (QWidget* w : {static_cast<QWidget*>(loadNumber_), static_cast<QWidget*>(loadButton_),
                       static_cast<QWidget*>(newVoucherButton_), static_cast<QWidget*>(list_),
                       static_cast<QWidget*>(postButton_), static_cast<QWidget*>(undoButton_),
                       static_cast<QWidget*>(printButton_), static_cast<QWidget*>(previewButton_),
                       static_cast<QWidget*>(exportButton_), static_cast<QWidget*>(closeButton_)})
        order.push_back(w);
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // Signals, in one place.
    connect(postButton_, &QPushButton::clicked, this, [this] { PostLine(); });
    connect(undoButton_, &QPushButton::clicked, this, [this] { OnUndo(); });
    connect(loadButton_, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(newVoucherButton_, &QPushButton::clicked, this, [this] { OnNewVoucher(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { OnClose(); });
    // The voucher prints where the form is; the pane of the main window stays as it is.
    connect(printButton_, &QPushButton::clicked, this,
            [this] { PrintSource(PrintDialogParent(this), true); });
    connect(previewButton_, &QPushButton::clicked, this,
            [this] { PreviewSource(PrintDialogParent(this)); });
    connect(category_, &QComboBox::currentIndexChanged, this, [this] { RefillGoods(); });
    connect(goodsName_, &QComboBox::activated, this,
            [this](int index) { TakeGoodsByName(goodsName_->itemText(index)); });
    connect(goodsCode_, &QComboBox::activated, this,
            [this](int index) { TakeGoodsByCode(goodsCode_->itemText(index)); });
    connect(goodsName_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { TakeGoodsByName(text); });
    connect(goodsCode_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { TakeGoodsByCode(text); });
    connect(quantity_, &QLineEdit::editingFinished, this, [this] { TakeQuantityArithmetic(); });
    connect(quantity_, &QLineEdit::textEdited, this, [this] { quantityNote_.clear(); });
    connect(&scanWatcher_, &ui::ScanKeyWatcher::scanned, this,
            [this](const QString& code) { OnScan(code); });
    connect(price_, &QLineEdit::textChanged, this, [this] { RecomputeAmount(); });
    connect(quantity_, &QLineEdit::textChanged, this, [this] { RecomputeAmount(); });
    connect(&nameAuto_, &ui::CAutoCombo::typeAheadMatch, this,
            [this](int tag) { OnTypeAhead(tag); });
    connect(&codeAuto_, &ui::CAutoCombo::typeAheadMatch, this,
            [this](int tag) { OnTypeAhead(tag); });

    // The type-ahead fields take over the two goods combos.
    nameAuto_.SubclassControl(goodsName_);
    nameAuto_.SetupDropList();
    nameAuto_.SetSortedList(true);
    codeAuto_.SubclassControl(goodsCode_);
    codeAuto_.SetupDropList();
    // Watched after the type-ahead fields, so that a scan's Enter is seen before they see it.
    scanWatcher_.SetCodeField(barcode_);
    scanWatcher_.WatchChildren(this);
}

void StockVoucherForm::BuildList() {
    const std::vector<VoucherColumnSpec> columns = VoucherListColumns(direction_);
    model_ = new VoucherTableModel(openVoucher_, this);
    list_ = new QTableView;
    list_->setModel(model_);
    SetControlId(list_, ids_.list);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setShowGrid(true);
    list_->setTabKeyNavigation(false);  // Tab leaves the list for the buttons
    list_->setWordWrap(false);
    list_->setAlternatingRowColors(true);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 8);
    list_->horizontalHeader()->setSectionsMovable(true);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->setMinimumHeight(180);
    for (int c = 0; c < int(columns.size()); ++c) {
        int width = columns[size_t(c)].width;
        // The date column keeps its whole text in the font in use.
        if (c == voucher_col::Date)
            width = std::max(
                width,
                list_->fontMetrics().horizontalAdvance(QStringLiteral("0000年00月00日")) + 12);
        list_->setColumnWidth(c, width);
        if (columns[size_t(c)].width == 0)
            list_->setColumnHidden(c, true);
    }
}

void StockVoucherForm::OpenForm() {
    const bool in = direction_ == StockDirection::In;
    setObjectName(in ? QStringLiteral("CStockInDlg") : QStringLiteral("CStockOutDlg"));
    setProperty("resourceId", in ? 155 : 149);
    setWindowTitle(in ? QStringLiteral("入库") : QStringLiteral("出库"));

    // 1. The empty totals row.
    openVoucher_.SetDecimals(Decimals());
    ShowVoucher();
    // 2. Notification tags of the type-ahead fields.
    nameAuto_.SetNotificationTag(1);
    codeAuto_.SetNotificationTag(0);

    if (state_.database) {
        CADODataBase& db = *state_.database;
        // 3. Partners.
        partners_ = LoadPartnerList(db, direction_);
        for (const PartnerEntry& p : partners_) AddSortedItem(partner_, Text(p.name));
        // Modes, approvers and purchasers/sellers.
        for (const std::string& m : LoadModeNames(db, direction_)) mode_->addItem(Text(m));
        approver_->addItem(QString());
        for (const std::string& n : LoadStaffNames(db, StaffRole::Approver))
            approver_->addItem(Text(n));
        person1_->addItem(QString());
        for (const std::string& n :
             LoadStaffNames(db, in ? StaffRole::Purchaser : StaffRole::Seller))
            AddSortedItem(person1_, Text(n));
        approver_->setCurrentIndex(0);
        person1_->setCurrentIndex(0);
        AfterOpening();  // the stock-out form reads its stock list here
        // 4. Goods and categories; each category once, the first one selected.
        goods_ = LoadGoodsList(db);
        MakeGoodsKeys();
        const QSignalBlocker block(category_);
        std::string previous;
        for (size_t i = 0; i < goods_.size(); ++i) {
            if (i == 0 || goods_[i].category != previous)
                AddSortedItem(category_, Text(goods_[i].category));
            previous = goods_[i].category;
        }
        AddAllCategoriesItem();
    }
    if (category_->count() > 1) {
        {
            const QSignalBlocker block(category_);
            category_->setCurrentIndex(1);  // the first category, after 全部
        }
        RefillGoods();
    }

    // 7, 8. Date, hint, centring.
    date_->setDate(QDate::currentDate());

    // 9. Settings.
    if (!state_.batchNumbers)
        BatchField()->setEnabled(false);
    voucher_->setReadOnly(!state_.userVoucherNumbers);
    if (state_.loginIsOperator) {
        operator_->setReadOnly(true);
        operator_->setText(Text(state_.loginName));
    } else {
        operator_->setReadOnly(false);
        operator_->clear();
    }
    // 10. First mode and first partner.
    if (mode_->count() > 0)
        mode_->setCurrentIndex(0);
    if (partner_->count() > 0)
        partner_->setCurrentIndex(0);
    ApplyRememberedChoices();

    if (!ledger_)
        SetStatus(QStringLiteral("数据库没有打开，不能录入单据！"));

    resize(1040, 660);
    CentreOverOwner();
    barcode_->setFocus();
}

void StockVoucherForm::CentreOverOwner() {
    QWidget* owner = parentWidget();
    QRect area = owner ? owner->frameGeometry() : QRect();
    if (area.isEmpty() && screen())
        area = screen()->availableGeometry();
    if (area.isEmpty())
        return;
    QPoint place = area.center() - QPoint(width() / 2, height() / 2);
    // A form opened while others are open steps down and to the right of them, so that no
    // form hides another exactly.
    if (owner) {
        const QList<StockVoucherForm*> others =
            owner->findChildren<StockVoucherForm*>(Qt::FindDirectChildrenOnly);
        for (int step = 0; step < 20; ++step) {
            const bool taken = std::any_of(others.begin(), others.end(), [&](QWidget* w) {
                return w != this && w->isVisible() && w->pos() == place;
            });
            if (!taken)
                break;
            place += QPoint(28, 28);
        }
    }
    move(place);
}

DisplayDecimals StockVoucherForm::Decimals() const {
    return {state_.quantityDecimals, state_.priceDecimals};
}

void StockVoucherForm::RecomputeAmount() {
    const double price = NumberOfText(Utf8(price_->text()));
    const QuantityValue typed = EvaluateQuantity(Utf8(quantity_->text()));
    const double quantity = typed.ok ? typed.value : NumberOfText(Utf8(quantity_->text()));
    amount_->setText(Text(FormatAmountText(quantity * price)));
}

QString StockVoucherForm::SelectedGoodsName() const {
    const int index = goodsName_->currentIndex();
    if (index >= 0 && goodsName_->itemText(index) == goodsName_->currentText())
        return goodsName_->itemText(index);
    return goodsName_->currentText();
}

bool StockVoucherForm::TakeQuantityArithmetic() {
    const QString typed = quantity_->text();
    const QuantityValue value = EvaluateQuantity(Utf8(typed));
    if (!value.ok)
        return IsNumberText(Utf8(typed));
    if (!value.arithmetic)
        return true;
    const QString result = Text(FieldNumberText(value.value));
    quantity_->setText(result);
    quantityNote_ = QStringLiteral("数量 %1 = %2").arg(typed.simplified(), result);
    SetStatus(quantityNote_);
    return true;
}

bool StockVoucherForm::ReadLine(JournalLine& line) {
    TakeQuantityArithmetic();
    for (QLineEdit* e : {price_, quantity_, amount_}) {
        if (!IsNumberText(Utf8(e->text()))) {
            MessageService::Warn(this, QStringLiteral("请输入一个数字。"));
            e->setFocus();
            e->selectAll();
            return false;
        }
    }
    const QDate d = date_->date();
    line.date = DateTime::Make(d.year(), d.month(), d.day());
    line.category = Utf8(category_->currentText());
    line.goods = Utf8(goodsName_->currentText());
    line.code = Utf8(goodsCode_->currentText());
    line.batch = Utf8(BatchText());
    line.mode = Utf8(mode_->currentText());
    line.unit = Utf8(unit_->text());
    line.price = NumberOfText(Utf8(price_->text()));
    line.quantity = NumberOfText(Utf8(quantity_->text()));
    line.amount = NumberOfText(Utf8(amount_->text()));
    line.partner = Utf8(partner_->currentText());
    line.operatorName = Utf8(operator_->text());
    line.person1 = Utf8(person1_->currentText());
    line.approver = Utf8(approver_->currentText());
    line.remark = Utf8(remark_->text());
    line.voucher = Utf8(voucher_->text());
    return true;
}

VoucherChoices StockVoucherForm::Choices() const {
    VoucherChoices c;
    for (int i = 0; i < mode_->count(); ++i) c.modes.push_back(Utf8(mode_->itemText(i)));
    for (const PartnerEntry& p : partners_) c.partners.push_back(p.name);
    return c;
}

bool StockVoucherForm::ConfirmFutureDate(const VoucherCheckResult& check) {
    if (!check.askFutureDate)
        return true;
    if (MessageService::AskYesNo(this, Text(check.futureDateQuestion),
                                 QString::fromUtf8(kFutureDateCaption)))
        return true;
    // Nothing was posted: clear the line so that an earlier result is not taken for this one.
    SetStatus(QString());
    return false;
}

void StockVoucherForm::TakeVoucherNumber(const std::string& number) {
    // The field shows the number the ledger gave or kept for the voucher; when the user manages
    // the numbers that is always the one typed. A number handed back (the line failed and
    // another voucher has taken it) leaves the field empty, so the next attempt takes a new one.
    voucher_->setText(Text(number));
}

void StockVoucherForm::AppendPostedLine(VoucherLine line) {
    RememberChoices();
    openVoucher_.Append(std::move(line), partners_);
    ShowVoucher();
    list_->scrollToBottom();
}

bool StockVoucherForm::ReserveLoadedNumber(const JournalLine& line) {
    // Only a loaded voucher can carry a number the counter has not issued; a number typed by a
    // user who manages the numbers is theirs.
    if (!loadedVoucher_ || state_.userVoucherNumbers || line.voucher.empty() || !ledger_)
        return true;
    if (line.voucher.find_first_not_of("0123456789") != std::string::npos)
        return true;
    if (ledger_->ReserveVoucherNumber(direction_, line.voucher))
        return true;
    SetStatus(direction_ == StockDirection::In ? QStringLiteral("入库操作失败！")
                                               : QStringLiteral("出库操作失败！"));
    return false;
}

void StockVoucherForm::ResetAfterPosting() {
    quantity_->setText(QStringLiteral("0"));  // the line amount follows: 0.00
    // The posting's text says what the quantity's arithmetic took, once.
    if (!quantityNote_.isEmpty())
        SetStatus(StatusText() + QStringLiteral("（%1）").arg(quantityNote_));
    quantityNote_.clear();
    scannedCategory_.clear();
    scannedName_.clear();
    ShowAllCategoriesAgain();
    barcode_->clear();
    barcode_->setFocus();
}

void StockVoucherForm::SetStatus(const QString& text) {
    ui::ShowStatus(status_, text);
}

QString StockVoucherForm::StatusText() const {
    return status_->text();
}

int StockVoucherForm::ListRowCount() const {
    return model_->rowCount();
}

QString StockVoucherForm::ListText(int row, int column) const {
    return model_->Text(row, column);
}

int StockVoucherForm::ListColumnWidth(int column) const {
    return VoucherListColumns(direction_).at(size_t(column)).width;
}

void StockVoucherForm::ShowVoucher() {
    list_->clearSelection();
    model_->Refresh();
}

bool StockVoucherForm::IsTotalsRow(int row) const {
    return model_->IsTotalsRow(row);
}

bool StockVoucherForm::MayPost() {
    if (state_.HasRight(direction_ == StockDirection::In ? RightInput : RightOutput))
        return true;
    MessageService::Warn(this, QStringLiteral("您还没有这个权限！"), QStringLiteral("无权限"));
    return false;
}

void StockVoucherForm::OperatorChanged() {
    if (state_.loginIsOperator)
        operator_->setText(Text(state_.loginName));
    AfterOperatorChanged();
}

void StockVoucherForm::OnUndo() {
    const bool in = direction_ == StockDirection::In;
    if (!MayPost())
        return;
    if (loadedVoucher_ && !state_.HasRight(in ? RightInputundo : RightOutputundo)) {
        MessageService::Warn(this, QStringLiteral("您还没有这个权限！"), QStringLiteral("无权限"));
        return;
    }
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        SetStatus(in ? QStringLiteral("请先选择一个入库记录，然后再点击撤消按钮！")
                     : QStringLiteral("请先选择一条出库记录，然后再点击撤消按钮！"));
        return;
    }
    const int row = selected.first().row();
    if (IsTotalsRow(row)) {
        SetStatus(QStringLiteral("合计行不能删除！"));
        return;
    }
    if (!ledger_)
        return;
    // The settings in force now (another dialog may have changed them since the form opened).
    ledger_->SetSettings(LedgerSettings::FromState(state_));
    const UndoRow undo = openVoucher_.UndoOf(size_t(row));
    const ConfirmQuestion confirm = [this](const std::string& question) {
        return MessageService::AskYesNo(this, Text(question));
    };
    const UndoResult result =
        in ? ledger_->UndoStockInLine(undo, confirm) : ledger_->UndoStockOutLine(undo, confirm);
    if (result.ok) {
        openVoucher_.Remove(size_t(row));
        ShowVoucher();
        SetStatus(Text(result.text));
        AfterUndo();
    } else if (result.messageBox) {
        MessageService::Warn(this, Text(result.text));
    } else {
        SetStatus(Text(result.text));
    }
}

void StockVoucherForm::OnLoad() {
    const QString number = loadNumber_->text();
    if (!MessageService::AskYesNo(this,
                                  QStringLiteral("你确实要导入单号为：%1 的记录吗？").arg(number)))
        return;
    if (!state_.database || !state_.catalog)
        return;
    VoucherValue loaded = LoadVoucher(*state_.database, *state_.catalog, direction_, Utf8(number),
                                      partners_, Decimals());
    if (loaded.Empty()) {
        // A number no journal holds is no voucher: the open voucher and its number stay, so that
        // no line is posted under a number the counter never issued.
        SetStatus(QStringLiteral("没有找到单号为 %1 的记录！").arg(number));
        return;
    }
    const size_t count = loaded.LineCount();
    openVoucher_ = std::move(loaded);
    ShowVoucher();
    voucher_->setText(number);
    loadedVoucher_ = true;
    SetStatus(QStringLiteral("已导入单号为 %1 的记录 %2 条。").arg(number).arg(count));
}

void StockVoucherForm::OnNewVoucher() {
    if (!MessageService::AskYesNo(this, QStringLiteral("您要开新单据吗？")))
        return;
    openVoucher_.Clear();
    ShowVoucher();
    voucher_->clear();
    quantity_->setText(QStringLiteral("0"));
    amount_->setText(Text(FormatAmountText(0)));
    SetStatus(QStringLiteral("已开新单据。"));
}

VoucherPrintValue StockVoucherForm::PrintedVoucher() const {
    const VoucherPrintFlags& f = printFlags;
    PrintItems items;
    items.on = {f.category, f.goods, f.code,   f.batch, f.price,
                f.quantity, f.unit,  f.amount, f.remark};
    return VoucherPrintOf(openVoucher_, items);
}

PrintJob StockVoucherForm::SourcePrintJob() {
    if (state_.database && state_.catalog) {
        const PrintItemsRead read = LoadPrintItems(*state_.database, *state_.catalog, direction_);
        if (!read.tableExists) {
            MessageService::Inform(this, QStringLiteral("请先升级数据库！"));
        } else {
            const auto& on = read.items.on;
            printFlags =
                VoucherPrintFlags{on[0], on[1], on[2], on[3], on[4], on[5], on[6], on[7], on[8]};
        }
    }
    PrintJob job;
    job.heading = CurrentPageHeading(state_);
    job.mode = direction_ == StockDirection::In ? printmode::StockIn : printmode::StockOut;
    job.voucher = PrintedVoucher();
    return job;
}

void StockVoucherForm::OnClose() {
    if (showReportView_)
        showReportView_();
    close();
}

void StockVoucherForm::reject() {
    close();
}

void StockVoucherForm::closeEvent(QCloseEvent* event) {
    event->accept();
}

}  // namespace kestrel
