// The navigation bar, driven with real mouse events on an offscreen window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include "core/app/CommandTable.h"
#include "gui/app/CSkin.h"
#include "gui/app/CSkinOutBar.h"
#include "gui/app/NavigationItems.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/ui/CGfxOutBarCtrl.h"

using kestrel::ui::CGfxOutBarCtrl;
using kestrel::ui::COutBarImageList;
using kestrel::ui::COutBarOwner;
using kestrel::ui::OutBarDragInfo;

namespace {

struct Notice {
    int code;
    std::intptr_t param;
    OutBarDragInfo drag;  // for code 4
};

class RecordingOwner : public COutBarOwner {
public:
    std::intptr_t OnOutBarNotify(CGfxOutBarCtrl*, int code, std::intptr_t param) override {
        Notice n{code, param, {}};
        if (code == CGfxOutBarCtrl::kNotifyDragItem)
            n.drag = *reinterpret_cast<const OutBarDragInfo*>(param);
        notices.push_back(n);
        return code == CGfxOutBarCtrl::kNotifyDragItem ? dragAnswer : 0;
    }
    std::vector<Notice> notices;
    std::intptr_t dragAnswer = 0;
};

void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
           Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void Press(QWidget* w, QPoint pos) {
    Mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}
void Drag(QWidget* w, QPoint pos) {
    Mouse(w, QEvent::MouseMove, pos, Qt::LeftButton, Qt::NoButton);
}
void Hover(QWidget* w, QPoint pos) {
    Mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}
void Release(QWidget* w, QPoint pos) {
    Mouse(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}
void Click(QWidget* w, QPoint pos) {
    Press(w, pos);
    Release(w, pos);
}

// A bar as the main window makes it, in a pane of the usual width.
class OutBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar = std::make_unique<CGfxOutBarCtrl>(nullptr, CGfxOutBarCtrl::kMainWindowFlags, 1001);
        bar->SetOwner(&owner);
        bar->resize(130, 420);
        kestrel::ui::SetUpNavigationBar(*bar);
        bar->SetStepDelay(-1);  // folder switches without animation unless a test asks for it
        bar->show();
        owner.notices.clear();
    }
    QPoint ItemPoint(int item) const { return bar->IconRect(item).center(); }
    QPoint FolderPoint(int folder) const { return bar->FolderRect(folder).center(); }
    std::vector<QString> Captions(int folder) const {
        std::vector<QString> out;
        for (int i = 0; i < bar->ItemCount(folder); ++i) out.push_back(bar->ItemText(folder, i));
        return out;
    }
    int Count(int code) const {
        int n = 0;
        for (const auto& notice : owner.notices) n += notice.code == code;
        return n;
    }

    RecordingOwner owner;
    std::unique_ptr<CGfxOutBarCtrl> bar;
};

}  // namespace

TEST_F(OutBarTest, HoldsTheNineFoldersOfTheCommandTableWithTheirIcons) {
    const auto& folders = kestrel::NavigationFolders();
    ASSERT_EQ(bar->FolderCount(), 9);
    const char* names[] = {"操作",       "管理",     "入库报表", "出库报表", "毛利报表",
                           "销售对比表", "其它报表", "图表",     "帮助"};
    for (int f = 0; f < 9; ++f) {
        EXPECT_EQ(bar->FolderName(f), QString::fromUtf8(names[f]));
        EXPECT_EQ(bar->FolderData(f), f);
        ASSERT_EQ(bar->ItemCount(f), static_cast<int>(folders[f].items.size()));
        for (int i = 0; i < bar->ItemCount(f); ++i) {
            EXPECT_EQ(bar->ItemText(f, i).toStdString(), folders[f].items[i].caption);
            EXPECT_EQ(bar->ItemImage(f, i), folders[f].items[i].image);
            EXPECT_EQ(bar->ItemData(f, i), 0);
        }
    }
    EXPECT_EQ(Captions(0), (std::vector<QString>{"入库", "出库", "库存报表", "导出到Excel",
                                                 "修改密码", "切换操作员"}));
    EXPECT_EQ(bar->ItemImage(0, 1), 11);
    EXPECT_EQ(bar->ItemImage(7, 0), 10);
    EXPECT_EQ(bar->CurrentFolder(), 0);
    EXPECT_EQ(bar->StepDelay(), -1);
    EXPECT_EQ(bar->FlashInterval(), 200);
    EXPECT_TRUE(bar->IsTimerRunning(CGfxOutBarCtrl::kFlashTimerId));

    // Every one of the thirteen icons is found and draws something at 32x32.
    const auto images = kestrel::ui::MakeNavigationImages();
    ASSERT_EQ(images->Count(), kestrel::ui::kNavigationIconCount);
    for (int i = 0; i < images->Count(); ++i) {
        SCOPED_TRACE(kestrel::ui::NavigationIconFile(i).toStdString());
        EXPECT_FALSE(kestrel::ui::NavigationIconPath(i).isEmpty());
        const QImage img = images->Icon(i).pixmap(32, 32).toImage();
        ASSERT_FALSE(img.isNull());
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 200);
    }
    EXPECT_TRUE(kestrel::ui::NavigationIconFile(13).isEmpty());
}

