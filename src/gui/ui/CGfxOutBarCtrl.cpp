/*
 * Draws and runs a vertical bar of folder buttons in which one folder is open and its items, or a
 * child widget, fill the space between the buttons. Painting, hit testing and arrow visibility
 * share the same geometry functions, which derive positions afresh from the bar's size,
 * openFolder_, firstItem_ and the flags. A mouse press records what was hit in press_, moves
 * update it, and the release clears it and then acts: it selects a folder, scrolls, reports a
 * click or moves a dragged item. SendNotify passes results to the owner, whose handler may destroy
 * the bar, so callers that go on afterwards hold a QPointer to it.
 */
#include "gui/ui/CGfxOutBarCtrl.h"

#include <QHelpEvent>
#include <QToolTip>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QStyle>
#include <QtGlobal>
#include <algorithm>

#include "gui/ui/ControlId.h"

namespace kestrel::ui {

namespace {

// The default skin lives in a function-local static, so it is constructed on first use and does
// not depend on the initialisation order of other files. The slot holds a share of the skin until
// it is replaced or the program ends.
std::shared_ptr<OutBarSkin>& DefaultSkinSlot() {
    static std::shared_ptr<OutBarSkin> skin;
    return skin;
}

// Folder button states for painting.
enum ButtonState { kButtonNormal, kButtonOpen, kButtonHot, kButtonPressed };

constexpr int kLabelMargin = 2;  // caption margin on either side in the large-icon layout

}  // namespace

// ---- image list and image sets ----

const QIcon& COutBarImageList::Icon(int index) const {
    // The result is a reference, so an index out of range needs an object that outlives the call;
    // this shared empty icon serves for it.
    static const QIcon none;
    if (index < 0 || index >= Count())
        return none;
    return icons_[static_cast<std::size_t>(index)];
}

// An index out of range draws nothing, so -1 can stand for an item without a picture. The icon is
// painted into the list's own size_, whatever sizes the icon itself holds.
void COutBarImageList::Draw(QPainter& painter, int index, QPoint topLeft) const {
    if (index < 0 || index >= Count())
        return;
    icons_[static_cast<std::size_t>(index)].paint(&painter, QRect(topLeft, size_));
}

// Returns false for an unknown name or a null pixmap, which tells the painting code to draw its
// palette version instead. A pixmap that exists is stretched to the rectangle.
bool OutBarPixmapSet::DrawImage(QPainter& painter, const QString& name, const QRect& rect) const {
    const auto it = images_.constFind(name);
    if (it == images_.constEnd() || it->isNull())
        return false;
    painter.drawPixmap(rect, *it);
    return true;
}

// ---- creation and skin ----

QEvent::Type CGfxOutBarCtrl::SkinReloadEventType() {
    // Qt treats the number passed here as a wish and returns another free one if it is taken.
    // Senders therefore have to ask this function for the type and not compute it from
    // kSkinReloadMessage. The static makes the registration happen once.
    static const QEvent::Type type =
        static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + kSkinReloadMessage));
    return type;
}

// Bars read the default in their constructor, so a change here reaches bars created later; those
// already made keep the skin they have.
void CGfxOutBarCtrl::SetDefaultSkin(std::shared_ptr<OutBarSkin> skin) {
    DefaultSkinSlot() = std::move(skin);
}

std::shared_ptr<OutBarSkin> CGfxOutBarCtrl::DefaultSkin() {
    return DefaultSkinSlot();
}

// A negative controlId leaves the widget without an id. The skin is set last, when the timers are
// already named and connected. The flash and animation timers get no interval here:
// SetFlashInterval and SelectFolder pass one when they start them.
CGfxOutBarCtrl::CGfxOutBarCtrl(QWidget* parent, std::uint32_t flags, int controlId)
    : QWidget(parent), flags_(flags) {
    if (controlId >= 0)
        SetControlId(this, controlId);
    // Without tracking, Qt sends move events only while a button is held, and the hover marks set
    // in mouseMoveEvent would not appear.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background before paintEvent, so pixels that PaintBar leaves alone
    // can keep their old content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    // Named, so that the owner and tests can follow their ticks.
    hoverTimer_.setObjectName(QStringLiteral("hoverTimer"));
    scrollTimer_.setObjectName(QStringLiteral("scrollTimer"));
    flashTimer_.setObjectName(QStringLiteral("flashTimer"));
    hoverTimer_.setInterval(kHoverInterval);
    scrollTimer_.setInterval(kScrollInterval);
    connect(&hoverTimer_, &QTimer::timeout, this, &CGfxOutBarCtrl::OnHoverTimer);
    connect(&scrollTimer_, &QTimer::timeout, this, &CGfxOutBarCtrl::OnScrollTimer);
    connect(&flashTimer_, &QTimer::timeout, this, &CGfxOutBarCtrl::OnFlashTimer);
    connect(&animTimer_, &QTimer::timeout, this, &CGfxOutBarCtrl::OnAnimationStep);

    SetSkin(DefaultSkin());
}

// The image set is released first and the skin is told about the window's end afterwards, the same
// order as in SetSkin. The skin may be shared with other bars, so it has to be detached
// explicitly; dropping this bar's share would not tell it that the window is gone.
CGfxOutBarCtrl::~CGfxOutBarCtrl() {
    hoverTimer_.stop();
    scrollTimer_.stop();
    flashTimer_.stop();
    animTimer_.stop();
    imageSet_.reset();
    if (skin_)
        skin_->DetachWindow(this);
}

// Closes the images of the old skin, detaches from it, then attaches to the new one and opens its
// images. A null skin is allowed and leaves the bar with palette colours. Since the parameter owns
// a share, passing the skin already in use works too: it is detached and attached again without
// being destroyed in between.
void CGfxOutBarCtrl::SetSkin(std::shared_ptr<OutBarSkin> skin) {
    imageSet_.reset();
    if (skin_)
        skin_->DetachWindow(this);
    skin_ = std::move(skin);
    if (skin_)
        skin_->AttachWindow(this, 0);
    ReloadSkinImages();
}

// Answers 1 whether or not a set could be opened, so the result says nothing about the presence of
// images. The old set is dropped first, and without a skin imageSet_ stays empty, which
// DrawSkinImage reports as false to its callers.
int CGfxOutBarCtrl::ReloadSkinImages() {
    imageSet_.reset();
    if (skin_)
        imageSet_ = skin_->OpenImageSet(this, QStringLiteral("SkinOutlookBar"));
    // Redrawn in either case: without a set the bar falls back to palette colours at once
    // instead of keeping the images of the set just closed on screen.
    update();
    return 1;
}

