// The skin layer: choosing the start-up skin, loading the shipped skins, skinning dialogs and the
// main window, and drawing the navigation bar's named images.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QWidget>

#include "fixtures/TempDir.h"
#include "gui/app/CSkin.h"
#include "gui/app/DataFolders.h"

using kestrel::CSkin;
using kestrel::SkinFile;

namespace {

// Loads skin files into the single CSkin instance and checks the result: the file chosen at
// start-up, the style sheets, palette and style of the application, and the pixels that named
// images paint. Most skins are small files written into a temporary folder; the shipped ones are
// found through the environment variable KESTREL_SOURCE_DIR. The usual order is Init,
// LoadSkinFile, then SkinDialogs and SkinWindow, with Exit undoing them. Image sets are opened
// under a number, drawn by name and closed. All tests share the instance, so the fixture resets it
// after each one.
QString SourceDir() {
    return QString::fromLocal8Bit(qgetenv("KESTREL_SOURCE_DIR"));
}

// With the variable unset this becomes /res/skin, and the test of the shipped skins stops because
// it does not find xpsteel.smf.
QString ShippedSkinFolder() {
    return SourceDir() + QStringLiteral("/res/skin");
}

// Creates missing parent folders, so a test can name a path such as cwd/skin/zeta.smf straight
// away, and replaces an existing file. The file is closed on return, so its content is on disk
// before a skin is loaded from it.
void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Every test leaves the skin layer as a fresh program finds it.
class SkinTest : public ::testing::Test {
protected:
    // Runs even when a test stopped at an ASSERT. It may follow an Exit the test made itself, so
    // Exit has to allow a second call. An empty folder list brings back the default search
    // folders.
    void TearDown() override {
        CSkin::Instance().Exit();
        CSkin::Instance().SetSearchFolders({});
    }
};

// ---- Choosing the start-up skin ----

struct ChoiceCase {
    // Printed when a case fails, since the generated test names carry only an index.
    const char* label;
    std::vector<std::string> files;  // skin files in the one search folder
    const char* setting;             // value of the setting Skin
    const char* expected;            // chosen file name, "" = no skin at all
};

class SkinChoiceTest : public SkinTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(SkinChoiceTest, ChoosesAsStartUpDoes) {
    const ChoiceCase& c = GetParam();
    kestrel::test::TempDir dir;
    const QString folder = Q(dir.File("skin"));
    QDir().mkpath(folder);
    for (const auto& f : c.files) WriteFile(folder + "/" + Q(f), "[Dialog]\n");
    // Has no skin extension and so must never be chosen; in the cases without skins it is the only
    // file in the folder.
    WriteFile(folder + "/readme.txt", "not a skin");
    CSkin::Instance().SetSearchFolders({folder});

