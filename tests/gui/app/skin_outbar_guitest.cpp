// The navigation bar on the skin layer: it attaches its window, opens the skin's image set,
// reopens it after every skin change (message 0x401, posted by the adapter), and falls back to
// palette colours without a set. Screenshots of the bar under each shipped skin are saved under
// the build folder (screenshots/skin_outbar_*.png).
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>

#include "fixtures/TempDir.h"
#include "gui/app/CSkin.h"
#include "gui/app/CSkinOutBar.h"
#include "gui/app/NavigationItems.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/ui/CGfxOutBarCtrl.h"

using kestrel::CSkin;
using kestrel::CSkinOutBar;
using kestrel::ui::CGfxOutBarCtrl;

namespace {

QString SourceDir() {
    return QString::fromLocal8Bit(qgetenv("KESTREL_SOURCE_DIR"));
}

class SkinOutBarTest : public ::testing::Test {
protected:
    void SetUp() override { CSkin::Instance().Init(qApp); }
    void TearDown() override {
        CSkin::Instance().Exit();
        CGfxOutBarCtrl::SetDefaultSkin(nullptr);
    }
};

TEST_F(SkinOutBarTest, ReopensItsImagesAfterEverySkinChange) {
    auto& skin = CSkin::Instance();
    ASSERT_TRUE(skin.LoadSkinFile(SourceDir() + "/res/skin/xpsteel.smf"));
    auto adapter = std::make_shared<CSkinOutBar>();
    auto bar = std::make_unique<CGfxOutBarCtrl>();
    bar->SetSkin(adapter);
    EXPECT_TRUE(skin.IsAttached(bar.get()));
    EXPECT_TRUE(bar->HasSkinImages());

    // A skin without the image set: after the posted reload the bar draws in palette colours.
    kestrel::test::TempDir dir;
    const QString plain = QString::fromStdString(dir.File("plain.smf"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Dialog]\n");
    }
    ASSERT_TRUE(skin.LoadSkinFile(plain));
    EXPECT_TRUE(bar->HasSkinImages());  // posted, not yet delivered
    QApplication::processEvents();
    EXPECT_FALSE(bar->HasSkinImages());

    ASSERT_TRUE(skin.LoadSkinFile(SourceDir() + "/res/skin/olive.smf"));
    QApplication::processEvents();
    EXPECT_TRUE(bar->HasSkinImages());

    // The end of all skinning closes the set as well.
    skin.Exit();
    QApplication::processEvents();
    EXPECT_FALSE(bar->HasSkinImages());

    // A destroyed bar is detached and no longer reached.
    skin.Init(qApp);
    ASSERT_TRUE(skin.LoadSkinFile(SourceDir() + "/res/skin/xpsteel.smf"));
    QWidget* gone = bar.get();
    bar.reset();
    EXPECT_FALSE(skin.IsAttached(gone));
    ASSERT_TRUE(skin.LoadSkinFile(SourceDir() + "/res/skin/silver.smf"));
    QApplication::processEvents();
}

TEST_F(SkinOutBarTest, ScreenshotsUnderEveryShippedSkin) {
    auto& skin = CSkin::Instance();
    CSkinOutBar::InstallAsDefault();
    const QStringList names =
        QDir(SourceDir() + "/res/skin").entryList({"*.smf"}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 2);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(skin.LoadSkinFile(SourceDir() + "/res/skin/" + name));
        skin.SkinDialogs("Dialog");
        CGfxOutBarCtrl bar(nullptr, CGfxOutBarCtrl::kMainWindowFlags);
        kestrel::ui::SetUpNavigationBar(bar);
        bar.resize(140, 460);
        bar.show();
        QApplication::processEvents();
        EXPECT_TRUE(bar.HasSkinImages());
        const QImage shot = bar.grab().toImage();
        EXPECT_TRUE(shot.save(kestrel::test::ScreenshotFolder() + "/skin_outbar_" +
                              QFileInfo(name).completeBaseName() + ".png"));
        // The items area is drawn with the skin's background, not the palette's.
        const QPoint inside = bar.ItemsArea().center() + QPoint(bar.width() / 2 - 3, 0);
        EXPECT_NE(shot.pixelColor(inside), bar.palette().color(QPalette::Window));
    }
}

}  // namespace
