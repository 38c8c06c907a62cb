/*
 * Ties a line edit, or a combo box's edit field, to a popup list of completions. A text change
 * goes through OnFieldTextChanged to RunFilter, which has the list filter its candidates and then
 * signals the form. While the list is shown, the event filter hands navigation keys to
 * HandleListKey before the field sees them. TakeSelection writes a chosen match back with
 * ownChange_ set, so that this edit starts no new search. SubclassControl must come before
 * SetupDropList; until a mode is set, candidates and events are passed over.
 */
#include "gui/ui/CAutoCombo.h"

#include "core/data/Collation.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "gui/ui/CAutoComboList.h"

namespace kestrel::ui {

// QString::toUpper would not do here: it also changes letters such as é and can lengthen a text (ß
// becomes SS).
QString UpperLatin(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - u'a' + u'A'));
    }
    return out;
}

bool StartsWithLatinNoCase(const QString& text, const QString& prefix) {
    return UpperLatin(text).startsWith(UpperLatin(prefix), Qt::CaseSensitive);
}

// Compares UTF-8 bytes because QString's own order goes by UTF-16 units, which puts characters
// above U+FFFF before those from U+E000 to U+FFFF.
bool LessLatinNoCase(const QString& a, const QString& b) {
    return UpperLatin(a).toUtf8() < UpperLatin(b).toUtf8();
}

CAutoCombo::CAutoCombo() = default;

// dropList_ is a guarded pointer: if the form destroyed the list first it is null here, and
// nothing is deleted twice.
CAutoCombo::~CAutoCombo() {
    // The list is a window of the form; it goes with this control.
    if (dropList_)
        delete dropList_.data();
}

void CAutoCombo::SubclassControl(QWidget* control) {
    control_ = control;
}

// Null in edit mode, before SetupDropList has set the mode, and after the control has been
// destroyed; the pass-through operations below rest on this one test.
QComboBox* CAutoCombo::Combo() const {
    return mode_ == ModeComboBox ? qobject_cast<QComboBox*>(control_.data()) : nullptr;
}

// Does its work once: a second call returns at the dropList_ test, so signals and event filters
// are not connected twice.
void CAutoCombo::SetupDropList() {
    if (!control_ || dropList_)
        return;
    dropList_ = new CAutoComboList(control_->window());
    dropList_->SetOwner(this);

    if (auto* edit = qobject_cast<QLineEdit*>(control_.data())) {
        mode_ = ModeEdit;
        editField_ = edit;
        // textChanged also fires for setText, so text set by the program is searched too, and
        // TakeSelection needs ownChange_ to hold its own edit back.
        connect(edit, &QLineEdit::textChanged, this, [this] { OnFieldTextChanged(); });
        edit->installEventFilter(this);
    } else if (auto* combo = qobject_cast<QComboBox*>(control_.data())) {
        mode_ = ModeComboBox;
        editField_ = combo->lineEdit();
        combo->installEventFilter(this);
        if (editField_) {
            // The combo box's own inline completion would fight the drop list.
            combo->setCompleter(nullptr);
            // textEdited fires for the user's typing only, so picking an item from the combo box's
            // own list does not open the drop list.
            connect(editField_, &QLineEdit::textEdited, this, [this] { OnFieldTextChanged(); });
            editField_->installEventFilter(this);
        }
        // Opening the combo box's own drop-down hides the list.
        if (combo->view())
            combo->view()->installEventFilter(this);
    }
    // The list object exists by now even for an unsupported control, which is why other methods
    // test the mode as well as dropList_.
    if (mode_ == ModeNone)
        return;
    // Sets the row height that filtering divides by, so it must run before the first search.
    dropList_->PrepareRows();
    // Switching to another application, or back, hides the list.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] { HideList(); });
}

bool CAutoCombo::IsListShown() const {
    return dropList_ && dropList_->isVisible();
}

void CAutoCombo::ClearCandidates() {
    // The number is an index into the candidates being dropped, so it would point at the wrong
    // entry once new ones are added.
    takenCandidate_ = -1;
    if (mode_ == ModeNone || !dropList_)
        return;
    dropList_->ClearCandidates();
}

void CAutoCombo::AddCandidate(const QString& text) {
    if (mode_ == ModeNone || !dropList_)
        return;
    dropList_->AddCandidate(text);
}

void CAutoCombo::AddCandidate(const QString& text, SearchKeys keys) {
    if (mode_ == ModeNone || !dropList_)
        return;
    dropList_->AddCandidate(text, std::move(keys));
}

// The result is the first position whose item sorts after the text, so equal items keep their
// order of insertion. With A, C, C, E and a new C: middle 2 is not greater, so low becomes 3;
// middle 3 (E) is greater, so high becomes 3; the answer is 3. The items must already be in this
// order.
int SortedInsertIndex(const QComboBox* combo, const QString& text) {
    const std::string key = text.toStdString();
    int low = 0, high = combo->count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (GbkLess(key, combo->itemText(middle).toStdString()))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

int CAutoCombo::AddString(const QString& text) {
    QComboBox* combo = Combo();
    if (!combo)
        return -1;
    // Sorted lists are in the order a Chinese user expects (GBK byte order).
    const int index = sortedList_ ? SortedInsertIndex(combo, text) : combo->count();
    combo->insertItem(index, text);
    return index;
}

int CAutoCombo::ResetContent() {
    QComboBox* combo = Combo();
    if (!combo)
        return 0;
    combo->clear();
    return 0;
}

int CAutoCombo::GetCurSel() const {
    QComboBox* combo = Combo();
    return combo ? combo->currentIndex() : -1;
}

// An index out of range clears the selection and answers -1, so passing -1 is also the way to
// select nothing.
int CAutoCombo::SetCurSel(int index) {
    QComboBox* combo = Combo();
    if (!combo)
        return -1;
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        return -1;
    }
    combo->setCurrentIndex(index);
    return index;
}