TEST_F(OutBarTest, ClickOnAnItemNotifiesTheOwnerWithThatItem) {
    QSignalSpy spy(bar.get(), &CGfxOutBarCtrl::Notify);
    Click(bar.get(), ItemPoint(2));
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].code, CGfxOutBarCtrl::kNotifyItemClick);
    EXPECT_EQ(owner.notices[0].param, 2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_EQ(spy[0][1].toInt(), 2);
    EXPECT_EQ(bar->ClickedItem(), 2);

    // A click on the caption counts too.
    ASSERT_TRUE(bar->ItemsArea().contains(bar->LabelRect(1)));
    Click(bar.get(), bar->LabelRect(1).center());
    ASSERT_EQ(owner.notices.size(), 2u);
    EXPECT_EQ(owner.notices[1].param, 1);
    EXPECT_EQ(bar->ClickedItem(), 1);
    owner.notices.clear();

    // Pressed on an item and released elsewhere: nothing (the drag goes nowhere: the owner
    // refuses and nothing moves, and a release off the items sends nothing at all).
    Press(bar.get(), ItemPoint(0));
    EXPECT_EQ(bar->HotItem(), 0);
    EXPECT_TRUE(bar->IsHotItemPressed());
    Drag(bar.get(), FolderPoint(5));
    Release(bar.get(), FolderPoint(5));
    // Pressed and released beside the items, on empty space.
    Click(bar.get(), QPoint(2, bar->IconRect(1).center().y()));
    EXPECT_TRUE(owner.notices.empty());
    EXPECT_EQ(bar->ClickedItem(), 1);
    EXPECT_EQ(bar->CurrentFolder(), 0);

    // Right button: nothing.
    Mouse(bar.get(), QEvent::MouseButtonPress, ItemPoint(1), Qt::RightButton, Qt::RightButton);
    Mouse(bar.get(), QEvent::MouseButtonRelease, ItemPoint(1), Qt::NoButton, Qt::RightButton);
    EXPECT_TRUE(owner.notices.empty());
}

TEST_F(OutBarTest, ADisabledItemNeverTurnsHotAndSendsNoClick) {
    bar->SetItemEnabled(0, 2, false, QStringLiteral("还不能使用"));
    EXPECT_FALSE(bar->IsItemEnabled(0, 2));
    EXPECT_EQ(bar->ItemToolTip(0, 2), QStringLiteral("还不能使用"));
    Press(bar.get(), ItemPoint(2));
    EXPECT_EQ(bar->HotItem(), -1);
    Release(bar.get(), ItemPoint(2));
    EXPECT_TRUE(owner.notices.empty());
    bar->SetItemEnabled(0, 2, true);
    Click(bar.get(), ItemPoint(2));
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].param, 2);
}

TEST_F(OutBarTest, ClickOnAFolderButtonOpensItAndNotifies) {
    Click(bar.get(), ItemPoint(3));
    ASSERT_EQ(bar->ClickedItem(), 3);
    owner.notices.clear();

    // Folder 3 lies at the bottom while folder 0 is open; after opening it lies at the top.
    EXPECT_GT(bar->FolderRect(3).top(), bar->height() / 2);
    Click(bar.get(), FolderPoint(3));
    EXPECT_EQ(bar->CurrentFolder(), 3);
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].code, CGfxOutBarCtrl::kNotifyFolderChange);
    EXPECT_EQ(owner.notices[0].param, 3);
    EXPECT_EQ(bar->ClickedItem(), -1);
    EXPECT_EQ(bar->FirstVisibleItem(), 0);
    EXPECT_EQ(bar->FolderRect(3).top(), 3 * 22 - 1);
    EXPECT_EQ(bar->ItemsArea().top(), 4 * 22 - 1);
    EXPECT_EQ(bar->ItemsArea().bottom() + 1, bar->height() - 5 * 22);
    EXPECT_EQ(bar->FolderRect(4).top(), bar->height() - 5 * 22);

    // The items now are those of folder 3; the click reports the index within it.
    Click(bar.get(), ItemPoint(1));
    ASSERT_EQ(owner.notices.size(), 2u);
    EXPECT_EQ(owner.notices[1].code, CGfxOutBarCtrl::kNotifyItemClick);
    EXPECT_EQ(owner.notices[1].param, 1);
    owner.notices.clear();

    // Clicking the open folder's button does nothing; pressing one button and releasing on
    // another does nothing either.
    Click(bar.get(), FolderPoint(3));
    Press(bar.get(), FolderPoint(1));
    Drag(bar.get(), FolderPoint(2));
    Release(bar.get(), FolderPoint(2));
    EXPECT_TRUE(owner.notices.empty());
    EXPECT_EQ(bar->CurrentFolder(), 3);
    EXPECT_EQ(bar->ClickedItem(), 1);

    // Back up to folder 0.
    Click(bar.get(), FolderPoint(0));
    EXPECT_EQ(bar->CurrentFolder(), 0);
    EXPECT_EQ(Count(CGfxOutBarCtrl::kNotifyFolderChange), 1);
}

