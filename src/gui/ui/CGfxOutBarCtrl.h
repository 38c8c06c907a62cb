#pragma once
// The navigation bar of the main window: a column of folder buttons, one of them open, and the
// open folder's items (an icon with a caption). Clicking an item notifies the owner, which runs
// the item's command; clicking a folder button opens that folder with a sliding animation.
// Items that do not fit are reached with two scroll arrows. The bar draws itself with the named
// images of the skin's image set "SkinOutlookBar" when one is open, else with palette colours.
//
// Owner notifications (message 0x464 of the bar's owner):
//   code 1 (kNotifyItemClick)    item clicked; value = item index in the open folder
//   code 4 (kNotifyDragItem)     item dropped on a new position; param = OutBarDragInfo*;
//                                a nonzero answer lets the bar move the item
//   code 5 (kNotifyFolderChange) a folder was opened by SelectFolder; value = folder index
// They reach the owner in two ways, both at once:
//   - the owner interface COutBarOwner (SetOwner, or a parent widget that implements it): its
//     answer decides notification 4; a bar without an owner refuses every move;
//   - the Qt signal Notify(code, value) (value = item, folder, or the drop's target position).
// The main window connects like this:
//   connect(bar, &CGfxOutBarCtrl::Notify, this, [this, bar](int code, int item) {
//       if (code == CGfxOutBarCtrl::kNotifyItemClick)
//           RunNavigationItem(bar->CurrentFolder(), item);   // runs once the click has returned
//   });
// and leaves drags refused by not installing an owner (or by answering 0).
//
// Skin: the bar draws through OutBarSkin / OutBarImageSet below. The program's skin layer
// plugs in with kestrel::CSkinOutBar (gui/app/CSkinOutBar.h), installed for every bar by
// CSkinOutBar::InstallAsDefault() or for one bar by SetSkin; it also posts message 0x401
// (SkinReloadEventType) to the bar after each skin change. Without a skin, or when the skin
// has no set "SkinOutlookBar", the bar draws with the palette's colours.
#include <QColor>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrel::ui {

class CGfxOutBarCtrl;

// An image list: icons of one size, drawn by index.
class COutBarImageList {
public:
    explicit COutBarImageList(QSize iconSize = QSize(32, 32)) : size_(iconSize) {}
    int Add(const QIcon& icon) {
        icons_.push_back(icon);
        return static_cast<int>(icons_.size()) - 1;
    }
    int Count() const { return static_cast<int>(icons_.size()); }
    QSize IconSize() const { return size_; }
    const QIcon& Icon(int index) const;
    // Draws image index with its top-left corner at topLeft; a negative or unknown index draws
    // nothing.
    void Draw(class QPainter& painter, int index, QPoint topLeft) const;

private:
    QSize size_;
    std::vector<QIcon> icons_;
};

// The skin's image set "SkinOutlookBar": named images drawn stretched into a rectangle.
// Closing the set is destroying the object.
class OutBarImageSet {
public:
    virtual ~OutBarImageSet() = default;
    // Draws the named image stretched into rect; false (nothing drawn) when the set lacks it.
    virtual bool DrawImage(class QPainter& painter, const QString& name,
                           const QRect& rect) const = 0;
};

// An image set over a table of pixmaps, for a skin layer that loads its images itself.
class OutBarPixmapSet : public OutBarImageSet {
public:
    void SetImage(const QString& name, const QPixmap& pixmap) { images_.insert(name, pixmap); }
    bool DrawImage(class QPainter& painter, const QString& name, const QRect& rect) const override;
    bool IsEmpty() const { return images_.isEmpty(); }

private:
    QHash<QString, QPixmap> images_;
};

// What the bar needs from the skin layer: attach and detach its window, open an image set by
// name for a window (nullptr when the current skin has none).
class OutBarSkin {
public:
    virtual ~OutBarSkin() = default;
    virtual void AttachWindow(QWidget* /*window*/, int /*flags*/) {}
    virtual void DetachWindow(QWidget* /*window*/) {}
    virtual std::unique_ptr<OutBarImageSet> OpenImageSet(QWidget* window,
                                                         const QString& setName) = 0;
};

// Second parameter of notification 4.
struct OutBarDragInfo {
    int folder;  // the open folder
    int source;  // index of the dragged item
    int target;  // the position it is dropped on (item count = after the last item)
};

// The owner window's side of message 0x464. Answers like a window procedure: for code 4 a
// nonzero answer allows the move; other answers are ignored.
class COutBarOwner {
public:
    virtual ~COutBarOwner() = default;
    virtual std::intptr_t OnOutBarNotify(CGfxOutBarCtrl* bar, int code, std::intptr_t param) = 0;
};

