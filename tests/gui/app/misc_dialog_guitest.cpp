// The miscellaneous settings dialog on a real database and setup.ini, driven through its
// controls offscreen: opening values, the skin list and change, the choosers and saving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>

#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "fixtures/Databases.h"
#include "fixtures/FormChecks.h"
#include "fixtures/TempDir.h"
#include "gui/app/CMiscDlg.h"
#include "gui/app/CSkin.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {
namespace {

using ui::FindControl;
using ui::MessageService;
using ui::ShownMessage;

// Writes a small skin file that uses one colour for both the window palette and the dialog style
// sheet. The stream is a temporary, so the file is closed and complete when the statement ends and
// a dialog can read it straight away. The target folder must already exist, since opening a stream
// does not create folders.
void WriteSkin(const std::string& path, const std::string& colour) {
    std::ofstream(path) << "[Skin]\nStyle = Fusion\n[Palette]\nWindow = " << colour
                        << "\n[Dialog]\nQDialog { background: " << colour << "; }\n";
}

// Gives each test its own temporary folder, database, setup.ini and state. The dialog is not built
// in SetUp, so a test can first change state_, the skin files or the database. CSkin and
// MessageService are shared by the whole process, which is why TearDown has to reset them.
class MiscDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeDatabase(path_);
        open_ = std::make_unique<test::OpenDatabase>(path_);
        state_.database = &open_->db;
        state_.configPath = dir_.File("setup.ini");
        // The stored skin and state_.skinFile start out equal but are separate values, so a test
        // can tell whether a change reached the file or just the state.
        std::ofstream(state_.configPath) << "[Settings]\nSkin=xpsteel.smf\n";
        state_.skinFile = "xpsteel.smf";
        state_.quantityDecimals = 3;
        state_.priceDecimals = 11;  // outside 0 to 9: nothing selected
        state_.negativeStock = true;
        state_.voucherRequired = true;
        state_.alarmAtStartup = true;
        state_.alarmSoundPath = "/snd/alarm.wav";
        state_.picturePath = "/srv/Old/";

        std::filesystem::create_directory(dir_.Path() / "skin");
        skinFolder_ = QString::fromStdString((dir_.Path() / "skin").string());
        // Limits the search to this test's folder, which starts empty, so the list holds just the
        // skins a test writes.
        CSkin::Instance().SetSearchFolders({skinFolder_});
        // From here on message boxes and choosers are recorded in Shown(), and choosers take their
        // answers from the queue, so a click needs no user.
        MessageService::BeginScript();
    }
    // Runs before the members are destroyed, so the dialog and the database still exist while the
    // shared objects are reset.
    void TearDown() override {
        MessageService::EndScript();
        CSkin::Instance().Exit();
        CSkin::Instance().SetSearchFolders({});
    }
    // Call this after state_ and the database are in their final form for the test. The ASSERT
    // leaves just this function, not the test that called it.
    void MakeDialog() {
        dlg_ = std::make_unique<CMiscDlg>(state_, nullptr);
        skin_ = FindControl<QComboBox>(dlg_.get(), CMiscDlg::IdSkin);
        ASSERT_NE(skin_, nullptr);
    }
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value; the
    // id in the message tells which control was not found.
    template <typename T>
    T* Control(int id) {
        T* w = FindControl<T>(dlg_.get(), id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // Opening the popup is what makes the dialog fill its list; closing it again lets the next
    // call count as a new drop.
    void DropSkinList() {
        skin_->showPopup();
        skin_->hidePopup();
    }
    QStringList SkinEntries() const {
        QStringList entries;
        for (int i = 0; i < skin_->count(); ++i) entries << skin_->itemText(i);
        return entries;
    }

    // Must stay ahead of path_, whose initializer uses it. Destruction runs in reverse, so the
    // dialog goes before the state and database it works on, and the folder goes last.
    test::TempDir dir_;
    std::string path_ = dir_.File("Depot.mdb");
    std::unique_ptr<test::OpenDatabase> open_;
    AppState state_;
    QString skinFolder_;
    std::unique_ptr<CMiscDlg> dlg_;
    // Belongs to the dialog and is valid only as long as dlg_ holds it.
    QComboBox* skin_ = nullptr;
};

TEST_F(MiscDlgTest, OpensWithTheStateValues) {
    MakeDialog();
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("杂项设置"));
    auto* quantity = Control<QComboBox>(CMiscDlg::IdQuantityDecimals);
    auto* price = Control<QComboBox>(CMiscDlg::IdPriceDecimals);
    // Entries 0 to 9 make the index equal to the number of decimals, which the saving test relies
    // on when it selects by index.
    EXPECT_EQ(quantity->count(), 10);
    EXPECT_EQ(quantity->itemText(9), QStringLiteral("9"));
    EXPECT_EQ(quantity->currentText(), QStringLiteral("3"));
    EXPECT_EQ(price->currentIndex(), -1);
    // SetUp leaves these three flags alone, so the boxes show the state's initial values.
    EXPECT_FALSE(Control<QCheckBox>(CMiscDlg::IdBatchNumbers)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(CMiscDlg::IdLoginIsOperator)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(CMiscDlg::IdUserVoucherNumbers)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(CMiscDlg::IdNegativeStock)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(CMiscDlg::IdVoucherRequired)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(CMiscDlg::IdAlarmAtStartup)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(CMiscDlg::IdSoundPath)->text(), QStringLiteral("/snd/alarm.wav"));
    auto* picture = Control<QLineEdit>(CMiscDlg::IdPicturePath);
    EXPECT_EQ(picture->text(), QStringLiteral("/srv/Old/"));
    EXPECT_TRUE(picture->isReadOnly());
    // The skin in use shows at once; the list is filled when it drops down.
    EXPECT_EQ(skin_->count(), 1);
    // The name appears without its .smf ending, and even though the skin folder holds no such file
    // yet.
    EXPECT_EQ(skin_->currentText(), QStringLiteral("xpsteel"));
}

