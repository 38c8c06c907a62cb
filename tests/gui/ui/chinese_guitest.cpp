// The program's Chinese throughout: Qt's own dialogs, standard buttons and calendars speak
// Chinese, and the date fields' calendar pop-up shows every week of the month.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

#include "core/data/Collation.h"
#include "gui/app/CSkin.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/stock/StockVoucherForm.h"
#include "gui/ui/CAutoCombo.h"
#include "gui/ui/ChineseLocale.h"

namespace kestrel {
namespace {

// Builds real widgets and compares their texts, item order and geometry with values written in the
// tests. The cases share no fixture, but they do share the process: none sets a locale or installs
// a translator, so both must be in place before a case runs. The combo case checks two ways of
// inserting against one sort, and the calendar case switches the one CSkin instance on and off
// around each field.
TEST(Chinese, QtsOwnTextsAndTheLocale) {
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    EXPECT_FALSE(ui::ChineseTranslationsFolder().isEmpty());
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("是(&Y)"));
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2024, 3, 5));
    // No locale is set on the calendar itself, so as a widget without a parent it answers with the
    // program's default one.
    EXPECT_EQ(calendar.locale().monthName(3), QStringLiteral("三月"));
}

// Sorted combos (partners, categories, staff, goods names) in GBK byte order: pinyin order.
TEST(Chinese, SortedCombosUsePinyinOrder) {
    const QStringList added = {QStringLiteral("张三"), QStringLiteral("李四"),
                               QStringLiteral("王五"), QStringLiteral("阿强"),
                               QStringLiteral("Bob")};
    // ASCII bytes lie below every GBK lead byte, so Bob comes first; then 阿 (B0A2), 李 (C0EE), 王
    // (CDF5) and 张 (D5C5).
    const QStringList expected = {QStringLiteral("Bob"), QStringLiteral("阿强"),
                                  QStringLiteral("李四"), QStringLiteral("王五"),
                                  QStringLiteral("张三")};
    QComboBox plain;
    QWidget window;
    // The window owns this combo. Declared before autoCombo, it is also destroyed after it, so the
    // combo outlives the object working on it.
    auto* typeAhead = new QComboBox(&window);
    typeAhead->setEditable(true);
    ui::CAutoCombo autoCombo;
    autoCombo.SubclassControl(typeAhead);
    autoCombo.SetupDropList();
    autoCombo.SetSortedList(true);
    for (const QString& n : added) {
        AddSortedItem(&plain, n);
        autoCombo.AddString(n);
    }
    auto items = [](const QComboBox& c) {
        QStringList out;
        for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
        return out;
    };
    EXPECT_EQ(items(plain), expected);
    EXPECT_EQ(items(*typeAhead), expected);

    // A long list in any order, with repeats and an empty entry, ends in the order of a sort.
    QStringList many;
    std::vector<std::string> sorted;
    const char* const pool[] = {"张", "李", "王", "阿", "b", "B", "10", "", "货品", "货"};
    // Multiplying by 7 visits the whole pool in mixed order within ten steps. The empty pool entry
    // drops one half of a name: i = 1 joins pool[7] and pool[3] to 阿1, while i = 10 gives 张李10.
    for (int i = 0; i < 600; ++i) {
        const std::string name =
            std::string(pool[(i * 7) % 10]) + pool[(i * 3 + i / 10) % 10] + std::to_string(i % 37);
        many << QString::fromStdString(name);
        sorted.push_back(name);
    }
    // Stable, so names that compare equal keep the order they were added in; an insertion has to
    // put a new item behind those it ties with.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& a, const std::string& b) { return GbkLess(a, b); });
    QComboBox big;
    // Removes the five names of the first round. Sorting is not switched on again, so it has to
    // survive the reset.
    autoCombo.ResetContent();
    for (const QString& n : many) {
        AddSortedItem(&big, n);
        autoCombo.AddString(n);
    }
    QStringList expectedMany;
    for (const std::string& n : sorted) expectedMany << QString::fromStdString(n);
    EXPECT_EQ(items(big), expectedMany);
    EXPECT_EQ(items(*typeAhead), expectedMany);
}