    const auto chosen = CSkin::Instance().ChooseStartupSkin(QString::fromUtf8(c.setting));
    EXPECT_EQ(chosen.fileName.toStdString(), c.expected) << c.label;
    if (*c.expected) {
        // The path carries the name as spelt on disk, so a setting of xpsteel.smf leads to
        // XPSteel.smf.
        EXPECT_EQ(chosen.path, folder + "/" + QString::fromUtf8(c.expected));
    } else {
        EXPECT_TRUE(chosen.path.isEmpty());
    }
}

// The fallback order is the named file, then xpsteel.smf when the setting is empty, then the first
// file by name. Two cases list silver before olive and expect olive, which shows that the order of
// creation does not count.
INSTANTIATE_TEST_SUITE_P(
    Rules, SkinChoiceTest,
    ::testing::Values(
        ChoiceCase{"named skin present", {"olive.smf", "xpsteel.smf"}, "olive.smf", "olive.smf"},
        ChoiceCase{
            "setting absent: default", {"olive.smf", "xpsteel.smf"}, "xpsteel.smf", "xpsteel.smf"},
        ChoiceCase{"empty setting: xpsteel", {"a.smf", "xpsteel.smf"}, "", "xpsteel.smf"},
        ChoiceCase{
            "empty setting, no xpsteel: first", {"silver.smf", "olive.smf"}, "", "olive.smf"},
        ChoiceCase{
            "named file missing: first", {"silver.smf", "olive.smf"}, "gone.smf", "olive.smf"},
        ChoiceCase{"other case of the name", {"XPSteel.smf"}, "xpsteel.smf", "XPSteel.smf"},
        ChoiceCase{"extension in capitals counts", {"Old.SMF"}, "", "Old.SMF"},
        ChoiceCase{
            "a folder part is never looked up", {"olive.smf"}, "../skin/olive.smf", "olive.smf"},
        ChoiceCase{"no skin at all", {}, "xpsteel.smf", ""},
        ChoiceCase{"no skin at all, empty setting", {}, "", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SkinTest, EarlierFolderWinsAndHidesTheSameName) {
    kestrel::test::TempDir dir;
    const QString own = Q(dir.File("cwd/skin")), data = Q(dir.File("data/skin"));
    WriteFile(own + "/zeta.smf", "[Dialog]\n");
    WriteFile(data + "/alpha.smf", "[Dialog]\n");
    WriteFile(data + "/zeta.smf", "[Dialog]\n");
    WriteFile(data + "/xpsteel.smf", "[Dialog]\n");
    auto& skin = CSkin::Instance();
    skin.SetSearchFolders({own, data});

    const auto all = skin.ListSkinFiles();
    // Four files were written but three are listed: the second zeta.smf is hidden by the one in
    // the earlier folder. Names are sorted within a folder, not across folders, so zeta comes
    // before alpha.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].path, own + "/zeta.smf");
    EXPECT_EQ(all[1].fileName, "alpha.smf");
    EXPECT_EQ(all[2].fileName, "xpsteel.smf");
    EXPECT_EQ(skin.FindSkinFile("zeta.smf").path, own + "/zeta.smf");
    // The first file found is the current folder's, even though another name sorts first.
    EXPECT_EQ(skin.ChooseStartupSkin("gone.smf").path, own + "/zeta.smf");
    // With an empty setting xpsteel.smf is looked for in all the folders before the first file is
    // considered, so here the later folder supplies the skin.
    EXPECT_EQ(skin.ChooseStartupSkin("").path, data + "/xpsteel.smf");
}

TEST_F(SkinTest, CurrentFolderSkinsComeFirstByDefault) {
    kestrel::test::TempDir dir;
    WriteFile(Q(dir.File("skin/mine.smf")), "[Dialog]\n");
    // The current folder belongs to the whole process. The lookups are therefore stored in locals
    // and the old folder is restored before any later ASSERT can leave the test, and before the
    // temporary folder is removed.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Q(dir.Path().string())));
    const QStringList folders = CSkin::Instance().SearchFolders();
    const auto all = CSkin::Instance().ListSkinFiles();
    const QString found = kestrel::FindDataFile("skin/mine.smf");
    QDir::setCurrent(before);

    ASSERT_FALSE(folders.isEmpty());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(folders.first(), QFileInfo(Q(dir.File("skin"))).canonicalFilePath());
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first().fileName, "mine.smf");
    EXPECT_EQ(QFileInfo(found).canonicalFilePath(),
              QFileInfo(Q(dir.File("skin/mine.smf"))).canonicalFilePath());
    // From the build tree the shipped skins are found as well, after the current folder's.
    bool shipped = false;
    for (const auto& e : all) shipped = shipped || e.fileName == "xpsteel.smf";
    EXPECT_TRUE(shipped);
}

// ---- The shipped skins ----

const char* const kOutlookImages[] = {
    "BackImg",         "NormalFolder",          "SelectedFolder", "HoverFolder",
    "HighlightItem",   "PressedItem",           "UpArrowButton",  "PressedUpArrowButton",
    "DownArrowButton", "PressedDownArrowButton"};

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList g_warnings;
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(text);
}

TEST_F(SkinTest, ShippedSkinsAreCompleteAndSound) {
    const QStringList names =
        QDir(ShippedSkinFolder()).entryList({"*.smf"}, QDir::Files, QDir::Name);
    ASSERT_TRUE(names.contains("xpsteel.smf"));
    // Keeps the loop below from passing on an empty or nearly empty folder.
    ASSERT_GE(names.size(), 2);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        SkinFile file;
        QString error;
        ASSERT_TRUE(file.Load(ShippedSkinFolder() + "/" + name, &error)) << error.toStdString();
        EXPECT_TRUE(file.HasSection("Dialog"));
        EXPECT_TRUE(file.HasSection("MainFrame"));
        EXPECT_FALSE(file.DisplayName().isEmpty());
        EXPECT_TRUE(QFileInfo(file.ImagesFolder()).isDir());
        // Both lists are joined so that a failure prints the faults of images and icons together.
        const QStringList problems =
            kestrel::CheckImageSet(file, "SkinOutlookBar") + kestrel::CheckIcons(file);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
        EXPECT_EQ(file.Keys("Icons").size(), 4);
        const auto keys = file.Keys("SkinOutlookBar");
        for (const char* image : kOutlookImages) {
            // Section keys come back in lower case, so the image names are lowered before the
            // comparison.
            EXPECT_TRUE(keys.contains(QString::fromLatin1(image).toLower())) << image;
        }
        // Every picture a style sheet names is there.
        for (const QString& section : {QStringLiteral("Dialog"), QStringLiteral("MainFrame")}) {
            const QString sheet = file.StyleSheet(section);
            // StyleSheet() has to replace this placeholder with the skin's image folder; one left
            // over would make the picture paths below useless.
            EXPECT_FALSE(sheet.contains("%IMAGES%"));
            qsizetype at = 0;
            while ((at = sheet.indexOf("url(\"", at)) >= 0) {
                // Steps over the five characters of url(" to the path itself. If the match is at
                // 10 and the path is a.png, the path starts at 15, its closing quote is at 20, and
                // mid() takes 5 characters. The next search starts from there, so the loop moves
                // forward.
                at += 5;
                const QString picture = sheet.mid(at, sheet.indexOf('"', at) - at);
                EXPECT_TRUE(QFileInfo::exists(picture)) << picture.toStdString();
            }
        }
        // The palette reads: every colour given is a valid one.
        const QPalette palette = file.Palette(QPalette());
        // Starting from the default palette, a different highlight colour shows that the skin's
        // own entries were read.
        EXPECT_NE(palette.color(QPalette::Highlight), QPalette().color(QPalette::Highlight));
        EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text),
                  palette.color(QPalette::Active, QPalette::Text));

        // Qt parses both style sheets without a complaint.
        auto& skin = CSkin::Instance();
        // Emptied for each skin, so a complaint is reported under the skin that caused it.
        g_warnings.clear();
        const auto previous = qInstallMessageHandler(CollectWarnings);
        ASSERT_TRUE(skin.LoadSkinFile(file.Path()));
        skin.SkinDialogs("Dialog");
        QWidget window;
        skin.SkinWindow(&window, "MainFrame");
        // Applies the style sheet to a window that is never shown; otherwise its parse warnings
        // might come only after the handler has been taken out.
        window.ensurePolished();
        qInstallMessageHandler(previous);
        for (const QString& w : g_warnings) {
            // Only complaints about parsing count; other warnings collected meanwhile are ignored.
            EXPECT_FALSE(w.contains("parse", Qt::CaseInsensitive)) << w.toStdString();
        }
        skin.Exit();
    }
}

