#pragma once
// Every message box, Yes/No question and file or folder chooser of the program goes through
// this service. By default it shows the Qt dialogs; tests install a scripted answerer that
// records what was shown and gives the next answer without blocking.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QMessageBox;
class QWidget;

namespace kestrel::ui {

struct ShownMessage {
    enum Kind { Information, Warning, Question, OpenFile, SaveFile, Folder, Choice } kind;
    QString text;
    QString caption;
};

// Room the window buttons and margins of a title bar take beside the caption, in pixels.
inline constexpr int kCaptionButtonRoom = 150;
// Makes a message box at least as wide as its caption and the title bar's buttons need.
void FitCaption(QMessageBox& box);

class MessageService {
public:
    // Message box with an OK button.
    static void Inform(QWidget* parent, const QString& text, const QString& caption = {});
    static void Warn(QWidget* parent, const QString& text, const QString& caption = {});
    // Yes/No question; the program's questions use the caption "警告".
    static bool AskYesNo(QWidget* parent, const QString& text,
                         const QString& caption = QStringLiteral("警告"));
    // File and folder choosers; an empty result means cancelled. filter in Qt form
    // ("数据库文件 (*.mdb)").
    static QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter);
    static QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter);
    static QString ChooseFolder(QWidget* parent, const QString& caption, const QString& dir);
    // A list to choose one entry from (Enter or a double click takes it); the position of the
    // entry taken, or -1 when cancelled. Recorded with the text, then the entries, one a line.
    static int ChooseItem(QWidget* parent, const QString& caption, const QString& text,
                          const QStringList& items);

    // Test seam. While scripted, nothing is shown: every call is recorded, questions take the
    // next queued answer (default No) and choosers the next queued path (default empty).
    static void BeginScript();
    static void EndScript();
    static bool IsScripted();
    static void QueueAnswer(bool yes);
    static void QueuePath(const QString& path);
    // The next ChooseItem answer (default -1, cancelled).
    static void QueueChoice(int index);
    static const std::deque<ShownMessage>& Shown();
    static void ClearShown();
    // The last text shown, or empty.
    static QString LastText();
};

}  // namespace kestrel::ui
