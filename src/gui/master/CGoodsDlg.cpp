/*
 * Maintains the goods catalogue: searches fill a list, selecting a row copies its cells to the
 * edits and lists its pictures, and the add, change and delete buttons work from the edits.
 * catalog_ and pictures_ do the database work, after which the list is patched in place, not
 * queried again. Column 0 of a row carries an index into readRows_, the line as last read, which
 * OnChange hands over so that another user's change is noticed. Code that clears or removes rows
 * blocks signals, since a selection change would otherwise run the select handlers in mid-update.
 */
#include "gui/master/CGoodsDlg.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/common/AppState.h"
#include "core/master/MasterCommon.h"
#include "core/master/PictureFiles.h"
#include "gui/master/CPictureDlg.h"
#include "gui/master/CPictureFrame.h"
#include "gui/reports/CDepotView.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/StatusLine.h"

namespace kestrel {

namespace {

// Describes one column: heading in UTF-8, alignment and least width in pixels. OnBrowse passes the
// same headings and alignments on to the report.
struct ListColumn {
    const char* heading;
    Align align;
    int width;
};

// The goods list: eleven shown columns and the hidden goods id.
const ListColumn kGoodsColumns[] = {
    {"所属分类", Align::Left, 100}, {"货品名称", Align::Left, 200},  {"货品编码", Align::Left, 100},
    {"货品条码", Align::Left, 80},  {"计量单位", Align::Center, 50}, {"库存上限", Align::Right, 80},
    {"库存下限", Align::Right, 80}, {"入库价", Align::Right, 80},    {"出库价", Align::Right, 80},
    {"摆放货架", Align::Left, 150}, {"备注", Align::Left, 150},      {"", Align::Left, 0},
};
// The visible columns have indexes 0 to 10, so the hidden id sits at index 11. Passing this count
// to SetListCells leaves the id cell untouched.
constexpr int kShownColumns = 11;
// The list data role of a row's index into readRows_.
constexpr int kReadRowRole = Qt::UserRole + 1;
constexpr int kIdColumn = 11;

Qt::Alignment ToQt(Align align) {
    switch (align) {
        case Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case Align::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string U(const QString& text) {
    return text.toStdString();
}

// Common setup of both lists: whole rows, one at a time, no editing in place. SelectedGoodsRow and
// SelectedPictureRow rely on at most one row being selected. Sorting is not switched on here, so
// rows stay in the order they were added.
QTableWidget* MakeList(QWidget* parent, int id) {
    auto* list = new QTableWidget(parent);
    ui::SetControlId(list, id);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->setAlternatingRowColors(false);
    list->verticalHeader()->setVisible(false);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    // The user may drag columns. Cells are addressed by logical index, which dragging does not
    // change, so column 1 stays the goods name wherever it is shown.
    list->horizontalHeader()->setSectionsMovable(true);
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setStretchLastSection(false);
    return list;
}

QLineEdit* MakeEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    ui::SetControlId(edit, id);
    return edit;
}

// The C locale fixes the dot as decimal point, matching what QString::number writes in ShowFields;
// the user's locale might demand a comma instead. The validator restrains typing, not setText.
QLineEdit* MakeNumberEdit(QWidget* parent, int id) {
    QLineEdit* edit = MakeEdit(parent, id);
    auto* validator = new QDoubleValidator(edit);
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    edit->setValidator(validator);
    edit->setAlignment(Qt::AlignRight);
    edit->setText(QStringLiteral("0"));
    return edit;
}

// Auto-default is off because eventFilter chooses the default button by focus; a button that
// claimed the role by itself would interfere with that.
QPushButton* MakeButton(QWidget* parent, int id, const QString& text) {
    auto* button = new QPushButton(text, parent);
    ui::SetControlId(button, id);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// catalog_ and pictures_ are built from the dereferenced database pointer, so state.database must
// be set before the dialog is created.
CGoodsDlg::CGoodsDlg(AppState& state, ReportViewRef view, std::function<void()> showReportView,
                     QWidget* parent)
    : QDialog(parent),
      state_(state),
      view_(view),
      showReportView_(std::move(showReportView)),
      catalog_(*state.database),
      pictures_(*state.database, state.catalog) {
    setWindowTitle(QStringLiteral("货品资料"));
    setProperty("controlId", int(IDD));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Has to come before ConnectControls, which uses the widgets made here.
    BuildControls();
    ConnectControls();
}

CGoodsDlg::~CGoodsDlg() = default;

void CGoodsDlg::BuildControls() {
    // Widgets are made in the order the Tab key visits them.
    auto* searchCategoryLabel = new QLabel(QStringLiteral("按分类查询："), this);
    searchCategoryEdit_ = MakeEdit(this, IdSearchCategoryEdit);
    searchCategoryButton_ = MakeButton(this, IdSearchCategory, QStringLiteral("查询"));
    auto* searchGoodsLabel = new QLabel(QStringLiteral("按货品查询："), this);
    searchGoodsEdit_ = MakeEdit(this, IdSearchGoodsEdit);
    searchGoodsButton_ = MakeButton(this, IdSearchGoods, QStringLiteral("查询"));
    showAllButton_ = MakeButton(this, IdShowAll, QStringLiteral("查询全部"));
    searchCategoryLabel->setBuddy(searchCategoryEdit_);
    searchGoodsLabel->setBuddy(searchGoodsEdit_);

    goodsList_ = MakeList(this, IdGoodsList);
    goodsList_->setColumnCount(12);
    for (int c = 0; c < 12; ++c) {
        auto* header = new QTableWidgetItem(QString::fromUtf8(kGoodsColumns[c].heading));
        header->setTextAlignment(ToQt(kGoodsColumns[c].align));
        goodsList_->setHorizontalHeaderItem(c, header);
        // The given width, or wider where this font needs it for the heading.
        const int headingWidth =
            goodsList_->horizontalHeader()->fontMetrics().horizontalAdvance(header->text()) + 16;
        // A column given 80 pixels whose heading measures 90 in this font becomes 90 + 16 = 106
        // wide.
        goodsList_->setColumnWidth(c, std::max(kGoodsColumns[c].width, headingWidth));
    }
    goodsList_->setColumnHidden(kIdColumn, true);

    // Fields of one goods line.
    auto* fieldsBox = new QGroupBox(QStringLiteral("货品资料"), this);
    auto* fieldGrid = new QGridLayout(fieldsBox);
    fieldGrid->setHorizontalSpacing(8);
    fieldGrid->setVerticalSpacing(6);
    // Each field column takes two grid columns, label then edit: column 1 puts its label in grid
    // column 2 and its edit in 3. The remark's span of 3 covers grid columns 1 to 3, the full
    // width beside its label.
    auto addField = [&](int row, int col, const char* label, QLineEdit* edit, int span = 1) {
        auto* l = new QLabel(QString::fromUtf8(label), fieldsBox);
        l->setBuddy(edit);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fieldGrid->addWidget(l, row, col * 2);
        fieldGrid->addWidget(edit, row, col * 2 + 1, 1, span);
    };
    groupEdit_ = MakeEdit(fieldsBox, IdGroup);
    addField(0, 0, "所属分类：", groupEdit_);
    nameEdit_ = MakeEdit(fieldsBox, IdName);
    addField(0, 1, "货品名称：", nameEdit_);
    numberEdit_ = MakeEdit(fieldsBox, IdNumber);
    addField(1, 0, "货品编码：", numberEdit_);
    entryEdit_ = MakeEdit(fieldsBox, IdEntry);
    addField(1, 1, "货品条码：", entryEdit_);
    unitEdit_ = MakeEdit(fieldsBox, IdUnit);
    addField(2, 0, "计量单位：", unitEdit_);
    locationEdit_ = MakeEdit(fieldsBox, IdLocation);
    addField(2, 1, "摆放货架：", locationEdit_);
    limitUpEdit_ = MakeNumberEdit(fieldsBox, IdLimitUp);
    addField(3, 0, "库存上限：", limitUpEdit_);
    limitDownEdit_ = MakeNumberEdit(fieldsBox, IdLimitDown);
    addField(3, 1, "库存下限：", limitDownEdit_);
    inPriceEdit_ = MakeNumberEdit(fieldsBox, IdInPrice);
    addField(4, 0, "入库价：", inPriceEdit_);
    outPriceEdit_ = MakeNumberEdit(fieldsBox, IdOutPrice);
    addField(4, 1, "出库价：", outPriceEdit_);
    remarkEdit_ = MakeEdit(fieldsBox, IdRemark);
    addField(5, 0, "备注：", remarkEdit_, 3);
    fieldGrid->setColumnStretch(1, 1);
    fieldGrid->setColumnStretch(3, 1);
    fieldGrid->setRowStretch(6, 1);

    // Pictures of the selected goods line.
    auto* pictureBox = new QGroupBox(QStringLiteral("货品图片"), this);
    auto* pictureLayout = new QHBoxLayout(pictureBox);
    auto* pictureLeft = new QVBoxLayout;
    pictureList_ = MakeList(pictureBox, IdPictureList);
    pictureList_->setColumnCount(2);
    pictureList_->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("路径")));
    pictureList_->horizontalHeaderItem(0)->setTextAlignment(ToQt(Align::Left));
    pictureList_->setHorizontalHeaderItem(1, new QTableWidgetItem(QString()));
    pictureList_->setColumnWidth(0, 200);
    // The hidden column holds the picture's number, by which OnDeletePicture deletes it.
    pictureList_->setColumnHidden(1, true);
    pictureList_->horizontalHeader()->setStretchLastSection(true);
    pictureList_->setMinimumWidth(210);
    auto* pictureButtons = new QHBoxLayout;
    addPictureButton_ = MakeButton(pictureBox, IdAddPicture, QStringLiteral("添加"));
    deletePictureButton_ = MakeButton(pictureBox, IdDeletePicture, QStringLiteral("删除"));
    pictureButtons->addWidget(addPictureButton_);
    pictureButtons->addWidget(deletePictureButton_);
    pictureButtons->addStretch(1);
    pictureLeft->addWidget(pictureList_, 1);
    pictureLeft->addLayout(pictureButtons);
    pictureFrame_ = new CPictureFrame(pictureBox);
    ui::SetControlId(pictureFrame_, IdPictureFrame);
    pictureFrame_->setFixedSize(200, 170);
    pictureLayout->addLayout(pictureLeft, 1);
    pictureLayout->addWidget(pictureFrame_, 0, Qt::AlignTop);

    // Actions and the status line.
    addButton_ = MakeButton(this, IdAdd, QStringLiteral("添加"));
    changeButton_ = MakeButton(this, IdChange, QStringLiteral("修改"));
    deleteButton_ = MakeButton(this, IdDelete, QStringLiteral("删除"));
    browseButton_ = MakeButton(this, IdBrowse, QStringLiteral("浏览模式"));
    statusEdit_ = MakeEdit(this, IdStatus);
    statusEdit_->setReadOnly(true);
    statusEdit_->setFocusPolicy(Qt::ClickFocus);
    closeButton_ = MakeButton(this, IdClose, QStringLiteral("关闭"));
    for (QPushButton* b : {addButton_, changeButton_, deleteButton_, browseButton_, closeButton_}) {
        b->setMinimumWidth(80);
    }

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchCategoryLabel);
    searchRow->addWidget(searchCategoryEdit_, 1);
    searchRow->addWidget(searchCategoryButton_);
    searchRow->addSpacing(16);
    searchRow->addWidget(searchGoodsLabel);
    searchRow->addWidget(searchGoodsEdit_, 1);
    searchRow->addWidget(searchGoodsButton_);
    searchRow->addSpacing(16);
    searchRow->addWidget(showAllButton_);