// ---- Skinning and its end ----

TEST_F(SkinTest, SkinsDialogsAndWindowsAndEndsCleanly) {
    auto& skin = CSkin::Instance();
    // Taken before Init and any skin, as the state that Exit must bring back at the end.
    const QPalette plainPalette = QApplication::palette();
    const QString plainStyle = QApplication::style()->name();
    skin.Init(qApp);

    kestrel::test::TempDir dir;
    // The two skins use different colours and different widget types, so a piece of text in a
    // style sheet tells which skin is active.
    WriteFile(Q(dir.File("one.smf")),
              "[Palette]\nHighlight = #123456\n[Dialog]\nQPushButton { color: #010203; }\n"
              "[MainFrame]\nQToolBar { background: #040506; }\n");
    WriteFile(Q(dir.File("two.smf")),
              "[Skin]\nStyle = Windows\n[Palette]\nHighlight = #654321\n"
              "[Dialog]\nQLabel { color: #0a0b0c; }\n[MainFrame]\nQMenuBar { color: red; }\n");
    ASSERT_FALSE(skin.LoadSkinFile(Q(dir.File("missing.smf"))));
    EXPECT_FALSE(skin.IsLoaded());

    ASSERT_TRUE(skin.LoadSkinFile(Q(dir.File("one.smf"))));
    EXPECT_EQ(skin.CurrentSkinFileName(), "one.smf");
    // Loading alone changes nothing on screen until the dialogs are skinned.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    skin.SkinDialogs("Dialog");
    EXPECT_TRUE(qApp->styleSheet().contains("#010203"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor("#123456"));

    // On the heap so that it can be destroyed later in the test while the skin layer still knows
    // it.
    auto window = std::make_unique<QWidget>();
    skin.SkinWindow(window.get(), "MainFrame");
    EXPECT_TRUE(window->styleSheet().contains("#040506"));

    // A failed load keeps the current skin.
    EXPECT_FALSE(skin.LoadSkinFile(Q(dir.File("gone.smf"))));
    EXPECT_EQ(skin.CurrentSkinFileName(), "one.smf");

    // Another skin takes effect at once on the dialogs and on the skinned window.
    int changes = 0;
    auto connection = QObject::connect(&skin, &CSkin::skinChanged, [&changes] { ++changes; });
    // Neither SkinDialogs nor SkinWindow is called again: loading alone has to renew what was
    // skinned before.
    ASSERT_TRUE(skin.LoadSkinFile(Q(dir.File("two.smf"))));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(qApp->styleSheet().contains("#0a0b0c"));
    EXPECT_TRUE(window->styleSheet().contains("QMenuBar"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor("#654321"));
    {
        // The style's own name shows without the style sheet.
        qApp->setStyleSheet(QString());
        // While an application style sheet is set, style() returns Qt's style sheet wrapper. With
        // the sheet emptied it returns the skin's proxy, whose base must be the Windows style
        // named in two.smf.
        const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->baseStyle()->name().toLower(), "windows");
        // Puts the sheet back, so the remaining steps run on a fully skinned application.
        qApp->setStyleSheet(skin.Current()->StyleSheet("Dialog"));
    }

    // A window destroyed while skinned is forgotten safely.
    window.reset();
    // A load renews the skinned windows, so a pointer kept to the destroyed one would be used
    // here.
    ASSERT_TRUE(skin.LoadSkinFile(Q(dir.File("one.smf"))));

    auto other = std::make_unique<QWidget>();
    skin.SkinWindow(other.get(), "MainFrame");
    skin.AttachWindow(other.get(), 0);
    EXPECT_TRUE(skin.IsAttached(other.get()));
    // The window is still alive at this point, so Exit has to take back its style sheet and its
    // attachment as well.
    skin.Exit();
    // The slot refers to the local counter. TearDown calls Exit after that counter is gone, so the
    // connection must not outlive the test body.
    QObject::disconnect(connection);
    EXPECT_FALSE(skin.IsLoaded());
    EXPECT_FALSE(skin.IsAttached(other.get()));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_TRUE(other->styleSheet().isEmpty());
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
              plainPalette.color(QPalette::Highlight));
    EXPECT_EQ(QApplication::style()->name(), plainStyle);
}