class CGfxOutBarCtrl : public QWidget {
    Q_OBJECT

public:
    // Behaviour flags.
    enum : std::uint32_t {
        fSmallIcon = 0x1,       // icon left, caption right (else icon centred, caption below)
        fDragItems = 0x80,      // items may be dragged to a new position within the folder
        fAnimation = 0x100,     // animate folder switches
        fSelHighlight = 0x200,  // the clicked item keeps a highlight until another is clicked
    };
    static constexpr std::uint32_t kDefaultFlags = 0x3FC;
    static constexpr std::uint32_t kMainWindowFlags = 0x1FC;  // large icons, drag, animation

    static constexpr int kNotifyMessage = 0x464;  // 1124
    enum NotifyCode { kNotifyItemClick = 1, kNotifyDragItem = 4, kNotifyFolderChange = 5 };
    static constexpr int kSkinReloadMessage = 0x401;

    // Image list kinds for AttachImages.
    enum ImageKind { kSmallIcons = 1, kLargeIcons = 2 };

    // Timers.
    static constexpr int kHoverTimerId = 1;
    static constexpr int kScrollTimerId = 2;
    static constexpr int kFlashTimerId = 3;
    static constexpr int kHoverInterval = 100;
    static constexpr int kScrollInterval = 300;

    // What lies under a point.
    enum HitKind { kHitNone, kHitFolder, kHitItem, kHitUpArrow, kHitDownArrow };
    struct Hit {
        HitKind kind = kHitNone;
        int index = -1;  // folder or item index
    };

    explicit CGfxOutBarCtrl(QWidget* parent = nullptr, std::uint32_t flags = kDefaultFlags,
                            int controlId = -1);
    ~CGfxOutBarCtrl() override;

    // The window that receives the notifications; without one the parent is asked, when it
    // implements COutBarOwner.
    void SetOwner(COutBarOwner* owner) { owner_ = owner; }

    // The event type of message 0x401 (skin image reload), for posting or sending a plain
    // QEvent of this type to the bar.
    static QEvent::Type SkinReloadEventType();
    // The skin layer used by bars created from now on (none: palette colours).
    static void SetDefaultSkin(std::shared_ptr<OutBarSkin> skin);
    static std::shared_ptr<OutBarSkin> DefaultSkin();
    // Detaches from the old skin layer, attaches to the new one and opens its image set.
    void SetSkin(std::shared_ptr<OutBarSkin> skin);
    // Message 0x401: closes the image set, opens "SkinOutlookBar" of the current skin again
    // and redraws. Answers 1.
    int ReloadSkinImages();
    bool HasSkinImages() const { return imageSet_ != nullptr; }

    std::uint32_t Flags() const { return flags_; }
    void SetFlags(std::uint32_t flags);

    int AppendFolder(const QString& name, int userValue);
    // Inserts an item; a negative position or one past the end appends. Returns the position.
    int AddItem(int folder, int position, const QString& caption, int image, int userValue);
    // Replaces the bar's image list of that kind and answers the old one; other kinds do nothing.
    std::shared_ptr<COutBarImageList> AttachImages(std::shared_ptr<COutBarImageList> images,
                                                   int kind);
    // A folder's own image list (nullptr: the bar's).
    void SetFolderImages(int folder, std::shared_ptr<COutBarImageList> images, int kind);
    // A window shown in the folder's items area instead of items (nullptr: none). The bar
    // takes it as its child.
    void SetFolderChild(int folder, QWidget* child);

    void SelectFolder(int index);
    int CurrentFolder() const { return openFolder_; }
    void SetFlashInterval(int ms);
    int FlashInterval() const { return flashInterval_; }
    void SetStepDelay(int ms) { stepDelay_ = ms; }
    int StepDelay() const { return stepDelay_; }

    int FolderCount() const { return static_cast<int>(folders_.size()); }
    QString FolderName(int folder) const;
    int FolderData(int folder) const;
    int ItemCount(int folder) const;
    QString ItemText(int folder, int item) const;
    int ItemImage(int folder, int item) const;
    int ItemData(int folder, int item) const;
    // A disabled item is drawn greyed, never turns hot and sends no click; its tool tip (shown
    // where the pointer rests on it) says why.
    void SetItemEnabled(int folder, int item, bool enabled, const QString& toolTip = {});
    bool IsItemEnabled(int folder, int item) const;
    QString ItemToolTip(int folder, int item) const;

    // State, for the owner and for tests.
    int FirstVisibleItem() const { return firstItem_; }
    int HotFolder() const { return hotFolder_; }
    int HotItem() const { return hotItem_; }
    bool IsHotItemPressed() const { return hotPressed_; }
    int ClickedItem() const { return clickedItem_; }
    int FlashStep() const { return flashStep_; }
    bool IsUpArrowShown() const { return upShown_; }
    bool IsDownArrowShown() const { return downShown_; }
    bool IsAnimating() const { return anim_.active; }
    bool IsTimerRunning(int timerId) const;