// Handles two events itself. A tool tip request is answered with the text of the item under the
// pointer, disabled items included, since HitTest does not look at the enabled state. A skin
// reload event opens the image set again from the current skin.
bool CGfxOutBarCtrl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = HitTest(help->pos());
        const QString tip = hit.kind == kHitItem ? ItemToolTip(openFolder_, hit.index) : QString();
        if (tip.isEmpty()) {
            // Hiding takes away a tip still showing for an item the pointer has left.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    if (event->type() == SkinReloadEventType()) {
        ReloadSkinImages();
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// The flags choose between the small-icon and large-icon layouts, which differ in item height, so
// whether the last item fits has to be worked out again before the redraw.
void CGfxOutBarCtrl::SetFlags(std::uint32_t flags) {
    flags_ = flags;
    UpdateArrows();
    update();
}

// ---- folders and items ----

int CGfxOutBarCtrl::AppendFolder(const QString& name, int userValue) {
    Folder folder;
    folder.name = name;
    folder.userValue = userValue;
    folders_.push_back(std::move(folder));
    // A further button at the bottom makes the items area one folderHeight_ lower, so a child
    // widget on display has to be fitted again.
    PositionChild();
    UpdateArrows();
    update();
    return FolderCount() - 1;
}

// Returns the position the item really got, or -1 for an unknown folder. A position below zero or
// past the end means append: with three items, both -1 and 9 give 3.
int CGfxOutBarCtrl::AddItem(int folder, int position, const QString& caption, int image,
                            int userValue) {
    if (!ValidFolder(folder))
        return -1;
    auto& items = folders_[static_cast<std::size_t>(folder)].items;
    if (position < 0 || position > static_cast<int>(items.size()))
        position = static_cast<int>(items.size());
    items.insert(items.begin() + position, Item{caption, image, userValue});
    if (folder == openFolder_) {
        // The mark belongs to the item, not to the position. With item 2 clicked, an insertion at
        // 1 moves the mark to 3; an insertion at 3 leaves it at 2. The value -1, no clicked item,
        // is below any position and stays.
        if (clickedItem_ >= position)
            ++clickedItem_;
        UpdateArrows();
        update();
    }
    return position;
}

// Puts the list into the slot for its kind and hands the previous one back, which may be null. An
// unknown kind changes nothing and also returns null, so null alone does not show that the list
// was accepted.
std::shared_ptr<COutBarImageList> CGfxOutBarCtrl::AttachImages(
    std::shared_ptr<COutBarImageList> images, int kind) {
    std::shared_ptr<COutBarImageList>* slot = nullptr;
    if (kind == kSmallIcons)
        slot = &smallImages_;
    else if (kind == kLargeIcons)
        slot = &largeImages_;
    if (!slot)
        return nullptr;
    std::swap(*slot, images);
    UpdateArrows();
    update();
    return images;
}

// Lists set here take precedence over those given to AttachImages for this folder. Passing null
// removes the folder's own list, so ImagesFor goes back to the lists of the whole bar.
void CGfxOutBarCtrl::SetFolderImages(int folder, std::shared_ptr<COutBarImageList> images,
                                     int kind) {
    if (!ValidFolder(folder))
        return;
    auto& f = folders_[static_cast<std::size_t>(folder)];
    if (kind == kSmallIcons)
        f.smallImages = std::move(images);
    else if (kind == kLargeIcons)
        f.largeImages = std::move(images);
    UpdateArrows();
    update();
}

// Gives a folder a widget to show in place of its items. While a folder has one, the bar shows no
// arrows and reports no item hits for it. A replaced widget is hidden but neither deleted nor
// given another parent, so its further life is up to the caller.
void CGfxOutBarCtrl::SetFolderChild(int folder, QWidget* child) {
    if (!ValidFolder(folder))
        return;
    auto& f = folders_[static_cast<std::size_t>(folder)];
    if (f.child && f.child != child)
        f.child->hide();
    f.child = child;
    if (child) {
        child->setParent(this);
        // The order matters: setParent hides a widget, so visibility has to be set after it. The
        // widget of a closed folder stays hidden until SelectFolder opens that folder.
        child->setVisible(folder == openFolder_);
    }
    PositionChild();
    UpdateArrows();
    update();
}

QString CGfxOutBarCtrl::FolderName(int folder) const {
    return ValidFolder(folder) ? folders_[static_cast<std::size_t>(folder)].name : QString();
}

int CGfxOutBarCtrl::FolderData(int folder) const {
    return ValidFolder(folder) ? folders_[static_cast<std::size_t>(folder)].userValue : 0;
}

// Zero for an unknown folder. The item accessors rest on this: with a count of zero any item index
// fails their range test, so those that do not check the folder separately still do not index
// folders_ wrongly.
int CGfxOutBarCtrl::ItemCount(int folder) const {
    return ValidFolder(folder)
               ? static_cast<int>(folders_[static_cast<std::size_t>(folder)].items.size())
               : 0;
}

QString CGfxOutBarCtrl::ItemText(int folder, int item) const {
    if (item < 0 || item >= ItemCount(folder))
        return {};
    return folders_[static_cast<std::size_t>(folder)].items[static_cast<std::size_t>(item)].caption;
}

int CGfxOutBarCtrl::ItemImage(int folder, int item) const {
    if (item < 0 || item >= ItemCount(folder))
        return -1;
    return folders_[static_cast<std::size_t>(folder)].items[static_cast<std::size_t>(item)].image;
}

// Sets the enabled state and the tool tip together, so a caller that wants to keep a tip has to
// pass it again. Nothing is redrawn when both are unchanged, which makes repeated calls with the
// same values cheap.
void CGfxOutBarCtrl::SetItemEnabled(int folder, int item, bool enabled, const QString& toolTip) {
    if (!ValidFolder(folder) || item < 0 || item >= ItemCount(folder))
        return;
    Item& it = folders_[static_cast<std::size_t>(folder)].items[static_cast<std::size_t>(item)];
    if (it.enabled == enabled && it.toolTip == toolTip)
        return;
    it.enabled = enabled;
    it.toolTip = toolTip;
    // SetHotItem refuses disabled items, but this one became hot while it was still enabled, so
    // the mark has to be taken off here.
    if (!enabled && folder == openFolder_ && hotItem_ == item)
        SetHotItem(-1, false);
    update();
}

bool CGfxOutBarCtrl::IsItemEnabled(int folder, int item) const {
    if (!ValidFolder(folder) || item < 0 || item >= ItemCount(folder))
        return false;
    return folders_[static_cast<std::size_t>(folder)].items[static_cast<std::size_t>(item)].enabled;
}

QString CGfxOutBarCtrl::ItemToolTip(int folder, int item) const {
    if (!ValidFolder(folder) || item < 0 || item >= ItemCount(folder))
        return {};
    return folders_[static_cast<std::size_t>(folder)].items[static_cast<std::size_t>(item)].toolTip;
}

int CGfxOutBarCtrl::ItemData(int folder, int item) const {
    if (item < 0 || item >= ItemCount(folder))
        return 0;
    return folders_[static_cast<std::size_t>(folder)]
        .items[static_cast<std::size_t>(item)]
        .userValue;
}

// Knows the hover, scroll and flash timers. The timer of the folder animation has no id here, so
// the answer is false even while a folder is sliding.
bool CGfxOutBarCtrl::IsTimerRunning(int timerId) const {
    switch (timerId) {
        case kHoverTimerId:
            return hoverTimer_.isActive();
        case kScrollTimerId:
            return scrollTimer_.isActive();
        case kFlashTimerId:
            return flashTimer_.isActive();
        default:
            return false;
    }
}

// A positive interval starts the jiggle timer, or restarts it with the new period. Zero or less
// stops it; the step is reset and the bar redrawn, because the icon may have been drawn shifted at
// that moment.
void CGfxOutBarCtrl::SetFlashInterval(int ms) {
    flashInterval_ = ms;
    if (ms > 0) {
        flashTimer_.start(ms);
    } else {
        flashTimer_.stop();
        flashStep_ = 0;
        update();
    }
}

// ---- geometry ----

QRect CGfxOutBarCtrl::FolderRectFor(int folder, int open) const {
    if (!ValidFolder(folder))
        return {};
    const int w = width();
    if (folder <= open)
        return QRect(0, folder * folderHeight_ - 1, w, folderHeight_);
    const int top = height() - (FolderCount() - folder) * folderHeight_;
    return QRect(0, top, w, folderHeight_);
}

QRect CGfxOutBarCtrl::FolderRect(int folder) const {
    return FolderRectFor(folder, openFolder_);
}

// The space between the two stacks of buttons. In the example of four folders, button height 20,
// bar height 300 and folder 0 open, top is 19 and bottom is 240, so the area is 221 pixels high
// and meets the buttons on both sides. Without folders it is the whole bar; when the buttons leave
// no room its height is 0, not negative.
QRect CGfxOutBarCtrl::ItemsAreaFor(int open) const {
    const int n = FolderCount();
    if (n == 0)
        return rect();
    const int top = (open + 1) * folderHeight_ - 1;
    const int bottom = height() - (n - open - 1) * folderHeight_;  // exclusive
    return QRect(0, top, width(), std::max(0, bottom - top));
}

QRect CGfxOutBarCtrl::ItemsArea() const {
    return ItemsAreaFor(openFolder_);
}

// QRect::right() is the last column inside, hence the + 1. In an area 130 wide with an arrow size
// of 16, the arrow starts at 129 - 5 - 16 + 1 = 109 and ends at 124, which leaves five free
// columns at the edge.
QRect CGfxOutBarCtrl::UpArrowRect() const {
    const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QRect area = ItemsArea();
    return QRect(area.right() - 5 - s + 1, area.top() + 5, s, s);
}

QRect CGfxOutBarCtrl::DownArrowRect() const {
    const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QRect area = ItemsArea();
    // In an area too low for both, the down arrow sits below the up arrow, never on it.
    const int top = std::max(area.bottom() - 5 - s + 1, area.top() + 5 + s);
    return QRect(area.right() - 5 - s + 1, top, s, s);
}

// The search goes from the folder's own list to the bar's list of the size in use. In the
// small-icon layout it then falls back to large lists, again the folder's before the bar's. The
// large-icon layout has no such fallback: without large icons the result is null and the items are
// drawn as captions alone.
const COutBarImageList* CGfxOutBarCtrl::ImagesFor(int folder) const {
    const bool small = (flags_ & fSmallIcon) != 0;
    if (ValidFolder(folder)) {
        const auto& f = folders_[static_cast<std::size_t>(folder)];
        if (small && f.smallImages)
            return f.smallImages.get();
        if (!small && f.largeImages)
            return f.largeImages.get();
    }
    if (small && smallImages_)
        return smallImages_.get();
    if (!small && largeImages_)
        return largeImages_.get();
    // A small-icon layout without small icons draws the large ones at half size.
    if (small && ValidFolder(folder) && folders_[static_cast<std::size_t>(folder)].largeImages)
        return folders_[static_cast<std::size_t>(folder)].largeImages.get();
    return small ? largeImages_.get() : nullptr;
}

// Without a list the usual 16 or 32 pixels are still reserved, so captions keep their places. If
// ImagesFor had to fall back to large icons in the small layout, the size is halved, for instance
// 32 by 32 to 16 by 16. The test for ownSmall has to name the same cases as ImagesFor, or the
// wrong list would be halved.
QSize CGfxOutBarCtrl::IconSizeFor(int folder) const {
    const bool small = (flags_ & fSmallIcon) != 0;
    const COutBarImageList* list = ImagesFor(folder);
    if (!list)
        return small ? QSize(16, 16) : QSize(32, 32);
    if (small) {
        const bool ownSmall =
            (ValidFolder(folder) && folders_[static_cast<std::size_t>(folder)].smallImages) ||
            smallImages_;
        if (!ownSmall)
            return list->IconSize() / 2;
    }
    return list->IconSize();
}

// A single line takes its height from the font, not from the letters, so an empty caption still
// has a full row. For wrapped text the 100000 stands for a height without limit, and the width is
// kept at 1 or more for a bar narrower than its margins.
QRect CGfxOutBarCtrl::TextBounds(const QString& caption, int width, bool wrap) const {
    const QFontMetrics fm(font());
    if (!wrap)
        return QRect(0, 0, fm.horizontalAdvance(caption), fm.height());
    return fm.boundingRect(QRect(0, 0, std::max(1, width), 100000),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
}

// Places icon, caption and the full-width row of one item whose upper edge is at top. In the small
// layout the taller of icon and text sets the height and the other is centred against it. In the
// large layout, with a spacing of 8, an icon of 32, a gap of 4 and a caption of 14, the icon
// starts at top + 8, the caption at top + 44, and the row is 58 high.
CGfxOutBarCtrl::ItemGeometry CGfxOutBarCtrl::LayoutItem(int folder, int item, int top) const {
    ItemGeometry g;
    const QString caption = ItemText(folder, item);
    const QSize icon = IconSizeFor(folder);
    const int w = width();
    if (flags_ & fSmallIcon) {
        const QRect text = TextBounds(caption, 0, false);
        const int h = std::max(icon.height(), text.height());
        const int x = smallLeft_ + 2;
        g.icon = QRect(x, top + (h - icon.height()) / 2, icon.width(), icon.height());
        g.label = QRect(g.icon.right() + 1 + smallGap_, top + (h - text.height()) / 2, text.width(),
                        text.height());
        g.whole = QRect(0, top, w, h);
    } else {
        const int textWidth = w - 2 * kLabelMargin;
        const QRect text = TextBounds(caption, textWidth, true);
        g.icon = QRect((w - icon.width()) / 2, top + largeSpacing_, icon.width(), icon.height());
        const int labelTop = g.icon.bottom() + 1 + largeGap_;
        const int labelWidth = std::min(text.width(), textWidth);
        g.label = QRect((w - labelWidth) / 2, labelTop, labelWidth, text.height());
        g.whole = QRect(0, top, w, largeSpacing_ + icon.height() + largeGap_ + text.height());
    }
    return g;
}

// Lays out the items from first to the end, including those below the visible area; callers stop
// by themselves at the area's lower edge. The vector has one entry for each item of the folder so
// that it can be indexed by item number, and the entries before first stay default-made.
std::vector<CGfxOutBarCtrl::ItemGeometry> CGfxOutBarCtrl::VisibleLayout(int folder,
                                                                        int first) const {
    std::vector<ItemGeometry> out(static_cast<std::size_t>(std::max(0, ItemCount(folder))));
    const QRect area = ItemsAreaFor(folder);
    const bool small = (flags_ & fSmallIcon) != 0;
    int top = area.top() + (small ? smallTop_ : 0);
    for (int i = std::max(0, first); i < ItemCount(folder); ++i) {
        out[static_cast<std::size_t>(i)] = LayoutItem(folder, i, top);
        // QRect::bottom() is the last row inside, so the next item starts one below it. Only the
        // small layout adds space between items here; the large layout has its spacing inside the
        // item's own row.
        top = out[static_cast<std::size_t>(i)].whole.bottom() + 1 + (small ? smallSpacing_ : 0);
    }
    return out;
}

// Empty for an item scrolled off at the top or outside the open folder. An item below the visible
// area still gets a rectangle, which then lies outside ItemsArea.
QRect CGfxOutBarCtrl::ItemRect(int item) const {
    if (item < firstItem_ || item >= ItemCount(openFolder_))
        return {};
    return VisibleLayout(openFolder_, firstItem_)[static_cast<std::size_t>(item)].whole;
}

QRect CGfxOutBarCtrl::IconRect(int item) const {
    if (item < firstItem_ || item >= ItemCount(openFolder_))
        return {};
    return VisibleLayout(openFolder_, firstItem_)[static_cast<std::size_t>(item)].icon;
}

QRect CGfxOutBarCtrl::LabelRect(int item) const {
    if (item < firstItem_ || item >= ItemCount(openFolder_))
        return {};
    return VisibleLayout(openFolder_, firstItem_)[static_cast<std::size_t>(item)].label;
}

QRect CGfxOutBarCtrl::HighlightRect(const ItemGeometry& g) const {
    // The place of the hover, pressed and lasting highlights: around the icon (large icons),
    // around icon and caption (small icons).
    if (flags_ & fSmallIcon)
        return g.icon.united(g.label).adjusted(-3, -2, 3, 2);
    return g.icon.adjusted(-4, -4, 4, 4);
}

// Also true for an empty folder, so no down arrow appears there. The layout reaches to the end of
// the folder, so its last entry is the last item at the present scroll position.
bool CGfxOutBarCtrl::LastItemFullyVisible() const {
    const int n = ItemCount(openFolder_);
    if (n == 0 || firstItem_ >= n)
        return true;
    const auto layout = VisibleLayout(openFolder_, firstItem_);
    return layout.back().whole.bottom() <= ItemsArea().bottom();
}

// Has to run after anything that changes the size, the font, the flags, the items or the scroll
// position. A folder with a child widget has no arrows. The down arrow also goes away when
// firstItem_ is the last item, even if that item is taller than the area, because scrolling on
// would leave nothing to show. An arrow that goes away loses its pressed look too.
void CGfxOutBarCtrl::UpdateArrows() {
    const bool child = ValidFolder(openFolder_) &&
                       folders_[static_cast<std::size_t>(openFolder_)].child != nullptr;
    upShown_ = !child && firstItem_ > 0;
    downShown_ = !child && !LastItemFullyVisible() && firstItem_ < ItemCount(openFolder_) - 1;
    if (!upShown_)
        upPressed_ = false;
    if (!downShown_)
        downPressed_ = false;
}

// The order of the tests decides what wins: the arrows lie on top of the items, so they come
// first. An item is hit on its icon or caption alone; the space between the two and the empty rest
// of the row count as nothing. A point in the area of a child widget gives no hit.
CGfxOutBarCtrl::Hit CGfxOutBarCtrl::HitTest(QPoint point) const {
    Hit hit;
    if (!rect().contains(point))
        return hit;
    if (upShown_ && UpArrowRect().contains(point))
        return {kHitUpArrow, -1};
    if (downShown_ && DownArrowRect().contains(point))
        return {kHitDownArrow, -1};
    for (int i = 0; i < FolderCount(); ++i) {
        if (FolderRect(i).contains(point))
            return {kHitFolder, i};
    }
    const QRect area = ItemsArea();
    if (!area.contains(point))
        return hit;
    if (ValidFolder(openFolder_) && folders_[static_cast<std::size_t>(openFolder_)].child)
        return hit;
    const auto layout = VisibleLayout(openFolder_, firstItem_);
    for (int i = firstItem_; i < ItemCount(openFolder_); ++i) {
        const auto& g = layout[static_cast<std::size_t>(i)];
        // Tops grow from item to item, so once one starts below the area the rest do as well.
        if (g.whole.top() > area.bottom())
            break;
        if (g.icon.contains(point) || g.label.contains(point))
            return {kHitItem, i};
    }
    return hit;
}

QSize CGfxOutBarCtrl::sizeHint() const {
    return QSize(130, 420);
}

// Room for the folder buttons and one more button height, which remains for the items area.
QSize CGfxOutBarCtrl::minimumSizeHint() const {
    return QSize(60, (FolderCount() + 1) * folderHeight_);
}

// ---- painting ----

bool CGfxOutBarCtrl::DrawSkinImage(QPainter& p, const char* name, const QRect& rect) const {
    return imageSet_ && imageSet_->DrawImage(p, QString::fromLatin1(name), rect);
}

// Raised means light at the top and left and dark at the bottom and right; sunken swaps the two
// colours. The lower and right lines are drawn last, so they own the corners they share with the
// others.
void CGfxOutBarCtrl::PaintFrame(QPainter& p, const QRect& r, bool raised) const {
    // A one-pixel three-dimensional frame in the palette's light and shadow colours.
    const QPalette& pal = palette();
    const QColor tl = raised ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    const QColor br = raised ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    p.setPen(tl);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(br);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void CGfxOutBarCtrl::PaintItemsBackground(QPainter& p, const QRect& r) const {
    if (r.isEmpty())
        return;
    if (DrawSkinImage(p, "BackImg", ItemsArea()))
        return;
    // The items area without a skin: a darker shade of the window colour, so that the folder
    // buttons stand out from it as on the classic desktop.
    const QColor window = palette().color(QPalette::Window);
    const QColor mid = palette().color(QPalette::Mid);
    QColor bg;
    // One part window colour to two parts mid colour, for each channel. A window value of 240 with
    // a mid value of 160 gives (240 + 320) / 3 = 186 in whole numbers.
    bg.setRgb((window.red() + 2 * mid.red()) / 3, (window.green() + 2 * mid.green()) / 3,
              (window.blue() + 2 * mid.blue()) / 3);
    p.fillRect(r, bg);
}

// Hot and pressed share one skin image, and a skin without it is tried again with the normal
// button's image before the palette version is drawn. The caption is drawn over the skin too,
// moved by one pixel when pressed and bold for the open folder.
void CGfxOutBarCtrl::PaintFolderButton(QPainter& p, int folder, const QRect& r, int state) const {
    const QPalette& pal = palette();
    const char* image = state == kButtonOpen      ? "SelectedFolder"
                        : state == kButtonHot     ? "HoverFolder"
                        : state == kButtonPressed ? "HoverFolder"
                                                  : "NormalFolder";
    const bool skinned =
        DrawSkinImage(p, image, r) ||
        (state != kButtonNormal && state != kButtonOpen && DrawSkinImage(p, "NormalFolder", r));
    if (!skinned) {
        p.fillRect(r, pal.color(QPalette::Button));
        const QRect inner = r.adjusted(0, 0, -1, -1);
        if (state == kButtonPressed) {
            PaintFrame(p, inner, false);
        } else {
            PaintFrame(p, inner, true);
            if (state == kButtonHot) {
                // A raised frame one pixel wider: light inside, dark shadow outside.
                p.setPen(pal.color(QPalette::Shadow));
                p.drawLine(inner.bottomLeft(), inner.bottomRight());
                p.drawLine(inner.topRight(), inner.bottomRight());
                p.setPen(pal.color(QPalette::Midlight));
                p.drawLine(inner.topLeft() + QPoint(1, 1), inner.topRight() + QPoint(-1, 1));
                p.drawLine(inner.topLeft() + QPoint(1, 1), inner.bottomLeft() + QPoint(1, -1));
            }
        }
    }
    QRect text = r;
    if (state == kButtonPressed)
        text.translate(1, 1);
    QFont f = font();
    if (state == kButtonOpen)
        f.setBold(true);
    p.setFont(f);
    p.setPen(pal.color(QPalette::ButtonText));
    // The text is shortened with the same font it is drawn in; measured with the normal font, a
    // bold name could come out too long for the button.
    const QString name =
        QFontMetrics(f).elidedText(FolderName(folder), Qt::ElideRight, std::max(0, r.width() - 6));
    p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, name);
    p.setFont(font());
}

void CGfxOutBarCtrl::PaintArrow(QPainter& p, const QRect& r, bool up, bool pressed) const {
    const char* image = up ? (pressed ? "PressedUpArrowButton" : "UpArrowButton")
                           : (pressed ? "PressedDownArrowButton" : "DownArrowButton");
    const QPalette& pal = palette();
    if (!DrawSkinImage(p, image, r)) {
        p.fillRect(r, pal.color(QPalette::Button));
        const QRect inner = r.adjusted(0, 0, -1, -1);
        PaintFrame(p, inner, !pressed);
        if (!pressed) {
            p.setPen(pal.color(QPalette::Shadow));
            p.drawLine(inner.bottomLeft(), inner.bottomRight());
            p.drawLine(inner.topRight(), inner.bottomRight());
        }
        const QPoint c = r.center() + (pressed ? QPoint(1, 1) : QPoint(0, 0));
        // The triangle scales with the button. For a width of 16, a is 4: the up arrow's base lies
        // 2 below the centre and runs 4 to either side, and its tip is 3 above the centre.
        const int a = std::max(2, r.width() / 4);
        QPolygon tri;
        if (up)
            tri << QPoint(c.x() - a, c.y() + a / 2) << QPoint(c.x() + a, c.y() + a / 2)
                << QPoint(c.x(), c.y() - a / 2 - 1);
        else
            tri << QPoint(c.x() - a, c.y() - a / 2) << QPoint(c.x() + a, c.y() - a / 2)
                << QPoint(c.x(), c.y() + a / 2 + 1);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.color(QPalette::ButtonText));
        p.drawPolygon(tri);
        p.restore();
    }
}

// iconShift moves the icon alone, so the caption stays still while a pressed or jiggling icon
// moves. An image number outside the list, such as -1, leaves the icon out and still draws the
// caption.
void CGfxOutBarCtrl::PaintItem(QPainter& p, int folder, int item, const ItemGeometry& g,
                               QPoint iconShift) const {
    const bool enabled = IsItemEnabled(folder, item);
    if (const COutBarImageList* list = ImagesFor(folder)) {
        const int image = ItemImage(folder, item);
        if (image >= 0 && image < list->Count())
            list->Icon(image).paint(&p, g.icon.translated(iconShift), Qt::AlignCenter,
                                    enabled ? QIcon::Normal : QIcon::Disabled);
    }
    p.setPen(
        palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    const QString caption = ItemText(folder, item);
    if (flags_ & fSmallIcon) {
        p.drawText(g.label.adjusted(0, 0, 1, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    } else {
        // This rectangle is as wide as the one LayoutItem measured with, so the text wraps at the
        // same words as in the measurement. The narrower g.label could break the lines
        // differently.
        const QRect r(kLabelMargin, g.label.top(), width() - 2 * kLabelMargin, g.label.height());
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
    }
}

// Hover, pressed, lasting and jiggle marks appear when withState is set and the folder is the open
// one; pictures for the animation are drawn without them. The highlight goes down before the item,
// so icon and caption lie on top of it.
void CGfxOutBarCtrl::PaintItems(QPainter& p, int folder, int first, bool withState) const {
    const QRect area = ItemsAreaFor(folder);
    const auto layout = VisibleLayout(folder, first);
    const bool live = withState && folder == openFolder_;
    // The limits on flashStep_ are also what keeps the index into shifts within its four entries.
    // Anyone adding jiggle positions has to change both.
    const bool jiggle =
        live && flashInterval_ > 0 && clickedItem_ >= 0 && flashStep_ >= 0 && flashStep_ <= 3;
    const QPalette& pal = palette();
    for (int i = std::max(0, first); i < ItemCount(folder); ++i) {
        const auto& g = layout[static_cast<std::size_t>(i)];
        if (g.whole.top() > area.bottom())
            break;
        const QRect hl = HighlightRect(g);
        QPoint shift;
        if (live) {
            const bool hot = i == hotItem_ && !dragging_;
            const bool pressed = hot && hotPressed_;
            // An item cut off at the edge of the area does not jiggle; it keeps its resting look.
            const bool flashing = jiggle && i == clickedItem_ && area.contains(g.whole);
            const bool lasting = (flags_ & fSelHighlight) && i == clickedItem_;
            if (lasting && !DrawSkinImage(p, "HighlightItem", hl)) {
                QColor c = pal.color(QPalette::Highlight);
                c.setAlpha(70);
                p.fillRect(hl, c);
            }
            if (pressed || flashing) {
                if (!DrawSkinImage(p, "PressedItem", hl))
                    PaintFrame(p, hl, false);
            } else if (hot) {
                if (!DrawSkinImage(p, "HighlightItem", hl))
                    PaintFrame(p, hl, true);
            }
            if (flashing) {
                static const QPoint shifts[4] = {{-1, 1}, {0, 0}, {1, 1}, {0, 0}};
                shift = shifts[flashStep_];
            } else if (pressed) {
                shift = QPoint(1, 1);
            }
        }
        PaintItem(p, folder, i, g, shift);
    }
}

// Shows where a dragged item would go: above the target item, below the last item when the target
// is past the end, or near the top of an empty area. With no drag, or with the pointer outside the
// items area, where DropTarget gives -1, nothing is drawn.
void CGfxOutBarCtrl::PaintInsertMark(QPainter& p) const {
    if (!dragging_ || dragTarget_ < 0)
        return;
    const int n = ItemCount(openFolder_);
    const auto layout = VisibleLayout(openFolder_, firstItem_);
    const QRect area = ItemsArea();
    int y;
    if (dragTarget_ < n && dragTarget_ >= firstItem_) {
        const auto& g = layout[static_cast<std::size_t>(dragTarget_)];
        y = (flags_ & fSmallIcon) ? g.whole.top() - smallSpacing_ / 2
                                  : g.whole.top() + largeSpacing_ / 2;
    } else if (n > firstItem_) {
        const auto& g = layout.back();
        y = g.whole.bottom() + ((flags_ & fSmallIcon) ? smallSpacing_ / 2 : 4);
    } else {
        y = area.top() + 4;
    }
    y = std::clamp(y, area.top() + 2, area.bottom() - 2);
    // A black line across the bar with small triangles at its ends.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    const int l = 2, r = width() - 3;
    p.drawLine(l, y, r, y);
    p.drawPolygon(QPolygon({QPoint(l, y - 4), QPoint(l + 4, y), QPoint(l, y + 4)}));
    p.drawPolygon(QPolygon({QPoint(r, y - 4), QPoint(r - 4, y), QPoint(r, y + 4)}));
    p.restore();
}

// Draws the bar as it looks with a given folder open and a given first item. paintEvent calls it
// for the real state. SelectFolder calls it with withState false for the pictures before and after
// a switch, when the folder given need not be the open one; that is why open is a parameter and
// the members are used for the live state alone.
void CGfxOutBarCtrl::PaintBar(QPainter& p, int open, int first, bool withState) const {
    const QRect area = ItemsAreaFor(open);
    const bool child =
        ValidFolder(open) && folders_[static_cast<std::size_t>(open)].child != nullptr;
    // Items area, then every folder button.
    if (!child)
        PaintItemsBackground(p, area);
    for (int i = 0; i < FolderCount(); ++i) {
        int state = i == open ? kButtonOpen : kButtonNormal;
        // Pressed goes before hot, and a hot mark shows when no press is going on. Both replace
        // the open look, so the open folder's button reacts to the pointer too.
        if (withState && open == openFolder_) {
            if (press_ == Press::Folder && pressIndex_ == i && pressOn_)
                state = kButtonPressed;
            else if (hotFolder_ == i && press_ == Press::None)
                state = kButtonHot;
        }
        PaintFolderButton(p, i, FolderRectFor(i, open), state);
    }
    if (child) {
        if (!withState) {
            // Off-screen pictures of the animation take the child window's picture.
            QWidget* w = folders_[static_cast<std::size_t>(open)].child;
            // A child that has not been on display may still have another size, so it is fitted to
            // the area before its picture is taken. On screen the child paints itself, and the bar
            // leaves its area alone.
            if (w->size() != area.size())
                w->resize(area.size());
            p.drawPixmap(area.topLeft(), w->grab());
        }
        return;
    }
    // Scroll arrows (only for the folder on screen), excluded from the items drawn after them.
    QRegion clip(area);
    if (withState && open == openFolder_) {
        if (upShown_) {
            PaintArrow(p, UpArrowRect(), true, upPressed_);
            clip -= UpArrowRect();
        }
        if (downShown_) {
            PaintArrow(p, DownArrowRect(), false, downPressed_);
            clip -= DownArrowRect();
        }
    }
    p.save();
    p.setClipRegion(clip);
    PaintItems(p, open, first, withState);
    if (withState)
        PaintInsertMark(p);
    p.restore();
}

void CGfxOutBarCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // During a folder switch the bar is made from two ready pictures: the still one in full and
    // the moving strip above it, cut off at clipBottom so that it slides behind the lower buttons
    // that do not move.
    if (anim_.active) {
        p.drawPixmap(0, 0, anim_.under);
        p.save();
        p.setClipRect(QRect(0, 0, width(), anim_.clipBottom));
        p.drawPixmap(0, anim_.y, anim_.strip);
        p.restore();
        return;
    }
    UpdateArrows();
    PaintBar(p, openFolder_, firstItem_, true);
}

void CGfxOutBarCtrl::resizeEvent(QResizeEvent* event) {
    // The two pictures were made for the old size, so a running switch is brought to its end
    // before the new layout is applied.
    FinishAnimation();
    QWidget::resizeEvent(event);
    PositionChild();
    UpdateArrows();
}

void CGfxOutBarCtrl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange) {
        // A new font or style can change item heights and the arrow size, so the need for arrows
        // is worked out again.
        UpdateArrows();
        update();
    }
    QWidget::changeEvent(event);
}

void CGfxOutBarCtrl::PositionChild() {
    if (!ValidFolder(openFolder_))
        return;
    if (QWidget* child = folders_[static_cast<std::size_t>(openFolder_)].child)
        child->setGeometry(ItemsArea());
}

// ---- folder switch ----

void CGfxOutBarCtrl::SelectFolder(int index) {
    if (!ValidFolder(index))
        return;
    FinishAnimation();
    const int old = openFolder_;
    if (ValidFolder(old)) {
        if (QWidget* child = folders_[static_cast<std::size_t>(old)].child)
            child->hide();
    }
    // A negative stepDelay_ turns the animation off. A hidden or empty bar switches at once, as
    // there is nothing to see or to take a picture of.
    const bool animate = (flags_ & fAnimation) && stepDelay_ >= 0 && index != old &&
                         ValidFolder(old) && isVisible() && width() > 0 && height() > 0;
    if (animate) {
        const qreal dpr = devicePixelRatioF();
        auto picture = [&](int open, int first) {
            QPixmap pm(size() * dpr);
            pm.setDevicePixelRatio(dpr);
            pm.fill(palette().color(QPalette::Window));
            QPainter pp(&pm);
            pp.setFont(font());
            PaintBar(pp, open, first, false);
            return pm;
        };
        // Both pictures have to be taken before firstItem_ and openFolder_ change below, since the
        // old one depends on the present scroll position. The new folder is pictured from its
        // first item, which is where it will open.
        const QPixmap before = picture(old, firstItem_);
        const QPixmap after = picture(index, 0);
        const int n = FolderCount();
        const int h = height();
        if (index > old) {
            // The buttons old+1..index and the new items area rise from the bottom.
            const int top = (old + 1) * folderHeight_ - 1;
            const int bottom = h - (n - index - 1) * folderHeight_;
            anim_.under = before;
            // copy counts in device pixels, so the logical rectangle is multiplied by the ratio.
            // At a ratio of 2, a strip of 130 by 261 is cut out as 260 by 522 and is still drawn
            // at 130 by 261.
            anim_.strip =
                after.copy(QRect(QPoint(0, top) * dpr, QSize(width(), bottom - top) * dpr));
            anim_.strip.setDevicePixelRatio(dpr);
            anim_.y = h - (n - old - 1) * folderHeight_;
            anim_.targetY = top;
            anim_.step = -folderHeight_;
            anim_.clipBottom = bottom;
        } else {
            // The buttons index+1..old with the old items area sink to the bottom.
            const int top = (index + 1) * folderHeight_ - 1;
            const int bottom = h - (n - old - 1) * folderHeight_;
            anim_.under = after;
            anim_.strip =
                before.copy(QRect(QPoint(0, top) * dpr, QSize(width(), bottom - top) * dpr));
            anim_.strip.setDevicePixelRatio(dpr);
            anim_.y = top;
            anim_.targetY = h - (n - index - 1) * folderHeight_;
            anim_.step = folderHeight_;
            anim_.clipBottom = bottom;
        }
        // Start and target are equal when the items area has no height. Then nothing moves and the
        // switch ends here.
        anim_.active = anim_.y != anim_.targetY;
        if (anim_.active)
            animTimer_.start(std::max(0, stepDelay_));
    }

    // Scroll position, clicked item and hover mark are numbers within the old folder and would
    // point at unrelated items in the new one.
    firstItem_ = 0;
    clickedItem_ = -1;
    flashStep_ = 0;
    hotItem_ = -1;
    hotPressed_ = false;
    openFolder_ = index;
    if (QWidget* child = folders_[static_cast<std::size_t>(index)].child) {
        child->setGeometry(ItemsArea());
        // With an animation running, the child stays hidden, as it would cover the sliding
        // pictures; FinishAnimation shows it at the end.
        if (!anim_.active)
            child->show();
    }
    UpdateArrows();
    QPointer<CGfxOutBarCtrl> self(this);
    // The notification goes out when the new state is complete, so a handler can ask the bar about
    // it. The handler may also destroy the bar, hence the guard before update.
    SendNotify(kNotifyFolderChange, index, index);
    if (self)
        update();
}

void CGfxOutBarCtrl::OnAnimationStep() {
    if (!anim_.active) {
        animTimer_.stop();
        return;
    }
    anim_.y += anim_.step;
    // The step need not meet the target exactly, so passing it counts as arrival. Climbing from
    // 240 by 20 towards 19, the strip goes on to 20 and the following step to 0 ends the switch.
    if ((anim_.step < 0 && anim_.y <= anim_.targetY) ||
        (anim_.step > 0 && anim_.y >= anim_.targetY)) {
        FinishAnimation();
        return;
    }
    // repaint draws at once, where update would allow several steps to merge into one redraw.
    repaint();
}

// Ends a switch at once in its final state and does nothing when none is running, so it can be
// called as a precaution. Clearing anim_ makes paintEvent draw the live bar again and releases the
// two pictures.
void CGfxOutBarCtrl::FinishAnimation() {
    if (!anim_.active)
        return;
    animTimer_.stop();
    anim_ = Animation{};
    if (ValidFolder(openFolder_)) {
        if (QWidget* child = folders_[static_cast<std::size_t>(openFolder_)].child) {
            child->setGeometry(ItemsArea());
            child->show();
        }
    }
    update();
}

// ---- mouse ----

std::intptr_t CGfxOutBarCtrl::SendNotify(int code, std::intptr_t param, int value) {
    QPointer<CGfxOutBarCtrl> self(this);
    COutBarOwner* owner = owner_ ? owner_ : dynamic_cast<COutBarOwner*>(parentWidget());
    const std::intptr_t answer = owner ? owner->OnOutBarNotify(this, code, param) : 0;
    if (self)
        Q_EMIT Notify(code, value);
    return answer;
}

void CGfxOutBarCtrl::SetHotFolder(int folder) {
    if (hotFolder_ == folder)
        return;
    hotFolder_ = folder;
    update();
}

// Hot and pressed are kept together: without a hot item, pressed is false. A redraw is requested
// when one of them changes, so calling this for every mouse move costs little.
void CGfxOutBarCtrl::SetHotItem(int item, bool pressed) {
    if (item >= 0 && !IsItemEnabled(openFolder_, item))
        item = -1;  // a disabled item never turns hot
    if (hotItem_ == item && hotPressed_ == pressed)
        return;
    hotItem_ = item;
    hotPressed_ = item >= 0 && pressed;
    update();
}

void CGfxOutBarCtrl::ClearHot() {
    SetHotFolder(-1);
    SetHotItem(-1, false);
}

// Watches for a pointer that has left the bar, besides leaveEvent, and stops itself once the marks
// are cleared. During a press it does nothing, because the pointer may leave the bar and come back
// without ending the press.
void CGfxOutBarCtrl::OnHoverTimer() {
    if (press_ != Press::None)
        return;
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        ClearHot();
        hoverTimer_.stop();
        unsetCursor();
    }
}