// ---- Named images ----

QImage Canvas() {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

TEST_F(SkinTest, DrawsNamedImagesStretchedIntoTheirRectangle) {
    kestrel::test::TempDir dir;
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(QColor("#00ff00"));
    // The skin file names pic.png without a folder: for bar.smf the pictures are looked up in the
    // folder bar beside it.
    ASSERT_TRUE(QDir().mkpath(Q(dir.File("bar"))));
    ASSERT_TRUE(picture.save(Q(dir.File("bar/pic.png"))));
    WriteFile(Q(dir.File("bar.smf")),
              "[Dialog]\n[SkinOutlookBar]\n"
              "; a comment line\n"
              "BackImg = fill: #ff0000\n"
              "Picture = image: pic.png\n"
              "Framed = inset: 5; fill: #0000ff; border: #000000\n"
              "Faded = gradient: vertical #000000 #ffffff\n"
              "Arrow = glyph: down #000000\n");
    auto& skin = CSkin::Instance();
    // 0 means that no set was opened; real sets have numbers above 0.
    EXPECT_EQ(skin.OpenImageSet(nullptr, "SkinOutlookBar"), 0);  // no skin yet
    ASSERT_TRUE(skin.LoadSkinFile(Q(dir.File("bar.smf"))));
    EXPECT_EQ(skin.OpenImageSet(nullptr, "NoSuchSet"), 0);
    const int set = skin.OpenImageSet(nullptr, "SkinOutlookBar");
    ASSERT_GT(set, 0);
    EXPECT_TRUE(kestrel::CheckImageSet(*skin.Current(), "SkinOutlookBar").isEmpty());

    QImage image = Canvas();
    {
        // The painter lives in its own block so that it has finished before the pixels are read or
        // the image is replaced.
        QPainter p(&image);
        EXPECT_TRUE(skin.DrawImage(set, "BackImg", p, QRect(10, 5, 20, 10)));
        // The 4 by 4 picture must fill the whole 40 by 10 rectangle, which the two opposite
        // corners checked below confirm.
        EXPECT_TRUE(skin.DrawImage(set, "picture", p, QRect(0, 20, 40, 10)));  // any case
    }
    // The rectangle starts at 10, 5 and is 20 by 10, so it covers x 10 to 29 and y 5 to 14. The
    // first and last pixels inside are red and their neighbours outside stay white.
    EXPECT_EQ(image.pixelColor(10, 5), QColor("#ff0000"));
    EXPECT_EQ(image.pixelColor(29, 14), QColor("#ff0000"));
    EXPECT_EQ(image.pixelColor(9, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(30, 14), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, 15), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 20), QColor("#00ff00"));
    EXPECT_EQ(image.pixelColor(39, 29), QColor("#00ff00"));

    image = Canvas();
    {
        QPainter p(&image);
        EXPECT_TRUE(skin.DrawImage(set, "Framed", p, QRect(0, 0, 40, 30)));
    }
    // An inset of 5 shrinks the 40 by 30 area to x 5 to 34 and y 5 to 24, so the border's opposite
    // corners are at 5, 5 and 34, 24.
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::white));  // inset
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));  // border
    EXPECT_EQ(image.pixelColor(34, 24), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 15), QColor("#0000ff"));  // fill

    image = Canvas();
    {
        QPainter p(&image);
        EXPECT_TRUE(skin.DrawImage(set, "Faded", p, QRect(0, 0, 40, 30)));
        EXPECT_TRUE(skin.DrawImage(set, "Arrow", p, QRect(0, 0, 40, 30)));
    }
    // The gradient runs from black at the top to white at the bottom, so row 1 of 30 has a
    // lightness of about 13 and row 28 about 242. Column 38 is near the edge, clear of the arrow.
    EXPECT_LT(image.pixelColor(38, 1).lightness(), 40);
    EXPECT_GT(image.pixelColor(38, 28).lightness(), 215);
    // The gradient alone would give a mid grey here, about 132, so black can only come from the
    // arrow.
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::black));  // the arrow's middle

    // Unknown names and handles draw nothing.
    image = Canvas();
    {
        QPainter p(&image);
        EXPECT_FALSE(skin.DrawImage(set, "NoSuchImage", p, QRect(0, 0, 40, 30)));
        // A number that was never handed out must be refused just like an unknown image name.
        EXPECT_FALSE(skin.DrawImage(set + 100, "BackImg", p, QRect(0, 0, 40, 30)));
    }
    EXPECT_EQ(image, Canvas());

    // An open set keeps its images across a skin change until it is reopened.
    WriteFile(Q(dir.File("plain.smf")), "[Dialog]\n");
    ASSERT_TRUE(skin.LoadSkinFile(Q(dir.File("plain.smf"))));
    // The new skin has no such section, so the images found here can only be those the open set
    // kept; opening the section again gives 0.
    EXPECT_TRUE(skin.HasImage(set, "BackImg"));
    EXPECT_EQ(skin.OpenImageSet(nullptr, "SkinOutlookBar"), 0);
    skin.CloseImageSet(set);
    EXPECT_FALSE(skin.HasImage(set, "BackImg"));
    QPainter p(&image);
    EXPECT_FALSE(skin.DrawImage(set, "BackImg", p, QRect(0, 0, 40, 30)));
}

