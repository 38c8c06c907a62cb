/*
 * Lets the user pick one of two voucher kinds and tick the items to be printed for it. Choosing a
 * kind runs ChooseKind, which refills the right-hand list from the stored settings; OnSave reads
 * the ticks back through CheckedItems and stores them for kind_. Ticks live only in the list
 * widgets until then, so changing the kind without saving drops them.
 */
#include "gui/print/CPrintFormatDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/common/AppState.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;

namespace {

const char* const kHint =
    "    每设置完一个项目的打印格式后，请点击一次“保存”，否则打印格式将不被保存！想在打印时显示的"
    "项目请把前面的对勾选上；不想打印的，去掉对够即可，一个打印项目确定以后，请点击保存按钮。";

const char* const kKinds[2] = {"入库单", "出库单"};

// Index 1 of kKinds is the outgoing voucher; other values fall to incoming, and both callers pass
// only 0 or 1.
StockDirection DirectionOf(int kind) {
    return kind == 1 ? StockDirection::Out : StockDirection::In;
}

}  // namespace

CPrintFormatDlg::CPrintFormatDlg(AppState& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("打印格式设置"));
    setProperty("resourceId", IdDialog);
    hint_ = new QPlainTextEdit(QString::fromUtf8(kHint));
    hint_->setReadOnly(true);
    hint_->setFixedHeight(70);

    kinds_ = new QTreeWidget;
    kinds_->setObjectName(QStringLiteral("kinds"));
    kinds_->setRootIsDecorated(false);
    kinds_->setHeaderLabels({QStringLiteral("打印项目")});
    for (const char* k : kKinds)
        kinds_->addTopLevelItem(new QTreeWidgetItem({QString::fromUtf8(k)}));

    items_ = new QTreeWidget;
    items_->setObjectName(QStringLiteral("items"));
    items_->setRootIsDecorated(false);
    items_->setHeaderLabels({QStringLiteral("打印格式")});
    caption_ = new QLabel;
    caption_->setObjectName(QStringLiteral("caption"));

    save_ = new QPushButton(QStringLiteral("保存"));
    close_ = new QPushButton(QStringLiteral("关闭"));
    save_->setObjectName(QStringLiteral("save"));
    close_->setObjectName(QStringLiteral("close"));

    auto* right = new QVBoxLayout;
    right->addWidget(caption_);
    right->addWidget(items_);
    auto* lists = new QHBoxLayout;
    lists->addWidget(kinds_, 1);
    lists->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint_);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    resize(460, 380);

    // Clicking the kind that is already current changes no current item, so this connection
    // handles that case and reloads the stored ticks. The next connection also covers moves by
    // keyboard.
    connect(kinds_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ChooseKind(kinds_->indexOfTopLevelItem(item)); });
    connect(kinds_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            ChooseKind(kinds_->indexOfTopLevelItem(item));
    });
    connect(save_, &QPushButton::clicked, this, &CPrintFormatDlg::OnSave);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

void CPrintFormatDlg::ChooseKind(int kind) {
    // indexOfTopLevelItem gives -1 for an unknown item; such a call leaves the present kind and
    // its ticks alone.
    if (kind < 0 || kind > 1)
        return;
    kind_ = kind;
    caption_->setText(QString::fromUtf8(kKinds[kind]));
    PrintItems items;
    if (state_.database && state_.catalog)
        items = LoadPrintItems(*state_.database, *state_.catalog, DirectionOf(kind)).items;
    items_->clear();
    // Row i stands for item i, and CheckedItems and SetChecked rely on that order.
    for (int i = 0; i < kPrintItemCount; ++i) {
        auto* item = new QTreeWidgetItem({QString::fromUtf8(PrintItemLabel(i))});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, items.on[size_t(i)] ? Qt::Checked : Qt::Unchecked);
        items_->addTopLevelItem(item);
    }
}

PrintItems CPrintFormatDlg::CheckedItems() const {
    PrintItems items;
    for (int i = 0; i < kPrintItemCount; ++i) {
        const QTreeWidgetItem* item = items_->topLevelItem(i);
        // Before a kind is chosen the list is empty, so the items all read as off.
        items.on[size_t(i)] = item && item->checkState(0) == Qt::Checked;
    }
    return items;
}

void CPrintFormatDlg::SetChecked(int item, bool on) {
    // topLevelItem gives null for an index out of range, and the call then does nothing.
    if (QTreeWidgetItem* it = items_->topLevelItem(item))
        it->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void CPrintFormatDlg::OnSave() {
    if (kind_ < 0)
        return;
    // A missing database counts as a failed save and gets the failure message.
    const bool saved =
        state_.database && SavePrintItems(*state_.database, DirectionOf(kind_), CheckedItems());
    MessageService::Inform(this,
                           saved ? QStringLiteral("保存成功！") : QStringLiteral("保存失败！"));
}

}  // namespace kestrel
