#include "gui/ui/SearchableChoice.h"

#include <QComboBox>
#include <QLineEdit>

namespace kestrel::ui {

SearchableChoice::SearchableChoice(QComboBox* list) : QObject(list), list_(list) {
    list_->setEditable(true);
    list_->setInsertPolicy(QComboBox::NoInsert);
    typeAhead_.SubclassControl(list_);
    typeAhead_.SetupDropList();
    connect(&typeAhead_, &CAutoCombo::typeAheadMatch, this, [this] { TakeFound(); });
    // An item's whole name, typed or set (setCurrentText), chooses it as it would in a list
    // that cannot be typed into.
    connect(list_, &QComboBox::editTextChanged, this, [this] { ChooseNamed(); });
    // A text left half typed, or matching nothing, gives way to the item chosen.
    connect(list_->lineEdit(), &QLineEdit::editingFinished, this, [this] { ShowChosen(); });
}

void SearchableChoice::Fill(const std::vector<std::string>& names,
                            const std::vector<std::vector<std::string>>& codes) {
    list_->clear();
    typeAhead_.ClearCandidates();
    for (size_t i = 0; i < names.size(); ++i) {
        const QString name = QString::fromStdString(names[i]);
        list_->addItem(name);
        typeAhead_.AddCandidate(
            name,
            MakeSearchKeys(names[i], i < codes.size() ? codes[i] : std::vector<std::string>{}));
    }
    if (list_->count() > 0)
        list_->setCurrentIndex(0);
}

QString SearchableChoice::Chosen() const {
    const int at = list_->currentIndex();
    return at >= 0 ? list_->itemText(at) : QString();
}

void SearchableChoice::TakeFound() {
    // The candidates are the items in the same order: a match taken from the drop list is that
    // very item (names may repeat); a name typed out in full is the item of that name.
    const int taken = typeAhead_.TakenCandidate();
    if (taken >= 0 && taken < list_->count() &&
        list_->itemText(taken) == list_->lineEdit()->text()) {
        list_->setCurrentIndex(taken);
        return;
    }
    ChooseNamed();
}

void SearchableChoice::ChooseNamed() {
    const int at =
        list_->findText(list_->lineEdit()->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        list_->setCurrentIndex(at);
}

void SearchableChoice::ShowChosen() {
    if (list_->lineEdit()->text() != Chosen())
        list_->lineEdit()->setText(Chosen());
}

}  // namespace kestrel::ui