TEST_F(SkinTest, ReportsFaultyImageDescriptions) {
    kestrel::test::TempDir dir;
    WriteFile(Q(dir.File("bad.smf")),
              "[SkinOutlookBar]\n"
              "A = fill: notacolour\n"
              "B = sparkle: 3\n"
              "C = image: missing.png\n"
              "D = gradient: diagonal #fff #000\n"
              "E = fill: #ffffff; border: #000000 2\n");
    SkinFile file;
    ASSERT_TRUE(file.Load(Q(dir.File("bad.smf"))));
    const QStringList problems = kestrel::CheckImageSet(file, "SkinOutlookBar");
    // A to D have one fault each: a bad colour, an unknown instruction, a missing picture and an
    // unknown direction. E is valid, its border carrying an extra number, and must add nothing.
    EXPECT_EQ(problems.size(), 4) << problems.join("\n").toStdString();
    for (const char* name : {"a:", "b:", "c:", "d:"}) {
        EXPECT_TRUE(problems.filter(QString::fromLatin1(name)).size() == 1) << name;
    }
    // Asking for a section the file does not have counts as a problem too, so an absent image set
    // cannot pass as a faultless one.
    EXPECT_FALSE(kestrel::CheckImageSet(file, "Other").isEmpty());

    SkinFile empty;
    WriteFile(Q(dir.File("empty.smf")), "no sections here\n");
    EXPECT_FALSE(empty.Load(Q(dir.File("empty.smf"))));
}