TEST_F(MiscDlgTest, SkinListAndChange) {
    MakeDialog();
    // No skin file: the list stays empty and nothing changes.
    DropSkinList();
    // The drop removes even the entry shown at opening, so the count goes from 1 to 0.
    EXPECT_EQ(skin_->count(), 0);
    EXPECT_EQ(state_.skinFile, "xpsteel.smf");

    WriteSkin(dir_.File("skin/xpsteel.smf"), "#e0e8f0");
    WriteSkin(dir_.File("skin/Olive.smf"), "#e8ecd8");
    std::ofstream(dir_.File("skin/readme.txt")) << "not a skin";
    DropSkinList();
    // Olive comes first although it was written second, and the text file is left out. The current
    // entry follows the state, here index 1, not the top of the list.
    EXPECT_EQ(SkinEntries(), (QStringList{QStringLiteral("Olive"), QStringLiteral("xpsteel")}));
    EXPECT_EQ(skin_->currentText(), QStringLiteral("xpsteel"));
    DropSkinList();  // emptied and filled again, not doubled
    EXPECT_EQ(skin_->count(), 2);

    // Choosing another skin loads it at once and keeps it after 关闭.
    skin_->setCurrentIndex(0);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test has to
    // emit it itself.
    Q_EMIT skin_->activated(0);
    EXPECT_EQ(CSkin::Instance().CurrentSkinFileName(), QStringLiteral("Olive.smf"));
    EXPECT_EQ(state_.skinFile, "Olive.smf");
    EXPECT_EQ(IniFile(state_.configPath).Get("Settings", "Skin"), "Olive.smf");
    Control<QPushButton>(CMiscDlg::IdClose)->click();
    EXPECT_EQ(dlg_->result(), QDialog::Rejected);
    EXPECT_EQ(state_.skinFile, "Olive.smf");
    EXPECT_EQ(CSkin::Instance().CurrentSkinFileName(), QStringLiteral("Olive.smf"));
}

TEST_F(MiscDlgTest, CurrentSkinGoneMakesTheFirstListedCurrent) {
    WriteSkin(dir_.File("skin/silver.smf"), "#eeeeee");
    WriteSkin(dir_.File("skin/blue.smf"), "#ddeeff");
    // No file has this name. The sorted list is blue, silver, so the fallback is index 0 and the
    // state becomes blue.smf.
    state_.skinFile = "gone.smf";
    MakeDialog();
    DropSkinList();
    EXPECT_EQ(skin_->currentText(), QStringLiteral("blue"));
    EXPECT_EQ(state_.skinFile, "blue.smf");
    // Only the state: the file is written when a skin is chosen.
    EXPECT_EQ(IniFile(state_.configPath).Get("Settings", "Skin"), "xpsteel.smf");
}

TEST_F(MiscDlgTest, SoundAndPictureChoosers) {
    MakeDialog();
    auto* sound = Control<QLineEdit>(CMiscDlg::IdSoundPath);
    auto* picture = Control<QLineEdit>(CMiscDlg::IdPicturePath);

    // One queued path answers one chooser. The second click below finds the queue empty, which
    // counts as cancelling.
    MessageService::QueuePath(QStringLiteral("/home/Ann/Sounds/叮.wav"));
    Control<QPushButton>(CMiscDlg::IdChooseSound)->click();
    ASSERT_FALSE(MessageService::Shown().empty());
    EXPECT_EQ(MessageService::Shown().back().kind, ShownMessage::OpenFile);
    // The chooser is given the path that was in the field before the choice.
    EXPECT_EQ(MessageService::Shown().back().text, QStringLiteral("/snd/alarm.wav"));
    EXPECT_EQ(sound->text(), QStringLiteral("/home/Ann/Sounds/叮.wav"));
    Control<QPushButton>(CMiscDlg::IdChooseSound)->click();  // cancelled
    EXPECT_EQ(sound->text(), QStringLiteral("/home/Ann/Sounds/叮.wav"));

    MessageService::QueuePath(QStringLiteral("/srv/Pictures"));
    Control<QPushButton>(CMiscDlg::IdChoosePicturePath)->click();
    EXPECT_EQ(MessageService::Shown().back().kind, ShownMessage::Folder);
    // The dialog adds the closing slash to the chosen folder; cancelling afterwards neither clears
    // the path nor adds another slash.
    EXPECT_EQ(picture->text(), QStringLiteral("/srv/Pictures/"));
    Control<QPushButton>(CMiscDlg::IdChoosePicturePath)->click();  // cancelled
    EXPECT_EQ(picture->text(), QStringLiteral("/srv/Pictures/"));
}