void CGfxOutBarCtrl::leaveEvent(QEvent* event) {
    if (press_ == Press::None) {
        ClearHot();
        hoverTimer_.stop();
        unsetCursor();
    }
    QWidget::leaveEvent(event);
}

// Moves by one item and returns whether it moved. The hover mark is dropped because a different
// item now lies under the pointer.
bool CGfxOutBarCtrl::ScrollOne(bool down) {
    if (down) {
        // Never past the last item: an item taller than the area stays the one shown.
        if (LastItemFullyVisible() || firstItem_ >= ItemCount(openFolder_) - 1)
            return false;
        ++firstItem_;
    } else {
        if (firstItem_ <= 0)
            return false;
        --firstItem_;
    }
    hotItem_ = -1;
    hotPressed_ = false;
    UpdateArrows();
    update();
    return true;
}

// Runs while an arrow is held. The pointer has to be on the arrow for a step; the timer keeps
// going while it is off, so scrolling resumes when it comes back.
void CGfxOutBarCtrl::OnScrollTimer() {
    if (press_ == Press::UpArrow && pressOn_)
        ScrollOne(false);
    else if (press_ == Press::DownArrow && pressOn_)
        ScrollOne(true);
}

void CGfxOutBarCtrl::OnFlashTimer() {
    if (clickedItem_ < 0)
        return;
    // The step runs from -1 to 10 and starts over, twelve ticks in all: four for the movement and
    // the rest for a pause. At an interval of 100 ms the icon jiggles once in 1.2 seconds.
    flashStep_ = flashStep_ >= 10 ? -1 : flashStep_ + 1;
    if (flashStep_ >= 0 && flashStep_ <= 4)
        update();  // steps 0-3 move the icon, 4 restores it
}