TEST_F(OutBarTest, FolderSwitchSlidesWithTheStepDelay) {
    bar->SetStepDelay(20);
    // Down (opening a later folder), then up; the state changes at once, the picture follows.
    // The picture each folder shows when opened without a slide, to compare the frames with.
    const auto still = [&](int folder) {
        const auto flags = bar->Flags();
        bar->SetFlags(flags & ~CGfxOutBarCtrl::fAnimation);
        bar->SelectFolder(folder);
        const QImage image = bar->grab().toImage();
        bar->SetFlags(flags);
        return image;
    };
    int from = 0;
    for (int target : {8, 2}) {
        SCOPED_TRACE(target);
        const QImage start = still(from);
        const QImage end = still(target);
        ASSERT_NE(start, end);
        bar->SelectFolder(from);
        Click(bar.get(), FolderPoint(target));
        EXPECT_EQ(bar->CurrentFolder(), target);
        EXPECT_TRUE(bar->IsAnimating());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->IsAnimating(); }, 3000));
        // The slide ends on exactly the picture of the folder opened at once.
        EXPECT_EQ(bar->grab().toImage(), end);
        from = target;
    }
    // Without the animation flag, or to the same folder, nothing slides.
    bar->SelectFolder(2);
    EXPECT_FALSE(bar->IsAnimating());
    bar->SetFlags(bar->Flags() & ~CGfxOutBarCtrl::fAnimation);
    bar->SelectFolder(5);
    EXPECT_FALSE(bar->IsAnimating());
    EXPECT_EQ(bar->CurrentFolder(), 5);
    // A press during the slide ends it first.
    bar->SetFlags(CGfxOutBarCtrl::kMainWindowFlags);
    bar->SelectFolder(0);
    ASSERT_TRUE(bar->IsAnimating());
    owner.notices.clear();
    Click(bar.get(), ItemPoint(0));
    EXPECT_FALSE(bar->IsAnimating());
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].param, 0);
}

TEST_F(OutBarTest, ScrollArrowsReachItemsThatDoNotFit) {
    Click(bar.get(), FolderPoint(1));  // nine items, more than the pane holds
    ASSERT_EQ(bar->ItemCount(1), 9);
    EXPECT_FALSE(bar->IsUpArrowShown());
    ASSERT_TRUE(bar->IsDownArrowShown());
    const QRect area = bar->ItemsArea();
    EXPECT_EQ(bar->DownArrowRect().right(), area.right() - 5);
    EXPECT_EQ(bar->DownArrowRect().bottom(), area.bottom() - 5);
    EXPECT_EQ(bar->UpArrowRect().top(), area.top() + 5);

    // One click, one item.
    int clicks = 0;
    while (bar->IsDownArrowShown() && clicks < 20) {
        Click(bar.get(), bar->DownArrowRect().center());
        ++clicks;
        EXPECT_EQ(bar->FirstVisibleItem(), clicks);
    }
    EXPECT_FALSE(bar->IsDownArrowShown());
    EXPECT_TRUE(bar->IsUpArrowShown());
    EXPECT_LE(bar->ItemRect(8).bottom(), area.bottom());  // the last item is completely shown
    EXPECT_GE(clicks, 2);
    // At the end a further press on the place of the arrow scrolls nothing.
    const int end = bar->FirstVisibleItem();
    Click(bar.get(), bar->DownArrowRect().center());
    EXPECT_EQ(bar->FirstVisibleItem(), end);

    // A click on a scrolled item reports its index in the folder.
    owner.notices.clear();
    Click(bar.get(), ItemPoint(8));
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].param, 8);

    // Holding the up arrow repeats every 300 ms; releasing on it scrolls one more.
    Press(bar.get(), bar->UpArrowRect().center());
    EXPECT_TRUE(bar->IsTimerRunning(CGfxOutBarCtrl::kScrollTimerId));
    EXPECT_EQ(bar->FirstVisibleItem(), end);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->FirstVisibleItem() == end - 1; }, 1000));
    const int held = bar->FirstVisibleItem();
    Release(bar.get(), bar->UpArrowRect().center());
    EXPECT_FALSE(bar->IsTimerRunning(CGfxOutBarCtrl::kScrollTimerId));
    EXPECT_EQ(bar->FirstVisibleItem(), std::max(0, held - 1));

    // Pressed on the arrow but released off it: no extra item; moved off, the repeat pauses.
    if (bar->IsUpArrowShown()) {
        const int before = bar->FirstVisibleItem();
        Press(bar.get(), bar->UpArrowRect().center());
        Drag(bar.get(), FolderPoint(0));
        QTest::qWait(400);
        Release(bar.get(), FolderPoint(0));
        EXPECT_EQ(bar->FirstVisibleItem(), before);
    }

    // In a pane lower than one item, scrolling stops at the last item.
    bar->resize(130, 9 * 22 + 30);
    for (int i = 0; i < 12; ++i) Click(bar.get(), bar->DownArrowRect().center());
    EXPECT_EQ(bar->FirstVisibleItem(), 8);
    EXPECT_FALSE(bar->IsDownArrowShown());
    EXPECT_TRUE(bar->IsUpArrowShown());
    bar->resize(130, 420);

    // Opening another folder starts at its first item.
    Click(bar.get(), FolderPoint(0));
    EXPECT_EQ(bar->FirstVisibleItem(), 0);
    EXPECT_FALSE(bar->IsUpArrowShown());
}

