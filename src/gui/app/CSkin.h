#pragma once
// The skin layer: the look of the dialogs, of the main window and of the navigation bar.
//
// Skin files
// ----------
// A skin is a text file NAME.smf (UTF-8) in a folder "skin/": first below the current folder,
// then in the program's data folders (see gui/app/DataFolders.h). Its pictures, if any, sit in a
// folder beside it, by default named like the skin ("skin/xpsteel.smf" and "skin/xpsteel/").
//
// The file is divided into sections by header lines "[Name]" (a line holding only the bracketed
// name). Lines starting with ";" or "#" are comments in the key sections. Sections:
//
//   [Skin]            key = value lines:
//                       Name        display name (default: the file title)
//                       Style       Qt widget style to skin over, e.g. "Fusion" (default: the
//                                   platform's own style)
//                       Images      folder of the skin's pictures, relative to the .smf file
//                                   (default: the file title)
//   [Palette]         key = value lines, one per colour role of the palette: Window,
//                     WindowText, Base, AlternateBase, ToolTipBase, ToolTipText,
//                     PlaceholderText, Text, Button, ButtonText, BrightText, Light, Midlight,
//                     Mid, Dark, Shadow, Highlight, HighlightedText, Link, LinkVisited. A prefix
//                     "Disabled." or "Inactive." sets one colour group only; disabled texts
//                     not given are blended from the text and its background.
//   [Icons]           key = value lines: the name of one of the style's standard icons
//                     without its "SP_" (MessageBoxInformation, MessageBoxWarning,
//                     MessageBoxCritical, MessageBoxQuestion, ...) and a picture in the skin's
//                     picture folder drawn in its place.
//   [Dialog]          a Qt style sheet, taken verbatim up to the next section header. Applied
//                     to the whole application by SkinDialogs("Dialog"), so that every dialog
//                     and message box is drawn with it.
//   [MainFrame]       a Qt style sheet laid over [Dialog] on the main window only, by
//                     SkinWindow(window, "MainFrame").
//   [SkinOutlookBar]  an image set: key = value lines, the key an image name, the value a
//                     description of how to draw it into a rectangle (below). Any other section
//                     of key lines can serve as an image set as well.
//
// In the style sheets, "%IMAGES%" stands for the absolute path of the skin's picture folder,
// e.g. "image: url(%IMAGES%/check.svg);".
//
// An image description is a list of "property: value" items separated by ";", drawn in this
// order, all optional:
//   inset: N                  shrink the rectangle by N pixels on every side first
//   radius: N                 round the corners (fill, picture clip and border)
//   fill: COLOUR              solid fill
//   gradient: vertical|horizontal STOPS
//                             linear gradient across the rectangle; STOPS are colours spaced
//                             evenly ("#fff #ddd") or "POS COLOUR" pairs separated by commas
//                             ("0 #fff, 0.5 #eee, 1 #ccc")
//   image: FILE               a PNG or SVG picture in the skin's picture folder, stretched
//   slice: L T R B            keep the picture's edges of these widths unstretched (nine-slice)
//   light: COLOUR             a one-pixel line along the inner top and left edges
//   border: COLOUR [WIDTH]    an outline
//   border-top|border-bottom|border-left|border-right: COLOUR
//                             a one-pixel line along that edge
//   glyph: up|down COLOUR     a small arrow centred in the rectangle
// COLOUR is any Qt colour text: "#rrggbb", "#aarrggbb", or a colour name.
//
// Operations
// ----------
// One CSkin serves the whole program (Instance()). Start-up initialises it, chooses and loads a
// skin file, skins the dialogs and then the main window; the settings dialog loads another file
// and skins the dialogs again; the navigation bar attaches its window, opens the image set
// "SkinOutlookBar" and draws named images; the exit shuts it down. When no skin is loaded the
// platform's plain look stays and OpenImageSet answers 0.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class QApplication;
class QPainter;
class QRect;
class QWidget;

namespace kestrel {

class SkinImageSet;

// A parsed .smf file.
class SkinFile {
public:
    // Reads and parses path; on failure returns false and sets *error (when given).
    bool Load(const QString& path, QString* error = nullptr);

