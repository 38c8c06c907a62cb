// The stock forms at the counter: a scanned barcode fills the goods line, and the choices of
// the last posted line come back when a form opens.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "core/common/AppState.h"
#include "core/stock/QuantityExpression.h"
#include "core/stock/RememberedChoices.h"
#include "gui/stock/StockVoucherForm.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;

void StockVoucherForm::OnScan(const QString& scannedText) {
    const QString code = scannedText.trimmed();
    if (code.isEmpty() || !state_.database)
        return;
    barcode_->setText(code);
    std::string error;
    std::vector<GoodsEntry> found = LoadGoodsWithBarcode(*state_.database, Utf8(code), &error);
    if (!error.empty()) {
        SetStatus(Text(error));
        return;
    }
    if (found.empty()) {
        SignalUnknownCode(code);
        return;
    }
    size_t chosen = 0;
    if (found.size() > 1) {
        QStringList items;
        for (const GoodsEntry& g : found)
            items << QStringLiteral("%1 / %2　编码 %3　单位 %4")
                         .arg(Text(g.category), Text(g.name), Text(g.code), Text(g.unit));
        const int index = MessageService::ChooseItem(
            this, QStringLiteral("选择货品"),
            QStringLiteral("条码 %1 有 %2 种货品，请选择：").arg(code).arg(found.size()), items);
        if (index < 0) {
            barcode_->selectAll();
            return;  // nothing chosen, nothing changes
        }
        chosen = size_t(index);
    }
    const GoodsEntry& goods = found[chosen];
    const bool sameLine = !scannedName_.empty() && scannedCategory_ == goods.category &&
                          scannedName_ == goods.name &&
                          Utf8(category_->currentText()) == goods.category &&
                          Utf8(goodsName_->currentText()) == goods.name;
    if (sameLine) {
        // The goods are already on the open line: one more of them.
        const QuantityValue quantity = EvaluateQuantity(Utf8(quantity_->text()));
        const double before = quantity.ok ? quantity.value : 0;
        quantity_->setText(Text(FieldNumberText(before + 1)));
    } else {
        TakeScannedGoods(goods);
        quantity_->setText(QStringLiteral("1"));
        scannedCategory_ = goods.category;
        scannedName_ = goods.name;
    }
    quantityNote_.clear();
    if (state_.scanPosts) {
        PostLine();
        return;
    }
    quantity_->setFocus();
    quantity_->selectAll();
}

void StockVoucherForm::TakeScannedGoods(const GoodsEntry& goods) {
    // Goods added since the form opened join its list, so that the checks find them.
    if (!FindGoods(goods_, goods.category, goods.name)) {
        goods_.push_back(goods);
        goodsKeys_.push_back(MakeSearchKeys(goods.name, {goods.code, goods.barcode}));
    }
    const QString category = Text(goods.category);
    int index = category_->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        const QSignalBlocker block(category_);
        AddSortedItem(category_, category);
        index = category_->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    if (category_->currentIndex() != index) {
        {
            const QSignalBlocker block(category_);
            category_->setCurrentIndex(index);
        }
        RefillGoods();
    }
    auto nameIndex = [&] {
        return goodsName_->findText(Text(goods.name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    };
    if (nameIndex() < 0)
        RefillGoods();  // goods new to the list
    const int name = nameIndex();
    if (name >= 0)
        nameAuto_.SetCurSel(name);
    TakeGoodsByName(Text(goods.name));
}

void StockVoucherForm::SignalUnknownCode(const QString& code) {
    // A short sound and a flash of the status line: the clerk is looking at the goods, not at
    // the screen. The line stays as it was.
    QApplication::beep();
    SetStatus(QStringLiteral("没有条码为 %1 的货品").arg(code));
    status_->setStyleSheet(QStringLiteral("QLabel { background: #ffb0b0; }"));
    QTimer::singleShot(600, status_, [label = status_] { label->setStyleSheet(QString()); });
    barcode_->setFocus();
    barcode_->selectAll();
}

void StockVoucherForm::ApplyRememberedChoices() {
    const RememberedChoices remembered =
        ReadRememberedChoices(state_.configPath, direction_, state_.loginName);
    // A remembered name that the lists no longer hold is passed over.
    auto choose = [](QComboBox* combo, const std::string& text) {
        if (text.empty())
            return;
        const int index = combo->findText(QString::fromStdString(text),
                                          Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            combo->setCurrentIndex(index);
    };
    choose(mode_, remembered.mode);
    choose(partner_, remembered.partner);
    choose(person1_, remembered.person1);
    choose(approver_, remembered.approver);
}

void StockVoucherForm::RememberChoices() {
    RememberedChoices choices;
    choices.mode = Utf8(mode_->currentText());
    choices.partner = Utf8(partner_->currentText());
    choices.person1 = Utf8(person1_->currentText());
    choices.approver = Utf8(approver_->currentText());
    // The posting is done whatever the file says; a choice that cannot be kept is only missed
    // at the next opening.
    WriteRememberedChoices(state_.configPath, direction_, state_.loginName, choices);
}

}  // namespace kestrel
