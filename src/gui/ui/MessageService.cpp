/*
 * Each call first records what it was asked to show, which has an effect only while a script is
 * active, and then either answers from the script's queues or runs a modal Qt dialog. Answers,
 * paths and choices wait in separate first-in, first-out queues, and the file and folder choosers
 * share the one for paths. All state sits in a single static Script without locking. BeginScript
 * comes before the queueing calls because it empties the queues, and Shown is read before
 * EndScript, which drops the record.
 */
#include "gui/ui/MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>

#include "core/app/ProgramLog.h"

namespace kestrel::ui {

namespace {

struct Script {
    bool active = false;
    std::deque<bool> answers;
    std::deque<QString> paths;
    std::deque<int> choices;
    std::deque<ShownMessage> shown;
};

Script& TheScript() {
    static Script script;
    return script;
}

QString CaptionOr(const QString& caption) {
    return caption.isEmpty() ? QStringLiteral("Kestrel") : caption;
}

// Only a script keeps what was shown.
void Record(ShownMessage::Kind kind, const QString& text, const QString& caption) {
    if (!TheScript().active)
        return;
    TheScript().shown.push_back(ShownMessage{kind, text, caption});
}

// Takes the oldest queued path; an empty queue gives an empty string, which callers see as a
// cancelled chooser.
QString NextPath() {
    Script& s = TheScript();
    if (s.paths.empty())
        return {};
    QString path = s.paths.front();
    s.paths.pop_front();
    return path;
}

}  // namespace

void FitCaption(QMessageBox& box) {
    // The title bar holds the caption and the window buttons; a short text would make the box
    // too narrow for them.
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    // A caption 60 pixels wide asks for 60 + 150 = 210.
    const int wanted =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kCaptionButtonRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A new last row of height 0 that spans all columns widens the box without adding visible
        // space. The grid takes ownership of the spacer.
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void MessageService::Inform(QWidget* parent, const QString& text, const QString& caption) {
    Record(ShownMessage::Information, text, caption);
    if (TheScript().active)
        return;
    QMessageBox box(QMessageBox::Information, CaptionOr(caption), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    FitCaption(box);
    box.exec();
}

void MessageService::Warn(QWidget* parent, const QString& text, const QString& caption) {
    Record(ShownMessage::Warning, text, caption);
    // Every warning the user is shown is a failure of some kind: the log keeps it, on one line.
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1String(" / "));
    // Logged before the script check, so scripted warnings reach the log too. The text "a\nb" is
    // written as "a / b".
    ProgramLog() << "kestrel: shown: " << oneLine.toStdString() << "\n";
    if (TheScript().active)
        return;
    QMessageBox box(QMessageBox::Warning, CaptionOr(caption), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    FitCaption(box);
    box.exec();
}

bool MessageService::AskYesNo(QWidget* parent, const QString& text, const QString& caption) {
    Record(ShownMessage::Question, text, caption);
    Script& s = TheScript();
    if (s.active) {
        // With no answer queued the question counts as No, so a script must queue each Yes it
        // needs.
        if (s.answers.empty())
            return false;
        const bool yes = s.answers.front();
        s.answers.pop_front();
        return yes;
    }
    QMessageBox box(QMessageBox::Question, CaptionOr(caption), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // Enter pressed without thought gives No, and closing the box by other means than Yes also
    // returns false.
    box.setDefaultButton(QMessageBox::No);
    FitCaption(box);
    return box.exec() == QMessageBox::Yes;
}

QString MessageService::ChooseOpenFile(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter) {
    // The choosers record the starting folder or file as the text, so LastText gives dir here and
    // not the filter.
    Record(ShownMessage::OpenFile, dir, caption);
    if (TheScript().active)
        return NextPath();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString MessageService::ChooseSaveFile(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter) {
    Record(ShownMessage::SaveFile, dir, caption);
    if (TheScript().active)
        return NextPath();
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString MessageService::ChooseFolder(QWidget* parent, const QString& caption, const QString& dir) {
    Record(ShownMessage::Folder, dir, caption);
    if (TheScript().active)
        return NextPath();
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

int MessageService::ChooseItem(QWidget* parent, const QString& caption, const QString& text,
                               const QStringList& items) {
    // With text "Pick" and items A and B the recorded text is "Pick\nA\nB", so a test can check
    // the entries offered as well.
    Record(ShownMessage::Choice, text + QLatin1Char('\n') + items.join(QLatin1Char('\n')), caption);
    Script& s = TheScript();
    if (s.active) {
        if (s.choices.empty())
            return -1;
        const int index = s.choices.front();
        s.choices.pop_front();
        // The queued index is used up even when it is out of range: with 3 items, 2 is returned as
        // it is, while 3 becomes -1, the same as cancelled.
        return index >= 0 && index < items.size() ? index : -1;
    }
    QInputDialog dialog(parent);
    dialog.setWindowTitle(CaptionOr(caption));
    dialog.setLabelText(text);
    dialog.setComboBoxItems(items);
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // The dialog gives back a text, not a position, so of entries with equal text the first one's
    // position is returned: choosing the last of A, B, A gives 0.
    return static_cast<int>(items.indexOf(dialog.textValue()));
}

void MessageService::BeginScript() {
    Script& s = TheScript();
    // A fresh Script discards answers, paths, choices and records left from before, including
    // anything queued ahead of this call.
    s = Script{};
    s.active = true;
}

void MessageService::EndScript() {
    // Also makes the service inactive, so the next call opens a real dialog and blocks until it is
    // closed.
    TheScript() = Script{};
}

bool MessageService::IsScripted() {
    return TheScript().active;
}

void MessageService::QueueAnswer(bool yes) {
    TheScript().answers.push_back(yes);
}

void MessageService::QueueChoice(int index) {
    TheScript().choices.push_back(index);
}

void MessageService::QueuePath(const QString& path) {
    TheScript().paths.push_back(path);
}

// Refers to the live record, not a copy: later calls add to it, and ClearShown, BeginScript and
// EndScript empty it, so copy what must outlast them.
const std::deque<ShownMessage>& MessageService::Shown() {
    return TheScript().shown;
}

void MessageService::ClearShown() {
    TheScript().shown.clear();
}

QString MessageService::LastText() {
    const auto& shown = TheScript().shown;
    return shown.empty() ? QString() : shown.back().text;
}

}  // namespace kestrel::ui