TEST_F(MiscDlgTest, SaveWritesTablesAndSetupIniAndStaysOpen) {
    MakeDialog();
    // Needed for the isVisible check after saving, as a dialog that was never shown is not
    // visible.
    dlg_->show();
    Control<QComboBox>(CMiscDlg::IdQuantityDecimals)->setCurrentIndex(0);
    Control<QComboBox>(CMiscDlg::IdPriceDecimals)->setCurrentIndex(5);
    Control<QCheckBox>(CMiscDlg::IdBatchNumbers)->setChecked(true);
    Control<QCheckBox>(CMiscDlg::IdNegativeStock)->setChecked(false);
    Control<QCheckBox>(CMiscDlg::IdAlarmAtStartup)->setChecked(false);
    Control<QLineEdit>(CMiscDlg::IdSoundPath)->clear();
    MessageService::QueuePath(QStringLiteral("/media/Shop/Fotos"));
    Control<QPushButton>(CMiscDlg::IdChoosePicturePath)->click();
    // Drops the record of the folder chooser, so the count of 1 below covers just what saving
    // shows.
    MessageService::ClearShown();

    Control<QPushButton>(CMiscDlg::IdSave)->click();
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown().back().kind, ShownMessage::Information);
    EXPECT_EQ(MessageService::Shown().back().text, QStringLiteral("保存成功！"));
    EXPECT_TRUE(dlg_->isVisible());

    EXPECT_EQ(state_.quantityDecimals, 0);
    EXPECT_EQ(state_.priceDecimals, 5);
    EXPECT_TRUE(state_.batchNumbers);
    EXPECT_FALSE(state_.negativeStock);
    // Not touched in the dialog, so saving must carry the opening value through unchanged.
    EXPECT_TRUE(state_.voucherRequired);
    EXPECT_FALSE(state_.alarmAtStartup);
    EXPECT_EQ(state_.alarmSoundPath, "");
    EXPECT_EQ(state_.picturePath, "/media/Shop/Fotos/");
    EXPECT_EQ(IniFile(state_.configPath).Get("Settings", "PicPath"), "/media/Shop/Fotos/");

    // Reads the table itself, to show that the values reached the database and not just the state.
    CADORecordset rs(open_->db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM [decimal]"));
    ASSERT_EQ(rs.RowCount(), 1);
    // Starts at a value no selection can give, so a read that fills in nothing fails the check for
    // 5.
    int value = -1;
    rs.ReadField("price", value);
    EXPECT_EQ(value, 5);
    rs.ReadField("spec", value);
    EXPECT_NE(value, 0);
}

TEST_F(MiscDlgTest, SaveFailureIsShownAsWarning) {
    // The database is closed before its file is removed and rebuilt. state_.database points into
    // the old object until it is set again, which must happen before the dialog is made.
    open_.reset();
    std::filesystem::remove(path_);
    test::MakeOlderDatabase(path_, {{"decimal"}, {}});
    open_ = std::make_unique<test::OpenDatabase>(path_);
    state_.database = &open_->db;
    MakeDialog();
    Control<QPushButton>(CMiscDlg::IdSave)->click();
    // Exactly one message: the warning takes the place of the success message and does not come in
    // addition to it.
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown().back().kind, ShownMessage::Warning);
    EXPECT_EQ(MessageService::Shown().back().text,
              QStringLiteral("小数点位数无法打开！保存失败！"));
    EXPECT_EQ(state_.quantityDecimals, 3);
}

// Screenshots of the three dialogs with the shipped default skin, for a person to look at.
TEST_F(MiscDlgTest, Screenshots) {
    const QByteArray bin = qgetenv("KESTREL_BINARY_DIR");
    const QByteArray src = qgetenv("KESTREL_SOURCE_DIR");
    // Both variables must be set, otherwise the test is skipped rather than failed.
    if (bin.isEmpty() || src.isEmpty())
        GTEST_SKIP() << "not run by CTest";
    const QString shipped = QString::fromUtf8(src) + QStringLiteral("/res/skin");
    // Replaces the temporary folder from SetUp with the skins in the source tree. The skin is
    // loaded and applied to dialogs before the dialog is built.
    CSkin::Instance().SetSearchFolders({shipped});
    CSkin::Instance().Init(qApp);
    ASSERT_TRUE(CSkin::Instance().LoadSkinFile(shipped + QStringLiteral("/xpsteel.smf")));
    CSkin::Instance().SkinDialogs(QStringLiteral("Dialog"));
    MakeDialog();
    DropSkinList();
    EXPECT_TRUE(test::SaveScreenshot(dlg_.get(), QStringLiteral("misc_dialog")));
    test::ExpectNoCutTexts(dlg_.get());
}

}  // namespace
}  // namespace kestrel