// Gives the item whose row holds the point, the item count for a point below the last one, and -1
// outside the items area. Unlike HitTest it looks at the height alone, so a point beside the icon
// belongs to the item as well. In the small layout the space under an item counts as part of it.
int CGfxOutBarCtrl::DropTarget(QPoint point) const {
    const QRect area = ItemsArea();
    if (!area.contains(point))
        return -1;
    const int n = ItemCount(openFolder_);
    const auto layout = VisibleLayout(openFolder_, firstItem_);
    const bool small = (flags_ & fSmallIcon) != 0;
    for (int i = firstItem_; i < n; ++i) {
        const auto& g = layout[static_cast<std::size_t>(i)];
        const int bottom = g.whole.bottom() + (small ? smallSpacing_ : 0);
        if (point.y() <= bottom)
            return i;
    }
    return n;
}

void CGfxOutBarCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The hit test works on the final layout, so a running switch is completed first; otherwise
    // the press would be matched against positions that are not on screen yet.
    FinishAnimation();
    const QPoint pos = event->position().toPoint();
    const Hit hit = HitTest(pos);
    pressIndex_ = hit.index;
    pressOn_ = true;
    dragging_ = false;
    dragTarget_ = -1;
    switch (hit.kind) {
        case kHitItem:
            if (!IsItemEnabled(openFolder_, hit.index)) {
                // A press on a disabled item is treated as a press on nothing, so it starts
                // neither a click nor a drag.
                press_ = Press::None;
                break;
            }
            press_ = Press::Item;
            SetHotFolder(-1);
            SetHotItem(hit.index, true);
            break;
        case kHitFolder:
            press_ = Press::Folder;
            update();
            break;
        case kHitUpArrow:
        case kHitDownArrow:
            press_ = hit.kind == kHitUpArrow ? Press::UpArrow : Press::DownArrow;
            (hit.kind == kHitUpArrow ? upPressed_ : downPressed_) = true;
            // The press itself does not scroll. The first step comes with the first tick or with
            // the release, so a short click moves by one item.
            scrollTimer_.start();
            update();
            break;
        case kHitNone:
            press_ = Press::None;
            break;
    }
    event->accept();
}

