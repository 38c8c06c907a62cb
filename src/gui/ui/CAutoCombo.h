#pragma once
// Type-ahead completion for a text field of a form. The object takes over an existing control
// (a QLineEdit, or a QComboBox with an edit field): while the user types, a drop list opens
// below the field with every candidate beginning with the typed text (Latin letters without
// regard to case), sorted; the arrow and page keys move through it and copy the highlighted
// candidate into the field at once, a click does the same and closes the list. The form is told
// through typeAheadMatch (message 2024) whenever the field's text changes or a candidate is
// taken, and supplies the candidates itself.
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "gui/ui/CAutoComboList.h"

class QComboBox;

namespace kestrel::ui {

// Where a text goes in a combo box whose items are in GBK order (core/data/Collation.h): after
// every item that does not sort after it, as a sorted combo box inserts. Found by halving, so that
// filling a list of thousands stays quick.
int SortedInsertIndex(const QComboBox* combo, const QString& text);

class CAutoCombo : public QObject {
    Q_OBJECT
public:
    // Message sent to the form: first parameter the notification tag, second 0.
    static constexpr int kMatchMessage = 2024;  // 0x7E8

    enum Mode { ModeNone = -1, ModeEdit = 1, ModeComboBox = 2 };

    CAutoCombo();
    ~CAutoCombo() override;

    // Takes over the control (the form's data exchange step). Nothing else happens until
    // SetupDropList.
    void SubclassControl(QWidget* control);
    // Creates the hidden drop list and sets the mode from the control's kind: a QLineEdit is
    // mode 1, a QComboBox mode 2 (its edit field is remembered); anything else leaves the
    // object inert (mode -1).
    void SetupDropList();

    void SetNotificationTag(int tag) { notificationTag_ = tag; }
    int NotificationTag() const { return notificationTag_; }
    int GetMode() const { return mode_; }
    QWidget* Control() const { return control_; }
    QLineEdit* EditField() const { return editField_; }
    CAutoComboList* DropList() const { return dropList_; }
    const QString& CurrentText() const { return currentText_; }
    bool IsListShown() const;

    // Candidates; both do nothing while the mode is -1.
    void ClearCandidates();
    void AddCandidate(const QString& text);
    // A candidate with search keys; a list of such candidates shows the ranked search's matches
    // (CAutoComboList), and Enter takes the highlighted match, or the best one, into the field.
    void AddCandidate(const QString& text, SearchKeys keys);
    // The candidate last taken into the field from the list, or -1 (typed, or taken from the
    // combo box's own list).
    int TakenCandidate() const { return takenCandidate_; }

    // Pass-through operations on the combo box's own list, in mode 2 only; otherwise they do
    // nothing and answer -1 (ResetContent answers 0). With SetSortedList(true) AddString
    // inserts in sorted place, as a sorted combo box does.
    void SetSortedList(bool sorted) { sortedList_ = sorted; }
    int AddString(const QString& text);
    int ResetContent();
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, QString& text) const;
    int GetCount() const;

    // Message 0x8B0 from the drop list (first parameter 256: take the selected match).
    void OnListMessage(int param);
    // A navigation key while the list is shown (Qt key code); true when handled.
    bool HandleListKey(int key);

Q_SIGNALS:
    // Message 2024 to the form.
    void typeAheadMatch(int tag, int param);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnFieldTextChanged();
    void RunFilter();
    void TakeSelection();
    void HideList();
    void SendMatch();
    QString FieldText() const;
    QRect FieldScreenRect() const;
    QComboBox* Combo() const;

    QPointer<QWidget> control_;
    int notificationTag_ = 0;
    int mode_ = ModeNone;
    QPointer<QLineEdit> editField_;
    QString currentText_;
    bool ownChange_ = false;
    bool sortedList_ = false;
    int takenCandidate_ = -1;
    QPointer<CAutoComboList> dropList_;
};

// Upper-cases the Latin letters a-z only; every other character stays as it is.
QString UpperLatin(const QString& text);
// Whether text begins with prefix, Latin letters compared without case.
bool StartsWithLatinNoCase(const QString& text, const QString& prefix);
// Order of the drop list: Latin letters without case, otherwise plain UTF-8 byte order.
bool LessLatinNoCase(const QString& a, const QString& b);

}  // namespace kestrel::ui