TEST_F(SkinTest, StandardIconsComeFromTheSkin) {
    kestrel::test::TempDir dir;
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(QColor("#ff0000"));
    ASSERT_TRUE(QDir().mkpath(Q(dir.File("icons"))));
    ASSERT_TRUE(red.save(Q(dir.File("icons/warn.png"))));
    // One good entry and two faulty ones: NoSuchIcon is an unknown icon name with an existing
    // picture, and MessageBoxCritical is a known name whose picture is missing. These make the two
    // problems expected from CheckIcons.
    WriteFile(Q(dir.File("icons.smf")),
              "[Icons]\nMessageBoxWarning = warn.png\nNoSuchIcon = warn.png\n"
              "MessageBoxCritical = missing.png\n[Dialog]\n");
    auto& skin = CSkin::Instance();
    skin.Init(qApp);
    ASSERT_TRUE(skin.LoadSkinFile(Q(dir.File("icons.smf"))));
    EXPECT_EQ(kestrel::CheckIcons(*skin.Current()).size(), 2);
    // Taken after the load but before SkinDialogs, so this is still the style's own icon to
    // compare with afterwards.
    const QImage plainCritical =
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32).toImage();
    skin.SkinDialogs("Dialog");
    const QImage warning =
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage();
    ASSERT_FALSE(warning.isNull());
    // The skin's picture is plain red, so its middle pixel is enough to recognise it.
    EXPECT_EQ(warning.pixelColor(16, 16), QColor("#ff0000"));
    // Icons the skin does not give (or cannot read) stay the style's own.
    EXPECT_EQ(
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32).toImage(),
        plainCritical);
}

}  // namespace