    const QString& Path() const { return path_; }
    QString FileName() const;  // "xpsteel.smf"
    QString Title() const;     // "xpsteel"
    QString DisplayName() const;
    QString StyleName() const;     // [Skin] Style, may be empty
    QString ImagesFolder() const;  // absolute path of the picture folder
    bool HasSection(const QString& section) const;
    // A style sheet section with %IMAGES% resolved; empty when the section is missing.
    QString StyleSheet(const QString& section) const;
    // The key lines of a section (empty when missing).
    QHash<QString, QString> Keys(const QString& section) const;
    // The palette of [Palette] over base.
    QPalette Palette(const QPalette& base) const;

private:
    QString path_;
    // Section name (case-insensitive lookup through lower-cased keys) -> raw text.
    QHash<QString, QString> sections_;
};

// Problems in the image descriptions of a section of the file (unknown properties, colours or
// pictures that cannot be read), one text each; empty when every description is sound.
QStringList CheckImageSet(const SkinFile& skin, const QString& setName);
// The same for the [Icons] section.
QStringList CheckIcons(const SkinFile& skin);

// A found skin file: its name ("xpsteel.smf") and absolute path.
struct SkinFileEntry {
    QString fileName;
    QString path;
    QString Title() const;  // the name without ".smf"
};

class CSkin : public QObject {
    Q_OBJECT
public:
    static CSkin& Instance();

    // ---- Looking skins up ----
    // The folders searched for skins, in order: "skin/" below the current folder, then
    // "skin/" below each program data folder. SetSearchFolders replaces the list (an empty
    // list restores the default); used by tests and by callers that know better.
    QStringList SearchFolders() const;
    void SetSearchFolders(const QStringList& folders);
    // Every *.smf file found, in search order, sorted by name within a folder; a name found in
    // an earlier folder hides the same name in later ones.
    QList<SkinFileEntry> ListSkinFiles() const;
    // The skin file of that plain file name, or an empty entry. Names with a folder part are
    // never looked up.
    SkinFileEntry FindSkinFile(const QString& fileName) const;
    // The start-up choice for the value of the setting Skin (the caller passes "xpsteel.smf"
    // when the setting is absent): the named file when it exists; for an empty value
    // "xpsteel.smf" when it exists; otherwise the first file found. An empty entry means that
    // there is no skin at all.
    SkinFileEntry ChooseStartupSkin(const QString& setting) const;
    static QString DefaultSkinFileName() { return QStringLiteral("xpsteel.smf"); }

    // ---- The skin operations ----
    // Initialise for the application (remembers its plain look so that it can be restored).
    void Init(QApplication* app);
    // Makes the file the current skin; windows skinned earlier take the new look at once and
    // skinChanged() is emitted. Returns false (and keeps the current skin) when the file cannot
    // be read.
    bool LoadSkinFile(const QString& path);
    // Every dialog (indeed every window) is drawn with that section of the current skin: its
    // style sheet and the skin's palette and style become the application's.
    void SkinDialogs(const QString& section);
    // The window is drawn with that section laid over the dialogs' look.
    void SkinWindow(QWidget* window, const QString& section);
    // While attached, the window is repainted whenever the skin changes.
    void AttachWindow(QWidget* window, int flags = 0);
    void DetachWindow(QWidget* window);
    bool IsAttached(const QWidget* window) const;
    // A handle (> 0) of the named image set of the current skin, or 0 when there is no skin
    // or the skin has no such set. The set keeps the images it was opened with until closed.
    int OpenImageSet(QWidget* window, const QString& setName);
    void CloseImageSet(int handle);
    // Draws the named image of an open set stretched into rect; false for an unknown handle or
    // image name (nothing is drawn then).
    bool DrawImage(int handle, const QString& imageName, QPainter& painter,
                   const QRect& rect) const;
    bool HasImage(int handle, const QString& imageName) const;
    // Ends all skinning: the application's plain look comes back, windows lose their skin,
    // image sets are closed and windows detached.
    void Exit();

    // ---- State ----
    bool IsLoaded() const { return current_ != nullptr; }
    QString CurrentSkinPath() const;
    QString CurrentSkinFileName() const;
    const SkinFile* Current() const { return current_.get(); }

Q_SIGNALS:
    // After LoadSkinFile has made another file current (the navigation bar reopens its image
    // set on it) and after Exit.
    void skinChanged();

private:
    CSkin() = default;
    void ApplyDialogs();
    void ApplyWindow(QWidget* window, const QString& section);

    QStringList searchFolders_;  // empty: the default list
    bool initialised_ = false;
    QPalette plainPalette_;
    QString plainStyle_;
    QString appliedStyle_;  // the style last set by the skin layer, empty: the plain one
    std::shared_ptr<const SkinFile> appliedSkin_;  // what the application is drawn with now
    QString appliedSection_;
    std::shared_ptr<const SkinFile> current_;
    QString dialogSection_;  // set by SkinDialogs; empty while dialogs are not skinned
    QList<QPair<QPointer<QWidget>, QString>> skinnedWindows_;
    QList<QPointer<QWidget>> attached_;
    std::map<int, std::shared_ptr<const SkinImageSet>> imageSets_;
    int nextHandle_ = 1;
};

}  // namespace kestrel
