#pragma once
// A choice list the clerk can also type into: the text typed finds its items by the start of the
// name, pinyin initials or full pinyin, or a code (the ranked search of CAutoCombo's drop list,
// best matches first), and the item found becomes the one chosen. The combo box is made
// editable; what it gives is always one of its items, never the text typed ("kkkl"), and leaving
// the field shows the chosen item again.
#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "gui/ui/CAutoCombo.h"

class QComboBox;

namespace kestrel::ui {

class SearchableChoice : public QObject {
public:
    explicit SearchableChoice(QComboBox* list);

    // Replaces the items, in the order given, each found also by its codes (code, barcode, ...;
    // none when codes is shorter); the first item is chosen.
    void Fill(const std::vector<std::string>& names,
              const std::vector<std::vector<std::string>>& codes = {});
    // The chosen item's text; empty when none is chosen.
    QString Chosen() const;

private:
    void TakeFound();
    void ChooseNamed();
    void ShowChosen();

    QComboBox* list_;
    CAutoCombo typeAhead_;
};

}  // namespace kestrel::ui