TEST_F(OutBarTest, SmallAndLargeIconLayouts) {
    // Large: icon centred, caption centred below it, 8 pixels above each item.
    const QRect area = bar->ItemsArea();
    QRect icon = bar->IconRect(0);
    QRect label = bar->LabelRect(0);
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_NEAR(icon.center().x(), bar->width() / 2, 1);
    EXPECT_EQ(icon.top(), area.top() + 8);
    EXPECT_EQ(label.top(), icon.bottom() + 1 + 3);
    EXPECT_NEAR(label.center().x(), bar->width() / 2, 1);
    EXPECT_EQ(bar->ItemRect(1).top(), bar->ItemRect(0).bottom() + 1);

    // A long caption wraps to the bar's width.
    bar->SelectFolder(4);
    const QRect longLabel = bar->LabelRect(4);  // 客户货品销售毛利汇总表
    EXPECT_LE(longLabel.width(), bar->width());
    EXPECT_GT(longLabel.height(), bar->LabelRect(0).height() - 1);
    bar->SelectFolder(0);

    // Small: icon at the left, caption on the same line after 4 pixels, 10 pixels between items.
    bar->SetFlags(bar->Flags() | CGfxOutBarCtrl::fSmallIcon);
    icon = bar->IconRect(0);
    label = bar->LabelRect(0);
    EXPECT_EQ(icon.left(), 7);
    EXPECT_EQ(icon.size(), QSize(16, 16));  // the large icons drawn at half size
    EXPECT_EQ(bar->ItemRect(0).top(), area.top() + 5);
    EXPECT_EQ(label.left(), icon.right() + 1 + 4);
    EXPECT_NEAR(label.center().y(), icon.center().y(), 1);
    EXPECT_EQ(bar->ItemRect(1).top(), bar->ItemRect(0).bottom() + 1 + 10);

    // An own small-icon list is used as it is.
    auto small = std::make_shared<COutBarImageList>(QSize(20, 20));
    for (int i = 0; i < 13; ++i) small->Add(QIcon());
    EXPECT_EQ(bar->AttachImages(small, CGfxOutBarCtrl::kSmallIcons), nullptr);
    EXPECT_EQ(bar->IconRect(0).size(), QSize(20, 20));
    EXPECT_EQ(bar->AttachImages(nullptr, 7), nullptr);  // unknown kind: nothing changes
    EXPECT_EQ(bar->AttachImages(nullptr, CGfxOutBarCtrl::kSmallIcons), small);

    // In a taller pane the management folder's nine items fit in the small layout, not in the
    // large one.
    bar->resize(130, 560);
    bar->SelectFolder(1);
    EXPECT_FALSE(bar->IsDownArrowShown());
    bar->SetFlags(bar->Flags() & ~CGfxOutBarCtrl::fSmallIcon);
    EXPECT_TRUE(bar->IsDownArrowShown());

    // Clicks hit the items in the small layout.
    bar->SetFlags(bar->Flags() | CGfxOutBarCtrl::fSmallIcon);
    owner.notices.clear();
    Click(bar.get(), bar->LabelRect(6).center());
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].param, 6);
}