// Opens the calendar of a date field as a click on its arrow does.
QCalendarWidget* OpenCalendar(QDateEdit& edit) {
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit))
        return nullptr;
    // Six pixels from the right edge at half height, on the drop-down arrow: (114, 12) in a field
    // of 120 by 24.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 6, edit.height() / 2));
    QApplication::processEvents();
    // Qt makes the calendar on demand here if the pop-up is enabled, so a non-null result doesn't
    // prove that the click opened it; the caller checks visibility as well.
    return edit.calendarWidget();
}

// Under every skin the day grid holds all six weeks and all seven days.
TEST(Chinese, CalendarPopupShowsEveryWeek) {
    const QByteArray src = qgetenv("KESTREL_SOURCE_DIR");
    ASSERT_FALSE(src.isEmpty());
    // The empty name stands for no skin and comes last, after the Exit of the skinned rounds.
    for (const char* skinName : {"xpsteel", "olive", "silver", ""}) {
        SCOPED_TRACE(skinName);
        CSkin& skin = CSkin::Instance();
        if (*skinName) {
            // The skin is loaded and applied before the field is created, so the field and its
            // pop-up start out under it.
            skin.Init(qApp);
            ASSERT_TRUE(skin.LoadSkinFile(QString::fromUtf8(src) +
                                          QStringLiteral("/res/skin/%1.smf").arg(skinName)));
            skin.SkinDialogs(QStringLiteral("Dialog"));
        }
        QDateEdit edit(QDate(2024, 3, 5));  // March 2024 spans six weeks
        edit.setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        edit.setCalendarPopup(true);
        QCalendarWidget* calendar = OpenCalendar(edit);
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(calendar->isVisible());
        auto* grid = calendar->findChild<QTableView*>();
        ASSERT_NE(grid, nullptr);
        const int rows = grid->model()->rowCount(), columns = grid->model()->columnCount();
        ASSERT_EQ(rows, 7);  // the day names and six weeks
        // The lower edge of the last row in viewport coordinates. With seven rows of 20 pixels it
        // is 140, and a viewport 130 high would cut off the last week.
        const int bottom = grid->rowViewportPosition(rows - 1) + grid->rowHeight(rows - 1);
        EXPECT_LE(bottom, grid->viewport()->height());
        const int right =
            grid->columnViewportPosition(columns - 1) + grid->columnWidth(columns - 1);
        EXPECT_LE(right, grid->viewport()->width());
        EXPECT_TRUE(test::SaveScreenshot(
            calendar->window(),
            QStringLiteral("calendar_%1.png").arg(*skinName ? skinName : "plain")));
        // The pop-up is a window of its own; it is closed before the skin goes.
        calendar->window()->close();
        if (*skinName)
            skin.Exit();
    }
}

// Qt's file dialog (the widget one, which the program's file choosers use) in Chinese.
TEST(Chinese, FileDialogSpeaksChinese) {
    QFileDialog dialog(nullptr, QStringLiteral("选择图片"), QDir::tempPath());
    // A native dialog would have no Qt buttons for the searches below to find, so this is set
    // before the dialog is shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("图片文件 (*.bmp *.jpg *.gif *.png)"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QStringList texts;
    for (auto* b : dialog.findChildren<QPushButton*>()) texts << b->text();
    // The label counts with or without its shortcut letter; on failure the texts of all push
    // buttons are printed.
    EXPECT_TRUE(texts.contains(QStringLiteral("打开(&O)")) ||
                texts.contains(QStringLiteral("打开")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(test::SaveScreenshot(&dialog, QStringLiteral("file_dialog.png")));
}

}  // namespace
}  // namespace kestrel