// Answers the length of the text in UTF-16 units; on failure the caller's text is left untouched.
int CAutoCombo::GetLBText(int index, QString& text) const {
    QComboBox* combo = Combo();
    if (!combo || index < 0 || index >= combo->count())
        return -1;
    text = combo->itemText(index);
    return int(text.size());
}

int CAutoCombo::GetCount() const {
    QComboBox* combo = Combo();
    return combo ? combo->count() : -1;
}

QString CAutoCombo::FieldText() const {
    return editField_ ? editField_->text() : QString();
}

QRect CAutoCombo::FieldScreenRect() const {
    if (!control_)
        return {};
    return QRect(control_->mapToGlobal(QPoint(0, 0)), control_->size());
}

void CAutoCombo::SendMatch() {
    Q_EMIT typeAheadMatch(notificationTag_, 0);
}

void CAutoCombo::OnFieldTextChanged() {
    if (mode_ == ModeNone || !dropList_)
        return;
    // The text came from TakeSelection. Filtering by it would shrink the list to the match just
    // taken and stop the arrow keys from moving on, so only the form is told.
    if (ownChange_) {
        SendMatch();
        return;
    }
    RunFilter();
}

// Typing ends any earlier choice, so takenCandidate_ is reset first. currentText_ is stored before
// the signal, so a handler reads the new text. An empty field hides the list rather than matching
// every candidate.
void CAutoCombo::RunFilter() {
    takenCandidate_ = -1;
    currentText_ = FieldText();
    if (currentText_.isEmpty()) {
        HideList();
    } else {
        dropList_->Filter(currentText_, FieldScreenRect());
    }
    SendMatch();
}

void CAutoCombo::HideList() {
    if (dropList_)
        dropList_->HideList();
}

void CAutoCombo::OnListMessage(int param) {
    if (param == CAutoComboList::kTakeSelectionParam)
        TakeSelection();
}

// Text and candidate number are both read before the field is changed, since setText can signal
// the form at once.
void CAutoCombo::TakeSelection() {
    if (!dropList_ || !editField_ || dropList_->MatchCount() <= 0)
        return;
    const QString text = dropList_->TextToTake();
    takenCandidate_ = dropList_->CandidateToTake();
    dropList_->ScrollToSelection(false);
    dropList_->repaint();
    ownChange_ = true;
    editField_->setText(text);
    editField_->setCursorPosition(int(text.size()));
    // setText clears the modified flag; it is set again so that a taken match counts as an edit by
    // the user.
    editField_->setModified(true);
    currentText_ = text;
    // In edit mode setText has already signalled through textChanged; the combo box's field
    // listens to textEdited, which setText does not emit.
    if (mode_ == ModeComboBox)
        SendMatch();
    ownChange_ = false;
}

bool CAutoCombo::HandleListKey(int key) {
    if (!IsListShown())
        return false;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A ranked search's field holds what was typed ("kkkl"), no name: Enter takes the
            // match the list shows first, or the one highlighted.
            if (dropList_->Ranked() && takenCandidate_ < 0)
                TakeSelection();
            [[fallthrough]];
        case Qt::Key_Escape:
            HideList();
            if (mode_ == ModeComboBox)
                SendMatch();
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // In a combo box these keys are not the list's and go on to the control.
            if (mode_ != ModeEdit)
                return false;
            [[fallthrough]];
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The row is set first because scrolling and taking both read it. A negative answer
            // means there is nothing to move to, yet the key still counts as handled.
            const int next = dropList_->SelectionAfterKey(key);
            if (next < 0)
                return true;
            dropList_->SetSelectedRow(next);
            dropList_->ScrollToSelection(true);
            TakeSelection();
            return true;
        }
        default:
            return false;
    }
}

// Sees the events of the field, the combo box and its drop-down view before they do; answering
// true keeps an event from them.
bool CAutoCombo::eventFilter(QObject* watched, QEvent* event) {
    if (mode_ == ModeNone)
        return QObject::eventFilter(watched, event);
    QComboBox* combo = Combo();
    if (combo && watched == combo->view()) {
        if (event->type() == QEvent::Show)
            HideList();
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            if (!IsListShown())
                break;
            auto* key = static_cast<QKeyEvent*>(event);
            const int k = key->key();
            // Must name the same keys per mode as HandleListKey, because that method's answer is
            // not looked at below.
            const bool listKey =
                k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Return || k == Qt::Key_Enter ||
                k == Qt::Key_Escape ||
                (mode_ == ModeEdit && (k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
                                       k == Qt::Key_Home || k == Qt::Key_End));
            if (!listKey)
                break;
            if (event->type() == QEvent::ShortcutOverride) {
                // Keep these keys from acting as shortcuts of the form while the list is shown.
                event->accept();
                // Accepting the override makes Qt send the key again as an ordinary KeyPress, and
                // that one moves the list.
                return true;
            }
            HandleListKey(k);
            return true;
        }
        // The list itself never takes the focus, so a click on it does not end up here.
        case QEvent::FocusOut:
            HideList();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrel::ui