TEST_F(OutBarTest, DraggedItemMovesOnlyWithTheOwnersConsent) {
    bar->resize(130, 600);  // all six items of folder 0 in view
    ASSERT_LE(bar->ItemRect(5).bottom() + 20, bar->ItemsArea().bottom());
    const auto original = Captions(0);
    auto drag = [&](int from, QPoint to) {
        Press(bar.get(), ItemPoint(from));
        Drag(bar.get(), QPoint(1, ItemPoint(from).y()));  // off the item: the drag begins
        Drag(bar.get(), to);
        Release(bar.get(), to);
    };

    // The main window answers 0: asked, nothing moves.
    owner.dragAnswer = 0;
    drag(0, ItemPoint(3));
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].code, CGfxOutBarCtrl::kNotifyDragItem);
    EXPECT_EQ(owner.notices[0].drag.folder, 0);
    EXPECT_EQ(owner.notices[0].drag.source, 0);
    EXPECT_EQ(owner.notices[0].drag.target, 3);
    EXPECT_EQ(Captions(0), original);
    EXPECT_EQ(Count(CGfxOutBarCtrl::kNotifyItemClick), 0);

    // Allowed: dropped on item 3, item 0 goes before it (position 2 once it is taken out).
    owner.dragAnswer = 1;
    owner.notices.clear();
    drag(0, ItemPoint(3));
    EXPECT_EQ(Captions(0), (std::vector<QString>{"出库", "库存报表", "入库", "导出到Excel",
                                                 "修改密码", "切换操作员"}));
    // Upwards: item 4 dropped on item 1.
    drag(4, ItemPoint(1));
    EXPECT_EQ(Captions(0), (std::vector<QString>{"出库", "修改密码", "库存报表", "入库",
                                                 "导出到Excel", "切换操作员"}));
    // Below the last item: to the end, target = item count.
    const QPoint below(bar->width() / 2, bar->ItemRect(5).bottom() + 12);
    ASSERT_TRUE(bar->ItemsArea().contains(below));
    drag(0, below);
    EXPECT_EQ(owner.notices.back().drag.target, 6);
    EXPECT_EQ(Captions(0), (std::vector<QString>{"修改密码", "库存报表", "入库", "导出到Excel",
                                                 "切换操作员", "出库"}));
    // Dropped back on itself or on a folder button: no question.
    owner.notices.clear();
    drag(2, ItemPoint(2));
    drag(2, FolderPoint(4));
    EXPECT_TRUE(owner.notices.empty());

    // Without the drag flag, moving off the item only releases its pressed look.
    bar->SetFlags(bar->Flags() & ~CGfxOutBarCtrl::fDragItems);
    Press(bar.get(), ItemPoint(0));
    Drag(bar.get(), ItemPoint(3));
    EXPECT_FALSE(bar->IsHotItemPressed());
    Drag(bar.get(), ItemPoint(0));
    EXPECT_TRUE(bar->IsHotItemPressed());
    Drag(bar.get(), ItemPoint(3));
    Release(bar.get(), ItemPoint(3));
    EXPECT_TRUE(owner.notices.empty());

    // Escape during a drag ends it without a question.
    bar->SetFlags(CGfxOutBarCtrl::kMainWindowFlags);
    Press(bar.get(), ItemPoint(0));
    Drag(bar.get(), ItemPoint(3));
    QTest::keyClick(bar.get(), Qt::Key_Escape);
    Release(bar.get(), ItemPoint(3));
    EXPECT_TRUE(owner.notices.empty());

    // A bar without an owner refuses every move.
    bar->SetOwner(nullptr);
    const auto now = Captions(0);
    drag(0, ItemPoint(3));
    EXPECT_EQ(Captions(0), now);
}

TEST_F(OutBarTest, HoverMarksFollowThePointerUntilItLeavesTheBar) {
    const QPoint folder = FolderPoint(4);
    QCursor::setPos(bar->mapToGlobal(folder));
    Hover(bar.get(), folder);
    EXPECT_EQ(bar->HotFolder(), 4);
    EXPECT_EQ(bar->HotItem(), -1);
    EXPECT_EQ(bar->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(bar->IsTimerRunning(CGfxOutBarCtrl::kHoverTimerId));

    const QPoint item = ItemPoint(1);
    QCursor::setPos(bar->mapToGlobal(item));
    Hover(bar.get(), item);
    EXPECT_EQ(bar->HotFolder(), -1);
    EXPECT_EQ(bar->HotItem(), 1);
    EXPECT_FALSE(bar->IsHotItemPressed());
    EXPECT_NE(bar->cursor().shape(), Qt::PointingHandCursor);
    // While the pointer stays, the timer keeps the mark.
    QTest::qWait(250);
    EXPECT_EQ(bar->HotItem(), 1);

    // The pointer leaves the bar: the next tick of timer 1 clears the marks and stops.
    QCursor::setPos(bar->mapToGlobal(QPoint(bar->width() + 200, 10)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->HotItem() == -1; }, 1000));
    EXPECT_FALSE(bar->IsTimerRunning(CGfxOutBarCtrl::kHoverTimerId));

    // Over empty space: no mark.
    Hover(bar.get(), QPoint(2, bar->ItemsArea().bottom() - 2));
    EXPECT_EQ(bar->HotItem(), -1);
    EXPECT_EQ(bar->HotFolder(), -1);

    // The hot item is drawn differently from a plain one (a frame, or the skin's image).
    QCursor::setPos(bar->mapToGlobal(item));
    const QImage plain = bar->grab().toImage();
    Hover(bar.get(), item);
    const QImage hot = bar->grab().toImage();
    const QRect around = bar->IconRect(1).adjusted(-4, -4, 4, 4);
    EXPECT_NE(plain.copy(around), hot.copy(around));
}