    // Geometry in widget coordinates.
    QRect FolderRect(int folder) const;
    QRect ItemsArea() const;
    QRect UpArrowRect() const;
    QRect DownArrowRect() const;
    // The whole item (icon and caption) of the open folder; empty when not laid out (before the
    // first visible item).
    QRect ItemRect(int item) const;
    QRect IconRect(int item) const;
    QRect LabelRect(int item) const;
    Hit HitTest(QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Notifications 1, 4 and 5 with their value (item, drop target, folder).
    void Notify(int code, int value);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Item {
        QString caption;
        int image = -1;
        int userValue = 0;
        bool enabled = true;
        QString toolTip;
    };
    struct Folder {
        QString name;
        int userValue = 0;
        std::shared_ptr<COutBarImageList> largeImages;
        std::shared_ptr<COutBarImageList> smallImages;
        QPointer<QWidget> child;
        std::vector<Item> items;
    };
    // The capture of a left-button press.
    enum class Press { None, Item, Folder, UpArrow, DownArrow };

    // Layout of one item at a given top (the item area's coordinates).
    struct ItemGeometry {
        QRect icon;
        QRect label;
        QRect whole;  // icon and label with the spacing above
    };

    bool ValidFolder(int folder) const { return folder >= 0 && folder < FolderCount(); }
    QRect FolderRectFor(int folder, int open) const;
    QRect ItemsAreaFor(int open) const;
    const COutBarImageList* ImagesFor(int folder) const;
    QSize IconSizeFor(int folder) const;
    QRect TextBounds(const QString& caption, int width, bool wrap) const;
    ItemGeometry LayoutItem(int folder, int item, int top) const;
    std::vector<ItemGeometry> VisibleLayout(int folder, int first) const;
    void UpdateArrows();
    bool LastItemFullyVisible() const;
    QRect HighlightRect(const ItemGeometry& g) const;

    void PaintBar(QPainter& p, int open, int first, bool withState) const;
    void PaintFolderButton(QPainter& p, int folder, const QRect& rect, int state) const;
    void PaintItemsBackground(QPainter& p, const QRect& rect) const;
    void PaintItems(QPainter& p, int folder, int first, bool withState) const;
    void PaintItem(QPainter& p, int folder, int item, const ItemGeometry& g,
                   QPoint iconShift) const;
    void PaintArrow(QPainter& p, const QRect& rect, bool up, bool pressed) const;
    void PaintInsertMark(QPainter& p) const;
    void PaintFrame(QPainter& p, const QRect& rect, bool raised) const;
    bool DrawSkinImage(QPainter& p, const char* name, const QRect& rect) const;

    std::intptr_t SendNotify(int code, std::intptr_t param, int value);
    void SetHotFolder(int folder);
    void SetHotItem(int item, bool pressed);
    void ClearHot();
    void OnHoverTimer();
    void OnScrollTimer();
    void OnFlashTimer();
    void OnAnimationStep();
    void FinishAnimation();
    bool ScrollOne(bool down);
    int DropTarget(QPoint point) const;
    void EndPress();
    void PositionChild();

    COutBarOwner* owner_ = nullptr;
    std::shared_ptr<OutBarSkin> skin_;
    std::unique_ptr<OutBarImageSet> imageSet_;

    std::vector<Folder> folders_;
    int openFolder_ = 0;
    int firstItem_ = 0;
    int hotFolder_ = -1;
    int hotItem_ = -1;
    bool hotPressed_ = false;
    int clickedItem_ = -1;
    int flashInterval_ = 0;
    int flashStep_ = 0;
    int stepDelay_ = 10;
    std::uint32_t flags_ = kDefaultFlags;
    std::shared_ptr<COutBarImageList> largeImages_;
    std::shared_ptr<COutBarImageList> smallImages_;

    const int folderHeight_ = 22;
    const int smallGap_ = 4;
    const int largeGap_ = 3;
    const int smallSpacing_ = 10;
    const int largeSpacing_ = 8;
    const int smallLeft_ = 5;
    const int smallTop_ = 5;

    bool upShown_ = false;
    bool downShown_ = false;
    bool upPressed_ = false;
    bool downPressed_ = false;

    // Left-button capture.
    Press press_ = Press::None;
    int pressIndex_ = -1;
    bool pressOn_ = false;  // the pointer is still on the pressed button or item
    bool dragging_ = false;
    int dragTarget_ = -1;  // gap before this item (item count: after the last one)

    // Timers 1, 2 and 3, children of the bar named "hoverTimer", "scrollTimer", "flashTimer".
    QTimer hoverTimer_{this};
    QTimer scrollTimer_{this};
    QTimer flashTimer_{this};

    // Folder-switch animation: the moving strip slides one folder-button height per step.
    struct Animation {
        bool active = false;
        QPixmap under;  // the picture the strip slides over
        QPixmap strip;  // the moving part
        int y = 0;      // current top of the strip
        int targetY = 0;
        int step = 0;        // signed pixels per step
        int clipBottom = 0;  // the strip is drawn above this line
    } anim_;
    QTimer animTimer_{this};
};

}  // namespace kestrel::ui