// What a move means depends on press_. Without a press it updates the hover marks and the cursor.
// During a press it tracks whether the pointer is still on the pressed thing, which is what gives
// a button back its pressed look when the pointer returns.
void CGfxOutBarCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const Hit hit = HitTest(pos);
    switch (press_) {
        case Press::None:
            if (anim_.active)
                break;
            if (hit.kind == kHitFolder) {
                SetHotItem(-1, false);
                SetHotFolder(hit.index);
                setCursor(Qt::PointingHandCursor);
            } else {
                SetHotFolder(-1);
                SetHotItem(hit.kind == kHitItem ? hit.index : -1, false);
                unsetCursor();
            }
            if ((hotFolder_ >= 0 || hotItem_ >= 0) && !hoverTimer_.isActive())
                hoverTimer_.start();
            break;
        case Press::Item: {
            const bool on = hit.kind == kHitItem && hit.index == pressIndex_;
            // A drag begins when the pointer leaves the icon and caption of the pressed item with
            // the left button down. From then on it stays a drag until the release, even if the
            // pointer comes back to the item.
            if (!dragging_ && !on && (flags_ & fDragItems) && (event->buttons() & Qt::LeftButton)) {
                dragging_ = true;
                setCursor(Qt::DragMoveCursor);
            }
            pressOn_ = on;
            if (dragging_) {
                const int target = DropTarget(pos);
                if (target != dragTarget_) {
                    dragTarget_ = target;
                    update();
                }
                setCursor(target >= 0 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
            } else {
                SetHotItem(on ? pressIndex_ : -1, on);
            }
            break;
        }
        case Press::Folder: {
            const bool on = hit.kind == kHitFolder && hit.index == pressIndex_;
            if (on != pressOn_) {
                pressOn_ = on;
                update();
            }
            break;
        }
        case Press::UpArrow:
        case Press::DownArrow: {
            const bool up = press_ == Press::UpArrow;
            const bool on = hit.kind == (up ? kHitUpArrow : kHitDownArrow);
            pressOn_ = on;
            bool& pressed = up ? upPressed_ : downPressed_;
            if (pressed != on) {
                pressed = on;
                update();
            }
            break;
        }
    }
    event->accept();
}

void CGfxOutBarCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const Hit hit = HitTest(pos);
    // EndPress clears these members, so they are copied first. Clearing comes before the
    // notifications, so that a handler which opens a dialog or changes the bar finds no press
    // going on.
    const Press press = press_;
    const int index = pressIndex_;
    const bool wasDragging = dragging_;
    EndPress();
    QPointer<CGfxOutBarCtrl> self(this);
    switch (press) {
        case Press::Item:
            if (!wasDragging) {
                // A click counts when the release is on the same item as the press. The clicked
                // item is stored before the owner hears of it, so a handler that asks for the mark
                // sees the new one.
                if (hit.kind == kHitItem && hit.index == index) {
                    SetHotItem(index, false);
                    clickedItem_ = index;
                    flashStep_ = -1;  // the previous item's jiggle ends; the new one starts afresh
                    update();
                    SendNotify(kNotifyItemClick, index, index);
                }
            } else {
                const int target = DropTarget(pos);
                const int n = ItemCount(openFolder_);
                // A drop counts on the icon or caption of another item, or below the last item.
                // Beside an item, in the empty part of its row, the release changes nothing.
                const bool onItem = hit.kind == kHitItem && hit.index != index;
                const bool belowLast = hit.kind != kHitItem && target == n;
                if (target >= 0 && target != index && (onItem || belowLast)) {
                    const int dropAt = onItem ? hit.index : n;
                    // The owner gets a pointer to this local object, valid during the call alone.
                    // An answer of 0 refuses the move.
                    OutBarDragInfo info{openFolder_, index, dropAt};
                    const std::intptr_t answer =
                        SendNotify(kNotifyDragItem, reinterpret_cast<std::intptr_t>(&info), dropAt);
                    if (!self)
                        return;
                    // The handler may have switched the folder or removed items, so folder and
                    // index are checked again before the list is touched.
                    if (answer != 0 && ValidFolder(info.folder) && info.folder == openFolder_ &&
                        index < ItemCount(openFolder_)) {
                        auto& items = folders_[static_cast<std::size_t>(openFolder_)].items;
                        const Item moved = items[static_cast<std::size_t>(index)];
                        items.erase(items.begin() + index);
                        // Taking the item out moves those behind it up by one. Dragging A in A B C
                        // D onto C gives dropAt 2; after the removal it goes in at 1, for B A C D.
                        // Below the last item dropAt is 4 and the item goes in at 3. Dropped on
                        // its direct successor, the item ends up where it was.
                        int to = dropAt > index ? dropAt - 1 : dropAt;
                        to = std::clamp(to, 0, static_cast<int>(items.size()));
                        items.insert(items.begin() + to, moved);
                        // The clicked item keeps its mark on the same item.
                        if (clickedItem_ == index)
                            clickedItem_ = to;
                        else if (clickedItem_ > index && clickedItem_ <= to)
                            --clickedItem_;
                        else if (clickedItem_ < index && clickedItem_ >= to)
                            ++clickedItem_;
                    }
                }
                UpdateArrows();
                update();
            }
            break;
        case Press::Folder:
            if (hit.kind == kHitFolder && hit.index == index && index != openFolder_)
                SelectFolder(index);
            else
                update();
            break;
        case Press::UpArrow:
        case Press::DownArrow:
            // One more step on release, added to those of the timer: three ticks and a release on
            // the arrow move by four items, as long as there are items left to scroll to.
            if (hit.kind == (press == Press::UpArrow ? kHitUpArrow : kHitDownArrow))
                ScrollOne(press == Press::DownArrow);
            update();
            break;
        case Press::None:
            break;
    }
    if (!self)
        return;
    // Hover marks follow the pointer again after the capture.
    if (rect().contains(pos) && !anim_.active) {
        const Hit now = HitTest(pos);
        SetHotFolder(now.kind == kHitFolder ? now.index : -1);
        SetHotItem(now.kind == kHitItem ? now.index : -1, false);
        if (now.kind == kHitFolder)
            setCursor(Qt::PointingHandCursor);
    }
    event->accept();
}

// Returns the mouse state to idle after a release or Escape. The scroll timer has to stop here, as
// nothing else stops it. The item under the pointer may stay hot; it loses just the pressed look.
void CGfxOutBarCtrl::EndPress() {
    press_ = Press::None;
    pressIndex_ = -1;
    pressOn_ = false;
    dragging_ = false;
    dragTarget_ = -1;
    upPressed_ = false;
    downPressed_ = false;
    scrollTimer_.stop();
    hotPressed_ = false;
    unsetCursor();
    update();
}

void CGfxOutBarCtrl::keyPressEvent(QKeyEvent* event) {
    // Escape ends a press or a drag without any effect and is passed on to the owner.
    if (event->key() == Qt::Key_Escape && press_ != Press::None)
        EndPress();
    // The bar uses no key up for itself: ignoring the event lets Qt pass it to the parent widget.
    // After Escape, the button release that follows finds no press and has no effect.
    event->ignore();
}

}  // namespace kestrel::ui