TEST_F(OutBarTest, ClickedItemJigglesWithTheFlashInterval) {
    bar->SetFlashInterval(0);
    EXPECT_FALSE(bar->IsTimerRunning(CGfxOutBarCtrl::kFlashTimerId));
    Click(bar.get(), ItemPoint(2));
    QCursor::setPos(bar->mapToGlobal(QPoint(-100, -100)));
    Hover(bar.get(), QPoint(2, bar->ItemsArea().bottom() - 2));
    const QRect around = bar->IconRect(2).adjusted(-4, -4, 4, 4);
    const QImage still = bar->grab().toImage().copy(around);

    // Steps run 0..10 and restart through -1; steps 0 to 3 draw the icon pressed and moved.
    // Each tick of timer 3 is followed right after the bar has handled it.
    auto* timer = bar->findChild<QTimer*>(QStringLiteral("flashTimer"));
    ASSERT_NE(timer, nullptr);
    std::vector<int> steps;
    std::vector<bool> differs;
    QObject::connect(timer, &QTimer::timeout, bar.get(), [&] {
        steps.push_back(bar->FlashStep());
        differs.push_back(bar->grab().toImage().copy(around) != still);
    });
    bar->SetFlashInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return steps.size() >= 14; }, 5000));
    bar->SetFlashInterval(0);
    ASSERT_GE(steps.size(), 12u);
    EXPECT_EQ(steps[0], 0);  // the click started the jiggle afresh
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const int expected = steps[i - 1] >= 10 ? -1 : steps[i - 1] + 1;
        EXPECT_EQ(steps[i], expected);
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i]);
        EXPECT_EQ(differs[i], steps[i] >= 0 && steps[i] <= 3);
    }
    // Opening another folder forgets the clicked item.
    bar->SelectFolder(3);
    EXPECT_EQ(bar->ClickedItem(), -1);
}

TEST_F(OutBarTest, LastingHighlightAndFolderChildWindows) {
    // With flag 0x200 the clicked item keeps a highlight after the pointer has gone.
    bar->SetFlags(CGfxOutBarCtrl::kDefaultFlags);
    bar->SetFlashInterval(0);
    const QRect around = bar->IconRect(1).adjusted(-5, -5, 5, 5);
    const QImage before = bar->grab().toImage().copy(around);
    Click(bar.get(), ItemPoint(1));
    Hover(bar.get(), QPoint(2, bar->ItemsArea().bottom() - 2));
    ASSERT_EQ(bar->HotItem(), -1);
    EXPECT_NE(bar->grab().toImage().copy(around), before);
    bar->SetFlags(CGfxOutBarCtrl::kMainWindowFlags);
    EXPECT_EQ(bar->grab().toImage().copy(around), before);

    // A folder with a window of its own shows it in the items area instead of items.
    auto* child = new QWidget;
    bar->SetFolderChild(2, child);
    EXPECT_EQ(child->parentWidget(), bar.get());
    EXPECT_FALSE(child->isVisible());
    bar->SelectFolder(2);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->geometry(), bar->ItemsArea());
    EXPECT_FALSE(bar->IsDownArrowShown());
    bar->resize(130, 500);
    EXPECT_EQ(child->geometry(), bar->ItemsArea());
    owner.notices.clear();
    EXPECT_EQ(bar->HitTest(bar->ItemsArea().center()).kind, CGfxOutBarCtrl::kHitNone);
    bar->SelectFolder(3);
    EXPECT_FALSE(child->isVisible());
}

namespace {

// A skin layer over plain pixmaps, recording what the bar asks of it.
class TestSkin : public kestrel::ui::OutBarSkin {
public:
    void AttachWindow(QWidget* w, int flags) override {
        attached.push_back(w);
        EXPECT_EQ(flags, 0);
    }
    void DetachWindow(QWidget* w) override { detached.push_back(w); }
    std::unique_ptr<kestrel::ui::OutBarImageSet> OpenImageSet(QWidget*,
                                                              const QString& name) override {
        ++opened;
        lastName = name;
        if (!hasImages)
            return nullptr;
        auto set = std::make_unique<kestrel::ui::OutBarPixmapSet>();
        auto solid = [](QColor c) {
            QPixmap pm(8, 8);
            pm.fill(c);
            return pm;
        };
        set->SetImage("BackImg", solid(back));
        set->SetImage("NormalFolder", solid(QColor(200, 210, 230)));
        set->SetImage("SelectedFolder", solid(QColor(250, 220, 140)));
        set->SetImage("HoverFolder", solid(QColor(255, 240, 190)));
        set->SetImage("HighlightItem", solid(QColor(255, 255, 255)));
        set->SetImage("PressedItem", solid(QColor(120, 120, 120)));
        return set;
    }
    std::vector<QWidget*> attached, detached;
    int opened = 0;
    QString lastName;
    bool hasImages = true;
    QColor back = QColor(40, 90, 160);
};

}  // namespace