    auto* detailRow = new QHBoxLayout;
    detailRow->addWidget(fieldsBox, 3);
    detailRow->addWidget(pictureBox, 2);

    auto* statusLabel = new QLabel(QStringLiteral("状态："), this);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(addButton_);
    actionRow->addWidget(changeButton_);
    actionRow->addWidget(deleteButton_);
    actionRow->addWidget(browseButton_);
    actionRow->addSpacing(16);
    actionRow->addWidget(statusLabel);
    actionRow->addWidget(statusEdit_, 1);
    actionRow->addSpacing(16);
    actionRow->addWidget(closeButton_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(searchRow);
    main->addWidget(goodsList_, 1);
    main->addLayout(detailRow);
    main->addLayout(actionRow);

    goodsList_->setMinimumHeight(220);
    resize(1000, 640);
}

void CGoodsDlg::ConnectControls() {
    connect(searchCategoryButton_, &QPushButton::clicked, this, &CGoodsDlg::OnSearchCategory);
    connect(searchGoodsButton_, &QPushButton::clicked, this, &CGoodsDlg::OnSearchGoods);
    connect(showAllButton_, &QPushButton::clicked, this, &CGoodsDlg::OnShowAll);
    connect(addButton_, &QPushButton::clicked, this, &CGoodsDlg::OnAdd);
    connect(changeButton_, &QPushButton::clicked, this, &CGoodsDlg::OnChange);
    connect(deleteButton_, &QPushButton::clicked, this, &CGoodsDlg::OnDelete);
    connect(browseButton_, &QPushButton::clicked, this, &CGoodsDlg::OnBrowse);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    connect(addPictureButton_, &QPushButton::clicked, this, &CGoodsDlg::OnAddPicture);
    connect(deletePictureButton_, &QPushButton::clicked, this, &CGoodsDlg::OnDeletePicture);
    connect(pictureFrame_, &CPictureFrame::clicked, this, &CGoodsDlg::OnClickPictureFrame);

    // A click selects a row (its press changes the selection); clicking the selected row
    // again shows it again, and moving with the keys shows each row reached.
    connect(goodsList_, &QTableWidget::itemSelectionChanged, this, [this] {
        // Pressing on a new row raises itemSelectionChanged first and cellClicked after it. The
        // flag makes the click handler skip its turn, so the row is not loaded twice. The click
        // then clears the flag, and a further click on the same row, which changes no selection,
        // loads it again.
        goodsClickHandled_ = true;
        OnSelectGoods();
    });
    connect(goodsList_, &QTableWidget::cellClicked, this, [this](int, int) {
        if (!goodsClickHandled_)
            OnSelectGoods();
        goodsClickHandled_ = false;
    });
    connect(pictureList_, &QTableWidget::itemSelectionChanged, this, [this] {
        // The same pairing as for the goods, with a flag of its own, since selecting goods refills
        // this list and resets the flag.
        pictureClickHandled_ = true;
        OnSelectPicture();
    });
    connect(pictureList_, &QTableWidget::cellClicked, this, [this](int, int) {
        if (!pictureClickHandled_)
            OnSelectPicture();
        pictureClickHandled_ = false;
    });

    connect(entryEdit_, &QLineEdit::editingFinished, this, [this] { CheckBarcode(); });
    // A different text, typed or set by ShowFields, makes the code eligible for a warning again.
    connect(entryEdit_, &QLineEdit::textChanged, this, [this] { barcodeWarned_.clear(); });
    // The default button follows the focus: Enter in a search edit runs its search, Enter in
    // a field of the goods line adds it.
    for (QLineEdit* e : {searchCategoryEdit_, searchGoodsEdit_, groupEdit_, nameEdit_, numberEdit_,
                         entryEdit_, unitEdit_, limitUpEdit_, limitDownEdit_, locationEdit_,
                         remarkEdit_, inPriceEdit_, outPriceEdit_}) {
        e->installEventFilter(this);
    }
}

// Sees the events of the edits registered in ConnectControls. Enter in the barcode field is
// swallowed; a focus change merely moves the default button and then goes on to the base class.
bool CGoodsDlg::eventFilter(QObject* watched, QEvent* event) {
    // A scanner ends its code with Enter: in the barcode field that goes on to the next field
    // instead of adding the goods before the rest is filled in.
    if (watched == entryEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The edit never sees this key, so the check is made here. Moving the focus afterwards
            // raises editingFinished and a second CheckBarcode, which barcodeWarned_ keeps from
            // warning twice.
            CheckBarcode();
            unitEdit_->setFocus();
            unitEdit_->selectAll();
            // Returning true ends the key here. Passed on, it would reach the dialog as a press of
            // the default button, which is the add button while this field has the focus.
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        QPushButton* target = addButton_;
        if (watched == searchCategoryEdit_)
            target = searchCategoryButton_;
        if (watched == searchGoodsEdit_)
            target = searchGoodsButton_;
        // One button is left as default. All watched edits other than the two search edits lead to
        // the add button.
        for (QPushButton* b : findChildren<QPushButton*>()) b->setDefault(b == target);
    }
    return QDialog::eventFilter(watched, event);
}

// Warns, without blocking anything, when the typed code already belongs to other goods. It returns
// silently on an empty code, on one already warned about and when the query fails. If the code is
// found on goods A and B and the edits name A, then B alone is reported.
void CGoodsDlg::CheckBarcode() {
    const QString code = entryEdit_->text().trimmed();
    if (code.isEmpty() || code == barcodeWarned_ || !state_.database)
        return;
    std::vector<GoodsRow> users;
    if (!GoodsCatalog(*state_.database).FindBarcodeUsers(U(code), users))
        return;
    // The goods being edited may keep its own code.
    std::erase_if(users, [&](const GoodsRow& r) {
        return r.fields.group == U(groupEdit_->text()) && r.fields.name == U(nameEdit_->text());
    });
    if (users.empty())
        return;
    // Set before the message opens: the box takes the focus from the edit, which can raise
    // editingFinished and enter this method again.
    barcodeWarned_ = code;
    ui::MessageService::Warn(this, Q(BarcodeInUseText(U(code), users)) +
                                       QStringLiteral("。扫描这个条码时将要求选择货品。"));
}

QString CGoodsDlg::PictureRoot() const {
    return Q(state_.picturePath);
}

void CGoodsDlg::SetStatus(const std::string& text) {
    ui::ShowStatus(statusEdit_, Q(text));
}

// Returns -1 when nothing is selected. item() gives null for such a row, so callers test the
// result first.
int CGoodsDlg::SelectedGoodsRow() const {
    const QModelIndexList rows = goodsList_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int CGoodsDlg::SelectedPictureRow() const {
    const QModelIndexList rows = pictureList_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Collects the edits as they stand, with the texts untrimmed. The four numbers go through
// LeadingNumber, the same conversion OnSelectGoods applies to the cells.
GoodsFields CGoodsDlg::ReadFields() const {
    GoodsFields f;
    f.group = U(groupEdit_->text());
    f.name = U(nameEdit_->text());
    f.number = U(numberEdit_->text());
    f.entry = U(entryEdit_->text());
    f.unit = U(unitEdit_->text());
    f.limitup = master::LeadingNumber(U(limitUpEdit_->text()));
    f.limitdown = master::LeadingNumber(U(limitDownEdit_->text()));
    f.location = U(locationEdit_->text());
    f.remark = U(remarkEdit_->text());
    f.inprice = master::LeadingNumber(U(inPriceEdit_->text()));
    f.outprice = master::LeadingNumber(U(outPriceEdit_->text()));
    return f;
}

// The counterpart of ReadFields. Putting a different code into the barcode edit also clears
// barcodeWarned_ through textChanged.
void CGoodsDlg::ShowFields(const GoodsFields& f) {
    groupEdit_->setText(Q(f.group));
    nameEdit_->setText(Q(f.name));
    numberEdit_->setText(Q(f.number));
    entryEdit_->setText(Q(f.entry));
    unitEdit_->setText(Q(f.unit));
    locationEdit_->setText(Q(f.location));
    remarkEdit_->setText(Q(f.remark));
    // Numbers show as they are parsed from the list: with the display's rounding.
    limitUpEdit_->setText(QString::number(f.limitup, 'g', 15));
    // Fifteen significant digits drop binary noise and trailing zeros: 0.1 + 0.2 shows as 0.3, and
    // 12.50 as 12.5.
    limitDownEdit_->setText(QString::number(f.limitdown, 'g', 15));
    inPriceEdit_->setText(QString::number(f.inprice, 'g', 15));
    outPriceEdit_->setText(QString::number(f.outprice, 'g', 15));
}

// Replaces the first count cells of a row; cells must hold at least that many texts. setItem
// deletes the old item along with its data roles, so a caller that needs the roles of column 0 has
// to save them before and set them again afterwards.
void CGoodsDlg::SetListCells(int row, const std::vector<std::string>& cells, int count) {
    for (int c = 0; c < count; ++c) {
        auto* item = new QTableWidgetItem(Q(cells[c]));
        item->setTextAlignment(ToQt(kGoodsColumns[c].align));
        goodsList_->setItem(row, c, item);
    }
}

// Adds a line at the end of the list and its entry to readRows_. Row number and index can differ:
// with three lines read and one deleted, a new line lands in row 2 but gets index 3, because
// deleting does not shorten readRows_.
void CGoodsDlg::AppendListRow(const GoodsRow& row) {
    const int r = goodsList_->rowCount();
    goodsList_->insertRow(r);
    SetListCells(r, GoodsListCells(row, state_.quantityDecimals, state_.priceDecimals), 12);
    goodsList_->item(r, 0)->setData(Qt::UserRole, r);
    // The size before push_back is the index the new entry is about to get, so this must stay
    // ahead of the next step.
    goodsList_->item(r, 0)->setData(kReadRowRole, static_cast<int>(readRows_.size()));
    readRows_.push_back(row.fields);
}

// Replaces the list and readRows_ together. If just one of them were emptied, the indexes kept in
// column 0 would point to the wrong lines.
void CGoodsDlg::FillList(GoodsCatalog::Search kind, const std::string& text) {
    {
        // Clearing a selection would raise itemSelectionChanged and run OnSelectGoods on a list
        // that is being emptied.
        const QSignalBlocker block(goodsList_);
        goodsList_->clearSelection();
        goodsList_->setRowCount(0);
        readRows_.clear();
        std::vector<GoodsRow> rows;
        catalog_.Find(kind, text, rows);  // a query that cannot run leaves the list empty
        // Painting is held off so that a long result is drawn once, not row by row.
        goodsList_->setUpdatesEnabled(false);
        for (const GoodsRow& row : rows) AppendListRow(row);
        goodsList_->setUpdatesEnabled(true);
    }
    goodsClickHandled_ = false;
}

void CGoodsDlg::OnSearchCategory() {
    FillList(GoodsCatalog::Search::ByCategory, U(searchCategoryEdit_->text()));
}

void CGoodsDlg::OnSearchGoods() {
    FillList(GoodsCatalog::Search::ByName, U(searchGoodsEdit_->text()));
}

void CGoodsDlg::OnShowAll() {
    FillList(GoodsCatalog::Search::All, {});
}

// Loads the edits from the cell texts, then the pictures by the hidden id. The numbers therefore
// come with the list's decimals: a price of 3.14159 listed as 3.14 arrives as 3.14. The values as
// read remain in readRows_ for the check in OnChange.
void CGoodsDlg::OnSelectGoods() {
    const int row = SelectedGoodsRow();
    if (row < 0)
        return;
    // A cell without an item reads as empty text; item() returns null for it.
    auto cell = [&](int c) {
        QTableWidgetItem* item = goodsList_->item(row, c);
        return item ? U(item->text()) : std::string();
    };
    // The indexes below follow the order of kGoodsColumns, so moving a column in that table means
    // changing them here too.
    GoodsFields f;
    f.group = cell(0);
    f.name = cell(1);
    f.number = cell(2);
    f.entry = cell(3);
    f.unit = cell(4);
    f.limitup = master::LeadingNumber(cell(5));
    f.limitdown = master::LeadingNumber(cell(6));
    f.inprice = master::LeadingNumber(cell(7));
    f.outprice = master::LeadingNumber(cell(8));
    f.location = cell(9);
    f.remark = cell(10);
    ShowFields(f);
    FillPictureList(std::strtol(cell(kIdColumn).c_str(), nullptr, 10));
}

// Adds what the edits hold, whatever row is selected. On success the line joins the end of the
// list with the id that came back, without running the search again.
void CGoodsDlg::OnAdd() {
    const GoodsFields f = ReadFields();
    const GoodsResult result = catalog_.Add(f);
    if (result.ok)
        AppendListRow({f, result.goodsId});
    SetStatus(result.text);
}

// Writes the edits over the goods named in the selected row. The key comes from the row's cells,
// not from the edits, so group and name can themselves be changed: with A/Bolt selected and Nut
// typed as the name, the key stays A/Bolt while the fields say A/Nut. Without a selection an empty
// optional is passed on.
void CGoodsDlg::OnChange() {
    const GoodsFields f = ReadFields();
    std::optional<GoodsKey> selected;
    const int row = SelectedGoodsRow();
    int readIndex = -1;
    if (row >= 0) {
        selected =
            GoodsKey{U(goodsList_->item(row, 0)->text()), U(goodsList_->item(row, 1)->text())};
        bool known = false;
        // toInt sets known to false when the cell carries no index. Together with the range test
        // this leaves asRead unset instead of reading outside readRows_.
        readIndex = goodsList_->item(row, 0)->data(kReadRowRole).toInt(&known);
        if (known && readIndex >= 0 && readIndex < static_cast<int>(readRows_.size()))
            selected->asRead = readRows_[readIndex];
        else
            readIndex = -1;
    }
    const GoodsResult result = catalog_.Change(f, selected);
    if (result.ok) {
        // The row refers to the line it was read as, so the cell that keeps its index stays.
        const QVariant index = goodsList_->item(row, 0)->data(kReadRowRole);
        // The id of 0 is a filler that never reaches the list: the copy stops before the hidden id
        // column.
        SetListCells(row, GoodsListCells({f, 0}, state_.quantityDecimals, state_.priceDecimals),
                     kShownColumns);
        goodsList_->item(row, 0)->setData(Qt::UserRole, row);
        // SetListCells put a new item into column 0, so both roles have to be set again. Without
        // the index the next change could not find the line as it was read.
        goodsList_->item(row, 0)->setData(kReadRowRole, index);
        // The saved values become the line as read, so a second change of this row is compared
        // with them and not with the state before the first.
        if (readIndex >= 0)
            readRows_[readIndex] = f;
    } else if (result.current && row >= 0) {
        // Another user changed the line: the list and the fields show it as it is now, and a
        // change made on that is checked against it.
        const QVariant index = goodsList_->item(row, 0)->data(kReadRowRole);
        SetListCells(row,
                     GoodsListCells(*result.current, state_.quantityDecimals, state_.priceDecimals),
                     kShownColumns);
        goodsList_->item(row, 0)->setData(Qt::UserRole, row);
        goodsList_->item(row, 0)->setData(kReadRowRole, index);
        if (readIndex >= 0)
            readRows_[readIndex] = result.current->fields;
        // Replaces what the user typed with the other user's values, so the intended change has to
        // be entered again on top of them.
        ShowFields(result.current->fields);
    }
    SetStatus(result.text);
}

// A refusal from CheckDelete comes before the question, so the user is not asked about a delete
// that was already turned down. Answering no changes nothing, not even the status line.
void CGoodsDlg::OnDelete() {
    const GoodsFields f = ReadFields();
    const std::string refusal = GoodsCatalog::CheckDelete(f, SelectedGoodsRow() >= 0);
    if (!refusal.empty()) {
        SetStatus(refusal);
        return;
    }
    const QString question =
        QStringLiteral("您确定要删除 %1 分类中的 %2 吗？").arg(Q(f.group), Q(f.name));
    if (!ui::MessageService::AskYesNo(this, question))
        return;
    const GoodsResult result = catalog_.Delete({f.group, f.name});
    if (result.ok) {
        // The goods line deleted is the one the fields name: its list rows go.
        const QSignalBlocker block(goodsList_);
        // Runs from the bottom up because removeRow shifts the rows below it. Going down, with
        // matches in rows 4 and 5, the second would slip to row 4 and be passed over.
        for (int r = goodsList_->rowCount() - 1; r >= 0; --r) {
            if (U(goodsList_->item(r, 0)->text()) == f.group &&
                U(goodsList_->item(r, 1)->text()) == f.name) {
                goodsList_->removeRow(r);
            }
        }
        // After a removal Qt may move the selection to a neighbouring row. With signals blocked
        // the edits and pictures would not follow, so the selection is dropped and the pictures
        // are emptied.
        goodsList_->clearSelection();
        const QSignalBlocker blockPictures(pictureList_);
        pictureList_->setRowCount(0);
        ClearPicture();
    }
    SetStatus(result.text);
}

// Turns the list into a table for the report view and closes the dialog. The callback is tested
// first, since calling an empty std::function throws; if set, it runs before the table is handed
// over.
void CGoodsDlg::OnBrowse() {
    if (showReportView_)
        showReportView_();
    if (view_) {
        ReportTable table;
        for (int c = 0; c < kShownColumns; ++c) {
            // The width is taken from the list, so a column the user dragged from 200 to 260
            // pixels goes over as 260.
            table.columns.push_back(
                {kGoodsColumns[c].heading, kGoodsColumns[c].align, goodsList_->columnWidth(c)});
        }
        // Rows in the list's order, columns in their original order.
        for (int r = 0; r < goodsList_->rowCount(); ++r) {
            std::vector<std::string> cells;
            for (int c = 0; c < kShownColumns; ++c) {
                QTableWidgetItem* item = goodsList_->item(r, c);
                cells.push_back(item ? U(item->text()) : std::string());
            }
            table.rows.push_back(std::move(cells));
        }
        table.title = goodstext::kListTitle;
        table.printMode = goodstext::kListPrintMode;
        // Title and print mode go with the table; the title reaches the information bar.
        view_->ShowReport(std::move(table));
    }
    close();
}

// ---- pictures ----

void CGoodsDlg::FillPictureList(long goodsId) {
    {
        // Keeps OnSelectPicture from running for rows that are about to go.
        const QSignalBlocker block(pictureList_);
        pictureList_->setRowCount(0);
        for (const PictureEntry& entry : pictures_.List(goodsId)) {
            const int r = pictureList_->rowCount();
            pictureList_->insertRow(r);
            pictureList_->setItem(r, 0, new QTableWidgetItem(Q(entry.path)));
            pictureList_->setItem(r, 1, new QTableWidgetItem(QString::number(entry.no)));
        }
    }
    pictureClickHandled_ = false;
    // No picture is chosen yet, and the empty path makes OnClickPictureFrame return at once.
    currentPicturePath_.clear();
    pictureFrame_->SetPicture(nullptr);
    update();
}

// Frees the picture and detaches the frame, which ShowPicture gave a pointer to picture_. The
// arrow cursor goes with the emptied path: a click on the frame now does nothing.
void CGoodsDlg::ClearPicture() {
    picture_.Free();
    currentPicturePath_.clear();
    pictureFrame_->SetFrameCursor(QCursor(Qt::ArrowCursor));
    pictureFrame_->SetPicture(nullptr);
}

// Loads the file into the single picture_ member and points the frame at it, so a new picture
// takes the place of the one before. It expects a full path; callers set currentPicturePath_
// themselves, as a relative one.
void CGoodsDlg::ShowPicture(const QString& fullPath) {
    picture_.Load(fullPath, this);
    pictureFrame_->SetFrameCursor(QCursor(Qt::PointingHandCursor));
    pictureFrame_->SetPicture(&picture_);
}

// Records a picture file for the selected goods. The conditions are checked before the file
// choice, and the database entry is written before anything changes on screen, so a failed save
// leaves list and picture as they were.
void CGoodsDlg::OnAddPicture() {
    const int row = SelectedGoodsRow();
    if (row < 0) {
        ui::MessageService::Warn(this, QString::fromUtf8(picturetext::kSelectGoods));
        return;
    }
    if (state_.picturePath.empty()) {
        ui::MessageService::Warn(this, QString::fromUtf8(picturetext::kNoRoot));
        return;
    }
    const long goodsId = goodsList_->item(row, kIdColumn)->text().toLong();
    const QString chosen = ui::MessageService::ChooseOpenFile(
        this, QStringLiteral("选择图片"), PictureRoot(),
        QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg *.gif *.png)"));
    if (chosen.isEmpty())
        return;
    // What gets stored is the path below the picture folder. A file elsewhere has no such path, so
    // no value comes back and the choice is turned down.
    const std::optional<std::string> relative = RelativePicturePath(state_.picturePath, U(chosen));
    if (!relative) {
        ui::MessageService::Warn(this, QString::fromUtf8(picturetext::kOutsideRoot));
        return;
    }
    // Add hands back the new entry's number here. It goes into the hidden cell, so the picture can
    // be deleted later without refilling the list.
    long no = 0;
    switch (pictures_.Add(goodsId, *relative, no)) {
        case GoodsPictures::AddOutcome::NoTable:
            ui::MessageService::Warn(this, QString::fromUtf8(picturetext::kNoTable));
            return;
        case GoodsPictures::AddOutcome::SaveFailed:
            ui::MessageService::Warn(this, QString::fromUtf8(picturetext::kSaveFailed));
            return;
        case GoodsPictures::AddOutcome::Added:
            break;
    }
    ShowPicture(Q(FullPicturePath(state_.picturePath, *relative)));
    currentPicturePath_ = Q(*relative);
    const QSignalBlocker block(pictureList_);
    const int r = pictureList_->rowCount();
    pictureList_->insertRow(r);
    pictureList_->setItem(r, 0, new QTableWidgetItem(Q(*relative)));
    pictureList_->setItem(r, 1, new QTableWidgetItem(QString::number(no)));
}

void CGoodsDlg::OnDeletePicture() {
    const int row = SelectedPictureRow();
    if (row < 0)
        return;
    if (!ui::MessageService::AskYesNo(this, QString::fromUtf8(picturetext::kAskDelete)))
        return;
    // Taken from the hidden cell while the row still exists.
    const long no = pictureList_->item(row, 1)->text().toLong();
    switch (pictures_.Delete(no)) {
        case GoodsPictures::DeleteOutcome::NotFound:
            ui::MessageService::Warn(this, QString::fromUtf8(picturetext::kNotFound));
            return;
        case GoodsPictures::DeleteOutcome::Deleted: {
            // Removing the selected row can select a neighbour, which would load that picture just
            // before ClearPicture empties the frame.
            const QSignalBlocker block(pictureList_);
            pictureList_->removeRow(row);
            pictureList_->clearSelection();
            ClearPicture();
            return;
        }
        default:
            return;  // the entry stays; nothing is shown
    }
}

void CGoodsDlg::OnSelectPicture() {
    const int row = SelectedPictureRow();
    if (row < 0)
        return;
    const QString relative = pictureList_->item(row, 0)->text();
    // A stored path is followed only to a regular file of a sane size inside the picture folder;
    // otherwise the status says why nothing is shown.
    const PictureFile stored = ReadStoredPicture(state_.picturePath, U(relative));
    // An empty problem text stands for success. On the other branch ClearPicture also empties
    // currentPicturePath_, so a click on the frame cannot open the picture shown before.
    if (stored.problem.empty()) {
        currentPicturePath_ = relative;
        ShowPicture(Q(FullPicturePath(state_.picturePath, U(relative))));
    } else {
        ClearPicture();
        SetStatus(stored.problem);
    }
    update();
}

// Opens the current picture in its own modal window. The file is checked again because it may have
// been moved or replaced since it was shown.
void CGoodsDlg::OnClickPictureFrame() {
    if (currentPicturePath_.isEmpty())
        return;
    const std::string full = FullPicturePath(state_.picturePath, U(currentPicturePath_));
    const PictureFile stored = ReadStoredPicture(state_.picturePath, U(currentPicturePath_));
    if (!stored.problem.empty()) {
        std::error_code ec;
        // The overload with an error code does not throw. If the lookup itself fails it returns
        // false, and the user gets the text for a missing file; a file that exists gets the
        // specific problem instead.
        ui::MessageService::Warn(this, std::filesystem::exists(full, ec)
                                           ? Q(stored.problem)
                                           : QString::fromUtf8(picturetext::kMissingFile));
        return;
    }
    // The preview lives on the stack: exec returns when it is closed, and the window is destroyed
    // on leaving this method.
    CPictureDlg preview(Q(full), this);
    preview.exec();
}

}  // namespace kestrel
