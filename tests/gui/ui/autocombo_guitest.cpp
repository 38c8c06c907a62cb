// The type-ahead field on real windows offscreen: matching and order, keys, the drop list's
// scrolling, mouse choice, the form watch, the user's size, and the inert case.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "gui/app/ShellTestHelpers.h"
#include "gui/ui/CAutoCombo.h"
#include "gui/ui/CAutoComboList.h"
#include "gui/ui/ControlId.h"

namespace kestrel::ui {
namespace {

// A small form with a type-ahead combo box, an ordinary edit and a default button.
class Form : public QDialog {
public:
    // Builds the form around one of two fields: a line edit puts the control into mode 1, an
    // editable combo box into mode 2. The field is attached first, then the drop list is set up,
    // and the form is shown and focused last, so a test can send keys as soon as the constructor
    // returns.
    explicit Form(bool useEdit = false) {
        auto* layout = new QVBoxLayout(this);
        if (useEdit) {
            field = edit = new QLineEdit;
        } else {
            combo = new QComboBox;
            combo->setEditable(true);
            // Without this, Qt would add the typed text to the combo box's items when Enter is
            // pressed.
            combo->setInsertPolicy(QComboBox::NoInsert);
            field = combo;
        }
        other = new QLineEdit;
        ok = new QPushButton(QStringLiteral("入库"));
        // Enter in a dialog presses the default button. Counting the presses shows whether the
        // control kept an Enter for itself or passed it on.
        ok->setDefault(true);
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addWidget(ok);
        resize(320, 200);
        auto_.SubclassControl(field);
        auto_.SetupDropList();
        // The tag comes back as the first argument of typeAheadMatch.
        auto_.SetNotificationTag(1);
        connect(ok, &QPushButton::clicked, this, [this] { ++defaultPresses; });
        show();
        activateWindow();
        // An ASSERT contains a return statement, which C++ does not allow in this form in a
        // constructor, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
        field->setFocus();
    }
    void Candidates(const QStringList& texts) {
        // Replaces the whole set, so a test can call this again with other texts on the same form.
        auto_.ClearCandidates();
        for (const QString& t : texts) auto_.AddCandidate(t);
    }
    QLineEdit* Edit() const { return auto_.EditField(); }
    CAutoComboList* List() const { return auto_.DropList(); }