TEST(OutBarSkin, DrawsTheSkinsImagesAndReloadsThemOnMessage0x401) {
    auto skin = std::make_shared<TestSkin>();
    CGfxOutBarCtrl::SetDefaultSkin(skin);
    auto bar = std::make_unique<CGfxOutBarCtrl>(nullptr, CGfxOutBarCtrl::kMainWindowFlags);
    CGfxOutBarCtrl::SetDefaultSkin(nullptr);
    CGfxOutBarCtrl* raw = bar.get();
    ASSERT_EQ(skin->attached, std::vector<QWidget*>{raw});
    EXPECT_EQ(skin->opened, 1);
    EXPECT_EQ(skin->lastName, "SkinOutlookBar");
    EXPECT_TRUE(bar->HasSkinImages());

    bar->resize(130, 300);
    kestrel::ui::SetUpNavigationBar(*bar);
    bar->show();
    const QPoint empty(3, bar->ItemsArea().bottom() - 3);
    EXPECT_EQ(bar->grab().toImage().pixelColor(empty), QColor(40, 90, 160));
    EXPECT_EQ(bar->grab().toImage().pixelColor(bar->FolderRect(0).topLeft() + QPoint(3, 5)),
              QColor(250, 220, 140));
    EXPECT_EQ(bar->grab().toImage().pixelColor(bar->FolderRect(1).topLeft() + QPoint(3, 5)),
              QColor(200, 210, 230));

    // Message 0x401 after a skin change: the set is opened again and the new images drawn.
    skin->back = QColor(20, 120, 60);
    QEvent reload(CGfxOutBarCtrl::SkinReloadEventType());
    QApplication::sendEvent(raw, &reload);
    EXPECT_EQ(skin->opened, 2);
    EXPECT_EQ(bar->grab().toImage().pixelColor(empty), QColor(20, 120, 60));
    EXPECT_EQ(bar->ReloadSkinImages(), 1);
    EXPECT_EQ(skin->opened, 3);

    // A skin without the set: palette colours, and the bar still works.
    skin->hasImages = false;
    QApplication::postEvent(raw, new QEvent(CGfxOutBarCtrl::SkinReloadEventType()));
    QApplication::processEvents();
    EXPECT_EQ(skin->opened, 4);
    EXPECT_FALSE(bar->HasSkinImages());
    EXPECT_NE(bar->grab().toImage().pixelColor(empty), QColor(20, 120, 60));
    QSignalSpy spy(raw, &CGfxOutBarCtrl::Notify);
    Click(raw, raw->IconRect(0).center());
    EXPECT_EQ(spy.count(), 1);

    // Destruction detaches the window.
    bar.reset();
    EXPECT_EQ(skin->detached, std::vector<QWidget*>{raw});
}

TEST(OutBarOwnerLookup, AParentImplementingTheOwnerInterfaceIsAskedWhenNoOwnerIsSet) {
    class OwnerWidget : public QWidget, public RecordingOwner {};
    OwnerWidget parent;
    parent.resize(130, 420);
    auto* bar = new CGfxOutBarCtrl(&parent, CGfxOutBarCtrl::kMainWindowFlags);
    bar->resize(130, 420);
    kestrel::ui::SetUpNavigationBar(*bar);
    parent.show();
    parent.notices.clear();
    Click(bar, bar->IconRect(1).center());
    ASSERT_EQ(parent.notices.size(), 1u);
    EXPECT_EQ(parent.notices[0].param, 1);
}

