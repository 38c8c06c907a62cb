// The goods choice of the stock forms: the category's lists (or every category's under 全部),
// the type-ahead that finds goods by name, pinyin initials, full pinyin, code or barcode, and
// taking the goods found into the line.
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "core/data/Collation.h"
#include "gui/stock/StockVoucherForm.h"

namespace kestrel {

namespace {

const char* const kAllCategories = "全部";
constexpr int kAllCategoriesRole = Qt::UserRole + 1;

}  // namespace

void StockVoucherForm::MakeGoodsKeys() {
    // Once per goods when the list is read; a key typed then only compares texts.
    goodsKeys_.clear();
    goodsKeys_.reserve(goods_.size());
    for (const GoodsEntry& g : goods_)
        goodsKeys_.push_back(MakeSearchKeys(g.name, {g.code, g.barcode}));
}

void StockVoucherForm::AddAllCategoriesItem() {
    if (category_->count() == 0)
        return;
    const QSignalBlocker block(category_);
    category_->insertItem(0, QString::fromUtf8(kAllCategories));
    category_->setItemData(0, true, kAllCategoriesRole);
}

bool StockVoucherForm::AllCategoriesChosen() const {
    return category_->currentData(kAllCategoriesRole).toBool();
}

void StockVoucherForm::ShowAllCategoriesAgain() {
    // The lists still hold every category's goods: the next line is searched among them all.
    if (!allGoods_ || category_->count() == 0)
        return;
    const QSignalBlocker block(category_);
    category_->setCurrentIndex(0);
}

void StockVoucherForm::RefillGoods() {
    allGoods_ = AllCategoriesChosen();
    const std::string category = Utf8(category_->currentText());
    nameAuto_.ResetContent();
    nameAuto_.ClearCandidates();
    codeAuto_.ResetContent();
    codeAuto_.ClearCandidates();
    goodsName_->setEditText(QString());
    goodsCode_->setEditText(QString());
    listedGoods_.clear();
    if (goodsKeys_.size() != goods_.size())
        MakeGoodsKeys();
    for (size_t i = 0; i < goods_.size(); ++i)
        if (allGoods_ || goods_[i].category == category)
            listedGoods_.push_back(i);
    if (allGoods_) {
        // Thousands of names: sorted once and added at once rather than one by one in place.
        std::vector<const std::string*> names;
        names.reserve(listedGoods_.size());
        for (size_t i : listedGoods_) names.push_back(&goods_[i].name);
        std::stable_sort(
            names.begin(), names.end(),
            [](const std::string* a, const std::string* b) { return GbkLess(*a, *b); });
        QStringList nameItems, codeItems;
        nameItems.reserve(qsizetype(names.size()));
        for (const std::string* n : names) nameItems << Text(*n);
        for (size_t i : listedGoods_) codeItems << Text(goods_[i].code);
        goodsName_->addItems(nameItems);
        goodsCode_->addItems(codeItems);
    } else {
        for (size_t i : listedGoods_) {
            nameAuto_.AddString(Text(goods_[i].name));
            codeAuto_.AddString(Text(goods_[i].code));
        }
    }
    for (size_t i : listedGoods_) {
        nameAuto_.AddCandidate(Text(goods_[i].name), goodsKeys_[i]);
        codeAuto_.AddCandidate(Text(goods_[i].code));
    }
    if (allGoods_) {
        // Nothing chosen yet: the clerk types what to find.
        const QSignalBlocker blockName(goodsName_);
        const QSignalBlocker blockCode(goodsCode_);
        goodsName_->setCurrentIndex(-1);
        goodsCode_->setCurrentIndex(-1);
        unit_->clear();
        price_->setText(QStringLiteral("0"));
        return;
    }
    if (nameAuto_.GetCount() > 0) {
        nameAuto_.SetCurSel(0);
        TakeGoodsByName(goodsName_->itemText(0));
    }
}

void StockVoucherForm::TakeGoods(const GoodsEntry& g) {
    if (allGoods_) {
        // The category field shows the goods' own; the lists stay those of every category.
        const QSignalBlocker block(category_);
        const int index =
            category_->findText(Text(g.category), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            category_->setCurrentIndex(index);
    }
    unit_->setText(Text(g.unit));
    const int code = goodsCode_->findText(Text(g.code), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (code >= 0)
        codeAuto_.SetCurSel(code);
    const int name = goodsName_->findText(Text(g.name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (name >= 0 && goodsName_->currentText() != Text(g.name))
        nameAuto_.SetCurSel(name);
    TakeGoodsEntry(g);
}

void StockVoucherForm::TakeGoodsByName(const QString& name) {
    const std::string wanted = Utf8(name);
    if (!allGoods_) {
        if (const GoodsEntry* g = FindGoods(goods_, Utf8(category_->currentText()), wanted))
            TakeGoods(*g);
        return;
    }
    for (size_t i : listedGoods_)
        if (goods_[i].name == wanted) {
            TakeGoods(goods_[i]);
            return;
        }
}

void StockVoucherForm::TakeGoodsByCode(const QString& code) {
    const std::string category = Utf8(category_->currentText());
    const std::string wanted = Utf8(code);
    for (size_t i : listedGoods_) {
        const GoodsEntry& g = goods_[i];
        if ((allGoods_ || g.category == category) && g.code == wanted) {
            TakeGoods(g);
            return;
        }
    }
}

void StockVoucherForm::OnTypeAhead(int tag) {
    if (tag != 1) {
        TakeGoodsByCode(goodsCode_->currentText());
        return;
    }
    // A candidate taken from the list is that very goods (names may repeat under 全部).
    const int taken = nameAuto_.TakenCandidate();
    if (taken >= 0 && size_t(taken) < listedGoods_.size() &&
        Text(goods_[listedGoods_[size_t(taken)]].name) == goodsName_->currentText()) {
        TakeGoods(goods_[listedGoods_[size_t(taken)]]);
        return;
    }
    TakeGoodsByName(goodsName_->currentText());
}

}  // namespace kestrel
