#pragma once
// The drop list of a type-ahead field: a pop-up window directly below the field that shows the
// candidates beginning with the typed text (Latin letters compared without case), sorted. It
// never takes the keyboard focus; the field keeps the focus and the caret while the user
// clicks in the list. One list belongs to one CAutoCombo.
#include <QBasicTimer>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "core/common/TextSearch.h"

class QScrollBar;

namespace kestrel::ui {

class CAutoCombo;

class CAutoComboList : public QWidget {
    Q_OBJECT
public:
    // Control id of the list window and of its scroll bar.
    static constexpr int IdList = 1000;
    static constexpr int IdScrollBar = 0;
    // Message from the list to its owner: take the selected match (first parameter).
    static constexpr int kTakeSelectionMessage = 0x8B0;
    static constexpr int kTakeSelectionParam = 256;
    // Timer that watches the form's rectangle while the list is shown.
    static constexpr int kFormWatchTimerId = 10;
    static constexpr int kFormWatchIntervalMs = 200;
    static constexpr int kMaxShownRows = 8;
    // Up to this many matches each scroll step is drawn and followed by a short pause.
    static constexpr int kSteppedScrollLimit = 50;
    static constexpr int kStepPauseMs = 10;
    static constexpr int kClickPauseMs = 500;

    // Made hidden; parent is the window of the form (the list is a top-level pop-up window).
    explicit CAutoComboList(QWidget* parent = nullptr);
    ~CAutoComboList() override;

    void SetOwner(CAutoCombo* owner) { owner_ = owner; }
    CAutoCombo* Owner() const { return owner_; }

    // Creates the scroll bar and measures the row height ("Hg" in the default GUI font).
    void PrepareRows();

    void ClearCandidates();
    void AddCandidate(const QString& text);
    // A candidate found by its search keys (core/common/TextSearch.h): the start of the name,
    // pinyin initials or full pinyin, a code. When every candidate has keys, the matches are
    // the ranked search's, best first, instead of the candidates beginning with the text.
    void AddCandidate(const QString& text, SearchKeys keys);
    const QStringList& Candidates() const { return candidates_; }
    bool Ranked() const { return !keys_.empty() && keys_.size() == size_t(candidates_.size()); }
    // The position among the candidates of the match TextToTake gives, or -1.
    int CandidateToTake() const;

    // Filtering steps 2 to 6 for the typed text, with the field's screen rectangle. Returns the
    // number of matches; the list is shown below the field when there are any, else hidden.
    int Filter(const QString& typed, const QRect& fieldScreenRect);

    const QStringList& Matches() const { return matches_; }
    int MatchCount() const { return matchCount_; }
    int FirstVisibleRow() const { return firstVisibleRow_; }
    int VisibleRows() const { return visibleRows_; }
    int RowHeight() const { return rowHeight_; }
    int SelectedRow() const { return selectedRow_; }
    QRect UserSize() const { return userSize_; }
    bool HasUserSize() const { return !userSize_.isEmpty(); }
    QScrollBar* ScrollBar() const { return scrollBar_; }

    // The selection after a navigation key (Qt key code), with the wrap-around; -1 when the key
    // does not move the selection.
    int SelectionAfterKey(int key) const;
    void SetSelectedRow(int row) { selectedRow_ = row; }
    // Moves the first visible row until the selected row is visible; stepped (each step drawn,
    // then a short pause) when withPauses and there are no more than kSteppedScrollLimit matches.
    void ScrollToSelection(bool withPauses);
    // The selected match, or the first match when none is selected; empty without matches.
    QString TextToTake() const;

    // Hides the list: stops the form watch, resets the selection and the scroll position.
    void HideList();

    // The rectangle of the size grip, in widget coordinates.
    QRect SizeGripRect() const;
    // The smallest size the user can drag the list to.
    QSize MinimumUserSize() const;
    // Row at a point in widget coordinates, or -1.
    int RowAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PlaceScrollBar();
    void ComputeVisibleRows();
    void ClampFirstVisibleRow();
    void UpdateScrollBar();
    void SetFirstVisibleRow(int row);
    void DrawRows(QPixmap& target);
    void DrawSizeGrip(QPainter& painter, bool scrollBarShown);
    QRect ClientRect() const;
    int BorderWidth() const { return 1; }
    int ScrollBarExtent() const;
    QRect FormRect() const;

    CAutoCombo* owner_ = nullptr;
    QStringList candidates_;
    QStringList matches_;
    std::vector<SearchKeys> keys_;
    std::vector<int> matchCandidates_;  // the candidate of each match
    int matchCount_ = 0;
    int firstVisibleRow_ = 0;
    int visibleRows_ = 0;
    int rowHeight_ = 16;
    int selectedRow_ = -1;
    QRect userSize_;
    QRect dialogRect_;
    QScrollBar* scrollBar_ = nullptr;
    QBasicTimer formWatch_;
    bool resizing_ = false;
    QPoint resizeStartGlobal_;
    QSize resizeStartSize_;
    bool adjusting_ = false;  // the list itself is changing its geometry
};

}  // namespace kestrel::ui