    // As a member it is destroyed before the QDialog base deletes the child widgets, so the field
    // still exists when the control goes.
    CAutoCombo auto_;
    QWidget* field = nullptr;
    QComboBox* combo = nullptr;
    QLineEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* ok = nullptr;
    int defaultPresses = 0;
};

// Types text character by character, as key events carrying the text (any script).
void Type(QWidget* w, const QString& text) {
    // QTest::keyClicks is made for Latin text; sending the events directly lets 螺 through as well.
    // The key code is 0, so the receiver has to go by the event's text.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

QStringList Numbered(int n) {
    QStringList out;
    // Two digits with a leading zero make the sorted order equal the numeric one, so up to 100
    // texts, row n holds item n.
    for (int i = 0; i < n; ++i) out << QStringLiteral("item%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

TEST(AutoCombo, MatchesPrefixWithoutLatinCaseAndSortsThem) {
    Form form;
    // "xab" and "螺丝ab" contain the typed text but do not begin with it. The other three sort as
    // aba, abc, abd without regard to case; a sort by character code would put "ABD" first.
    form.Candidates({QStringLiteral("Abc"), QStringLiteral("xab"), QStringLiteral("ABD"),
                     QStringLiteral("螺丝ab"), QStringLiteral("abA")});
    QSignalSpy spy(&form.auto_, &CAutoCombo::typeAheadMatch);
    QTest::keyClicks(form.combo, QStringLiteral("ab"));
    ASSERT_TRUE(form.List()->isVisible());
    EXPECT_EQ(form.List()->Matches(),
              (QStringList{QStringLiteral("abA"), QStringLiteral("Abc"), QStringLiteral("ABD")}));
    // Typing selects nothing. A row becomes selected only once the user picks one.
    EXPECT_EQ(form.List()->SelectedRow(), -1);
    ASSERT_EQ(spy.count(), 2);  // one per typed character
    // The tag given to SetNotificationTag, followed by 0.
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(1).at(1).toInt(), 0);

    // Directly below the field, as wide as the field, three rows high plus the border.
    const QRect field(form.combo->mapToGlobal(QPoint(0, 0)), form.combo->size());
    EXPECT_EQ(form.List()->geometry().left(), field.left());
    EXPECT_EQ(form.List()->geometry().top(), field.bottom() + 1);
    EXPECT_EQ(form.List()->width(), field.width());
    // The extra 2 is one pixel of border at the top and one at the bottom.
    EXPECT_EQ(form.List()->height(), 3 * form.List()->RowHeight() + 2);
    EXPECT_FALSE(form.List()->ScrollBar()->isVisible());
    // The field keeps the focus.
    EXPECT_TRUE(form.combo->hasFocus() || form.Edit()->hasFocus());

    // Non-Latin characters compare as they are.
    form.Edit()->clear();
    Type(form.combo, QStringLiteral("螺"));
    EXPECT_EQ(form.List()->Matches(), QStringList{QStringLiteral("螺丝ab")});
}

TEST(AutoCombo, EmptyOrUnmatchedTextHidesTheListButStillTellsTheForm) {
    Form form;
    form.Candidates({QStringLiteral("Abc"), QStringLiteral("ABD")});
    QSignalSpy spy(&form.auto_, &CAutoCombo::typeAheadMatch);
    QTest::keyClicks(form.combo, QStringLiteral("a"));
    EXPECT_TRUE(form.List()->isVisible());
    // Backspace empties the field. An empty text would be a prefix of every candidate, so it needs
    // a rule of its own: the list hides.
    QTest::keyClick(form.combo, Qt::Key_Backspace);
    EXPECT_FALSE(form.List()->isVisible());
    EXPECT_EQ(spy.count(), 2);
    // Nothing begins with "q", so the list stays hidden, but the form is told of the change all
    // the same: three changes, three signals.
    QTest::keyClicks(form.combo, QStringLiteral("q"));
    EXPECT_FALSE(form.List()->isVisible());
    EXPECT_EQ(spy.count(), 3);
}

TEST(AutoCombo, ArrowsMoveTakeAndWrapWithScrolling) {
    Form form;
    form.Candidates(Numbered(12));
    QTest::keyClicks(form.combo, QStringLiteral("it"));
    CAutoComboList* list = form.List();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->MatchCount(), 12);
    // Twelve rows match, but no more than eight are shown at once; the rest is reached by
    // scrolling.
    EXPECT_EQ(list->VisibleRows(), CAutoComboList::kMaxShownRows);
    EXPECT_EQ(list->height(), 8 * list->RowHeight() + 2);
    EXPECT_TRUE(list->ScrollBar()->isVisible());
    // The scroll bar's value is the first visible row. With 12 matches and 8 shown, it runs from 0
    // to 4.
    EXPECT_EQ(list->ScrollBar()->maximum(), 12 - 8);
    EXPECT_EQ(list->ScrollBar()->pageStep(), 8);

    // Created after the typing, so that it counts just the signals caused by the arrow keys.
    QSignalSpy spy(&form.auto_, &CAutoCombo::typeAheadMatch);
    // Up from no selection selects the last match, copied into the field at once.
    QTest::keyClick(form.combo, Qt::Key_Up);
    EXPECT_EQ(list->SelectedRow(), 11);
    EXPECT_EQ(form.Edit()->text(), QStringLiteral("item11"));
    // The list scrolls just far enough to show row 11 at the bottom: 11 - 8 + 1 = 4.
    EXPECT_EQ(list->FirstVisibleRow(), 4);
    EXPECT_EQ(spy.count(), 1);  // mode 2 tells the form after taking
    // Down from the last wraps to the first and scrolls back to the top.
    QTest::keyClick(form.combo, Qt::Key_Down);
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(list->FirstVisibleRow(), 0);
    EXPECT_EQ(form.Edit()->text(), QStringLiteral("item00"));
    // Down on the last visible row scrolls by one row.
    for (int i = 0; i < 7; ++i) QTest::keyClick(form.combo, Qt::Key_Down);
    EXPECT_EQ(list->SelectedRow(), 7);
    EXPECT_EQ(list->FirstVisibleRow(), 0);
    QTest::keyClick(form.combo, Qt::Key_Down);
    EXPECT_EQ(list->SelectedRow(), 8);
    EXPECT_EQ(list->FirstVisibleRow(), 1);
    EXPECT_EQ(list->ScrollBar()->value(), 1);
    // Taking a match does not refilter: the list stays as it was.
    EXPECT_EQ(list->MatchCount(), 12);
    // QLineEdit::setText clears the modified flag, so the control has to set it again after
    // copying a match; otherwise the form would take the field for untouched.
    EXPECT_TRUE(form.Edit()->isModified());
}

TEST(AutoCombo, EnterAndEscCloseOnlyTheList) {
    Form form;
    form.Candidates({QStringLiteral("Abc"), QStringLiteral("ABD")});
    QTest::keyClicks(form.combo, QStringLiteral("a"));
    ASSERT_TRUE(form.List()->isVisible());
    QSignalSpy spy(&form.auto_, &CAutoCombo::typeAheadMatch);
    // The open list takes this Enter: it closes, the default button is not pressed, and the form
    // is told once although no row was selected.
    QTest::keyClick(form.combo, Qt::Key_Return);
    EXPECT_FALSE(form.List()->isVisible());
    EXPECT_EQ(form.defaultPresses, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(spy.count(), 1);

    // The field still holds "a", so this makes "ab" and both candidates match again.
    QTest::keyClicks(form.combo, QStringLiteral("b"));
    ASSERT_TRUE(form.List()->isVisible());
    // QDialog closes itself on Esc. That the form stays visible shows the key was used up by the
    // list.
    QTest::keyClick(form.combo, Qt::Key_Escape);
    EXPECT_FALSE(form.List()->isVisible());
    EXPECT_TRUE(form.isVisible());

    // With the list hidden, Enter is the form's again.
    QTest::keyClick(form.combo, Qt::Key_Return);
    EXPECT_EQ(form.defaultPresses, 1);
}

TEST(AutoCombo, EditModeHasPageHomeAndEndKeys) {
    Form form(/*useEdit=*/true);
    EXPECT_EQ(form.auto_.GetMode(), CAutoCombo::ModeEdit);
    form.Candidates(Numbered(20));
    QSignalSpy spy(&form.auto_, &CAutoCombo::typeAheadMatch);
    QTest::keyClicks(form.edit, QStringLiteral("i"));
    CAutoComboList* list = form.List();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(spy.count(), 1);
    QTest::keyClick(form.edit, Qt::Key_PageDown);  // from none: -1 + 8
    EXPECT_EQ(list->SelectedRow(), 7);
    // In mode 1 the control's own setting of the text is reported by the field.
    EXPECT_EQ(spy.count(), 2);
    QTest::keyClick(form.edit, Qt::Key_PageDown);
    EXPECT_EQ(list->SelectedRow(), 15);
    // 15 + 8 = 23 goes past the end, so the selection stops at row 19. The view then starts at 19
    // - 8 + 1 = 12.
    QTest::keyClick(form.edit, Qt::Key_PageDown);
    EXPECT_EQ(list->SelectedRow(), 19);  // clamped to the last
    EXPECT_EQ(list->FirstVisibleRow(), 12);
    QTest::keyClick(form.edit, Qt::Key_Home);
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(list->FirstVisibleRow(), 0);
    // Page up at the top stays on row 0; unlike the arrow keys, the page keys do not wrap round.
    QTest::keyClick(form.edit, Qt::Key_PageUp);
    EXPECT_EQ(list->SelectedRow(), 0);
    QTest::keyClick(form.edit, Qt::Key_End);
    EXPECT_EQ(list->SelectedRow(), 19);
    EXPECT_EQ(form.edit->text(), QStringLiteral("item19"));
    // The pass-through operations of the combo box's list answer -1 in mode 1.
    EXPECT_EQ(form.auto_.AddString(QStringLiteral("x")), -1);
    EXPECT_EQ(form.auto_.GetCount(), -1);
    // ResetContent answers 0 even where there is no combo box list, unlike the other calls.
    EXPECT_EQ(form.auto_.ResetContent(), 0);
}

TEST(AutoCombo, ClickTakesTheRowAndClosesTheList) {
    Form form;
    // "beta" does not match, and the other two are sorted, so "aleph" is row 0 and "alpha" row 1,
    // whatever order they were added in.
    form.Candidates({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("aleph")});
    QTest::keyClicks(form.combo, QStringLiteral("al"));
    CAutoComboList* list = form.List();
    ASSERT_TRUE(list->isVisible());
    // The middle of the second row: one pixel of border, one whole row, then half a row.
    const QPoint second(10, 1 + list->RowHeight() + list->RowHeight() / 2);
    EXPECT_EQ(list->RowAt(second), 1);
    QSignalSpy spy(&form.auto_, &CAutoCombo::typeAheadMatch);
    QTest::mouseMove(list, second);
    QTest::mouseClick(list, Qt::LeftButton, {}, second);
    EXPECT_EQ(form.Edit()->text(), QStringLiteral("alpha"));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(form.combo->hasFocus() || form.Edit()->hasFocus());

    // The right button only hides the list.
    form.Edit()->clear();
    QTest::keyClicks(form.combo, QStringLiteral("al"));
    ASSERT_TRUE(list->isVisible());
    // The pointer is on "alpha", yet the field keeps the typed "al".
    QTest::mouseClick(list, Qt::RightButton, {}, second);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form.Edit()->text(), QStringLiteral("al"));
}

TEST(AutoCombo, MovingTheFormOrLeavingTheFieldHidesTheList) {
    Form form;
    form.Candidates({QStringLiteral("Abc")});
    QTest::keyClicks(form.combo, QStringLiteral("a"));
    ASSERT_TRUE(form.List()->isVisible());
    form.move(form.pos() + QPoint(40, 30));
    // The form's position is watched by a timer, so the list hides with a delay. Waiting two
    // intervals leaves time for at least one check after the move.
    QTest::qWait(CAutoComboList::kFormWatchIntervalMs * 2);
    EXPECT_FALSE(form.List()->isVisible());

    // Emptied first, or the next key would make "aa", which matches nothing.
    form.Edit()->setText(QString());
    QTest::keyClicks(form.combo, QStringLiteral("a"));
    ASSERT_TRUE(form.List()->isVisible());
    form.other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(form.List()->isVisible());

    // Opening the combo box's own drop-down hides it too.
    form.combo->addItem(QStringLiteral("Abc"));
    form.combo->setFocus();
    // Qt makes the first item added to an empty combo box current, which puts "Abc" into the
    // field. It has to be cleared before typing.
    form.Edit()->setText(QString());
    QTest::keyClicks(form.combo, QStringLiteral("a"));
    ASSERT_TRUE(form.List()->isVisible());
    // QComboBox opens no popup when it has no items, which is why one was added above.
    form.combo->showPopup();
    QApplication::processEvents();
    EXPECT_FALSE(form.List()->isVisible());
    form.combo->hidePopup();
}

TEST(AutoCombo, TheUsersSizeIsKeptForTheNextShowing) {
    Form form;
    form.Candidates(Numbered(12));
    QTest::keyClicks(form.combo, QStringLiteral("i"));
    CAutoComboList* list = form.List();
    ASSERT_TRUE(list->isVisible());
    const QSize before = list->size();
    const QPoint grip = list->SizeGripRect().center();
    // Sends mouse events straight to the list with positions in its own coordinates. A move event
    // names no button as its cause, while the held button is passed in buttons, as Qt does for a
    // real drag.
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(list->mapToGlobal(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
        QApplication::sendEvent(list, &e);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(60, 40), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(60, 40), Qt::NoButton);
    // The size follows the pointer: dragging the grip by (60, 40) adds exactly that much.
    EXPECT_EQ(list->size(), before + QSize(60, 40));
    EXPECT_TRUE(list->HasUserSize());
    // The border is taken off first, and the division drops a partly visible last row.
    EXPECT_EQ(list->VisibleRows(), (list->height() - 2) / list->RowHeight());

    // Dragging smaller than the field's width stops at the field's width.
    send(QEvent::MouseButtonPress, list->SizeGripRect().center(), Qt::LeftButton);
    // The grip moved with the resize, so its rectangle is asked for again each time. 500 is more
    // than the whole form's width of 320, so the lower limit is certain to be reached.
    send(QEvent::MouseMove, list->SizeGripRect().center() - QPoint(500, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, list->SizeGripRect().center(), Qt::NoButton);
    EXPECT_EQ(list->width(), form.combo->width());
    // The field's width, and the height still 40 more than at first, since the second drag was
    // purely horizontal.
    const QSize userSize = list->size();

    QTest::keyClick(form.combo, Qt::Key_Escape);
    form.Edit()->clear();
    // A single match would normally give a list one row high. The user's size wins over that, even
    // after hiding and with new candidates.
    form.Candidates({QStringLiteral("one")});
    QTest::keyClicks(form.combo, QStringLiteral("o"));
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->size(), userSize);
}

TEST(AutoCombo, OtherControlsStayInert) {
    QDialog form;
    auto* label = new QLabel(QStringLiteral("x"), &form);
    // Declared after the form, so it is destroyed before the form and the label.
    CAutoCombo a;
    a.SubclassControl(label);
    a.SetupDropList();
    EXPECT_EQ(a.GetMode(), CAutoCombo::ModeNone);
    // A label is neither a line edit nor a combo box, so the candidate is dropped: the list's
    // candidates are still empty below.
    a.AddCandidate(QStringLiteral("x"));
    EXPECT_EQ(a.GetCount(), -1);
    EXPECT_EQ(a.AddString(QStringLiteral("x")), -1);
    EXPECT_EQ(a.GetCurSel(), -1);
    EXPECT_EQ(a.SetCurSel(0), -1);
    QString text;
    EXPECT_EQ(a.GetLBText(0, text), -1);
    EXPECT_EQ(a.ResetContent(), 0);
    // The drop list exists even in this mode, with its usual control id, so code that looks it up
    // does not have to handle a missing window.
    ASSERT_NE(a.DropList(), nullptr);
    EXPECT_TRUE(a.DropList()->Candidates().isEmpty());
    EXPECT_EQ(ControlIdOf(a.DropList()), CAutoComboList::IdList);
}

TEST(AutoCombo, SortedPassThroughListOfTheComboBox) {
    Form form;
    form.auto_.SetSortedList(true);
    // These texts go into the combo box's own item list, which is separate from the type-ahead
    // candidates.
    form.auto_.AddString(QStringLiteral("b"));
    form.auto_.AddString(QStringLiteral("A"));
    form.auto_.AddString(QStringLiteral("c"));
    EXPECT_EQ(form.auto_.GetCount(), 3);
    QString text;
    // The return value is the length of the text, 1 for "A", not a row or a success flag. "A" was
    // added second but is sorted to the front.
    EXPECT_EQ(form.auto_.GetLBText(0, text), 1);
    EXPECT_EQ(text, QStringLiteral("A"));
    // Returns the row now selected and also puts its text, "c", into the field.
    EXPECT_EQ(form.auto_.SetCurSel(2), 2);
    EXPECT_EQ(form.auto_.GetCurSel(), 2);
    EXPECT_EQ(form.Edit()->text(), QStringLiteral("c"));
    EXPECT_EQ(form.auto_.ResetContent(), 0);
    EXPECT_EQ(form.auto_.GetCount(), 0);
}

TEST(AutoCombo, Screenshot) {
    Form form;
    form.Candidates(Numbered(12));
    QTest::keyClicks(form.combo, QStringLiteral("item"));
    // The first Down goes from no selection to row 0, the second to row 1.
    QTest::keyClick(form.combo, Qt::Key_Down);
    QTest::keyClick(form.combo, Qt::Key_Down);
    // The picture shows the open list under the field: twelve matches, a scroll bar because
    // they do not all fit, the second one highlighted.
    ASSERT_TRUE(form.List()->isVisible());
    EXPECT_EQ(form.List()->MatchCount(), 12);
    EXPECT_LT(form.List()->VisibleRows(), 12);
    EXPECT_TRUE(form.List()->ScrollBar()->isVisible());
    EXPECT_EQ(form.List()->SelectedRow(), 1);
    EXPECT_TRUE(test::SaveScreenshot(form.List()->grab(), QStringLiteral("autocombo_list.png")));
}

}  // namespace
}  // namespace kestrel::ui