TEST_F(OutBarTest, ScreenshotsOfTheNineFolders) {
    // One picture per folder side by side, in palette colours, saved for a person to look at.
    bar->resize(130, 520);
    QCursor::setPos(QPoint(-500, -500));
    QImage sheet(9 * 136, 520, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    std::vector<QImage> pictures;
    for (int f = 0; f < 9; ++f) {
        bar->SelectFolder(f);
        pictures.push_back(bar->grab().toImage());
        if (f == 0) {
            // The first folder with a hot and a clicked item, as it looks in use.
            Click(bar.get(), ItemPoint(1));
            QCursor::setPos(bar->mapToGlobal(ItemPoint(3)));
            Hover(bar.get(), ItemPoint(3));
        }
        const QImage shown = bar->grab().toImage();
        if (f == 0) {  // the hot and the clicked item change the picture of the folder
            EXPECT_NE(shown, pictures[0]);
        }
        p.drawImage(f * 136, 0, shown);
        if (f == 0) {
            QCursor::setPos(QPoint(-500, -500));
            Hover(bar.get(), QPoint(-5, -5));
        }
    }
    p.end();
    // Each folder draws a picture of its own (its button in place and its own items).
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a], pictures[b]) << "folders " << a << " and " << b;
    const QString path = kestrel::test::ScreenshotFolder() + QStringLiteral("/navbar_folders.png");
    EXPECT_TRUE(sheet.save(path));

    // A drag in progress (insertion mark before item 3) and the small-icon layout.
    bar->SelectFolder(1);
    QImage more(3 * 136, 520, QImage::Format_RGB32);
    more.fill(Qt::white);
    QPainter m(&more);
    Press(bar.get(), ItemPoint(0));
    Drag(bar.get(), QPoint(1, ItemPoint(0).y()));
    Drag(bar.get(), ItemPoint(2) + QPoint(0, -10));
    m.drawImage(0, 0, bar->grab().toImage());
    QTest::keyClick(bar.get(), Qt::Key_Escape);
    Release(bar.get(), ItemPoint(2));
    bar->SetFlags(bar->Flags() | CGfxOutBarCtrl::fSmallIcon);
    Hover(bar.get(), ItemPoint(4));
    m.drawImage(136, 0, bar->grab().toImage());
    bar->SetFlags(bar->Flags() | CGfxOutBarCtrl::fSelHighlight);
    Click(bar.get(), ItemPoint(2));
    Hover(bar.get(), QPoint(-5, -5));
    bar->SetFlags(bar->Flags() & ~CGfxOutBarCtrl::fSmallIcon);
    m.drawImage(272, 0, bar->grab().toImage());
    m.end();
    EXPECT_TRUE(
        more.save(kestrel::test::ScreenshotFolder() + QStringLiteral("/navbar_drag_small.png")));

    // The icons at their own size and enlarged.
    const auto images = kestrel::ui::MakeNavigationImages();
    QImage icons(13 * 72, 120, QImage::Format_RGB32);
    icons.fill(QColor(184, 184, 184));
    QPainter q(&icons);
    for (int i = 0; i < 13; ++i) {
        images->Icon(i).paint(&q, QRect(i * 72 + 20, 4, 32, 32));
        images->Icon(i).paint(&q, QRect(i * 72 + 4, 44, 64, 64));
    }
    q.end();
    EXPECT_TRUE(
        icons.save(kestrel::test::ScreenshotFolder() + QStringLiteral("/navbar_icons.png")));
}

TEST(OutBarProgramSkin, DrawsTheShippedSkinsAndFollowsASkinChange) {
    const QString skins = qEnvironmentVariable("KESTREL_SOURCE_DIR", QStringLiteral(".")) +
                          QStringLiteral("/res/skin/");
    auto& skin = kestrel::CSkin::Instance();
    ASSERT_TRUE(skin.LoadSkinFile(skins + QStringLiteral("xpsteel.smf")));
    skin.SkinDialogs(QStringLiteral("Dialog"));

    RecordingOwner owner;
    CGfxOutBarCtrl bar(nullptr, CGfxOutBarCtrl::kMainWindowFlags);
    bar.SetSkin(std::make_shared<kestrel::CSkinOutBar>());
    bar.SetOwner(&owner);
    bar.resize(130, 520);
    kestrel::ui::SetUpNavigationBar(bar);
    bar.show();
    ASSERT_EQ(owner.notices.size(), 1u);  // folder 0 opened
    EXPECT_EQ(owner.notices[0].code, CGfxOutBarCtrl::kNotifyFolderChange);
    owner.notices.clear();
    EXPECT_TRUE(skin.IsAttached(&bar));
    ASSERT_TRUE(bar.HasSkinImages());

    // In use: one item hot, another pressed, and the folder below the open one hot.
    QCursor::setPos(QPoint(-500, -500));
    const QPoint empty(3, bar.ItemsArea().bottom() - 3);
    QImage sheet(3 * 136, 520, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    Hover(&bar, bar.IconRect(2).center());
    p.drawImage(0, 0, bar.grab().toImage());
    Press(&bar, bar.IconRect(0).center());
    p.drawImage(136, 0, bar.grab().toImage());
    Release(&bar, bar.IconRect(0).center());
    ASSERT_EQ(owner.notices.size(), 1u);
    Hover(&bar, bar.FolderRect(3).center());
    bar.SelectFolder(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.IsAnimating(); }, 3000));
    Hover(&bar, bar.FolderRect(4).center());
    p.drawImage(272, 0, bar.grab().toImage());
    p.end();
    EXPECT_TRUE(
        sheet.save(kestrel::test::ScreenshotFolder() + QStringLiteral("/navbar_xpsteel.png")));
    const QColor steel = bar.grab().toImage().pixelColor(empty);

    // Another skin: the bar opens the set of the new skin by itself (message 0x401).
    bar.SelectFolder(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.IsAnimating(); }, 3000));
    ASSERT_TRUE(skin.LoadSkinFile(skins + QStringLiteral("olive.smf")));
    QApplication::processEvents();
    ASSERT_TRUE(bar.HasSkinImages());
    EXPECT_NE(bar.grab().toImage().pixelColor(empty), steel);
    EXPECT_TRUE(
        bar.grab().save(kestrel::test::ScreenshotFolder() + QStringLiteral("/navbar_olive.png")));

    // Skinning ends: palette colours, and clicks still work.
    skin.Exit();
    QApplication::processEvents();
    EXPECT_FALSE(bar.HasSkinImages());
    owner.notices.clear();
    Click(&bar, bar.IconRect(1).center());
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].param, 1);
}
