#include "gui/ui/StatusLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QSizePolicy>
#include <QStyle>
#include <QStyleOptionFrame>

#include "gui/ui/MessageService.h"

namespace kestrel::ui {

namespace {

// Said whole when it is wider than the room the line has for text.
void SayWholeWhenCut(QWidget* line, const QString& text, int room) {
    // (A line not on the screen has no width to measure yet, and nobody reads it.)
    if (text.isEmpty() || !line->isVisible() || line->fontMetrics().horizontalAdvance(text) <= room)
        return;
    QWidget* form = line->window();
    if (text.contains(QStringLiteral("失败")) || text.contains(QStringLiteral("无法")))
        MessageService::Warn(form, text);
    else
        MessageService::Inform(form, text);
}

}  // namespace

void ShowStatus(QLabel* line, const QString& text) {
    // The label keeps the width the form gave it: a long text is not to stretch the form.
    if (line->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored)
        line->setSizePolicy(QSizePolicy::Ignored, line->sizePolicy().verticalPolicy());
    line->setText(text);
    line->setToolTip(text);
    SayWholeWhenCut(line, text, line->contentsRect().width() - 2 * line->margin() - 4);
}

void ShowStatus(QLineEdit* line, const QString& text) {
    line->setText(text);
    line->setCursorPosition(0);
    line->setToolTip(text);
    QStyleOptionFrame option;
    option.initFrom(line);
    const QRect inside = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
    const QMargins margins = line->textMargins();
    SayWholeWhenCut(line, text, inside.width() - margins.left() - margins.right() - 4);
}

}  // namespace kestrel::ui
