/*
 * An event filter on the watched widgets feeds printable keys with their times to burst_, and lets
 * them reach the widget as usual. When a burst starts, the focused field's content is saved; when
 * Enter completes a code, that content is put back, the code goes to the code field if there is
 * one, and scanned is emitted. Other Enters pass through, except in the code field.
 */
#include "gui/ui/ScanKeyWatcher.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace kestrel::ui {

ScanKeyWatcher::ScanKeyWatcher(QObject* parent) : QObject(parent) {
    timer_.start();
}

qint64 ScanKeyWatcher::Now() const {
    return clock_ ? clock_() : timer_.elapsed();
}

// Covers the descendants that exist now; widgets added to the form later need another call.
void ScanKeyWatcher::WatchChildren(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
}

void ScanKeyWatcher::TakeSnapshot(QWidget* widget) {
    before_ = Snapshot{};
    before_.widget = widget;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        before_.text = edit->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        before_.index = combo->currentIndex();
        if (combo->lineEdit())
            before_.text = combo->lineEdit()->text();
    } else if (auto* date = qobject_cast<QDateEdit*>(widget)) {
        before_.date = date->date();
    }
}

void ScanKeyWatcher::RestoreSnapshot() {
    // The pointer is guarded: a field destroyed since the burst began reads as null and nothing is
    // restored.
    QWidget* widget = before_.widget;
    if (!widget)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(before_.text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->lineEdit()) {
            combo->lineEdit()->setText(before_.text);
        } else if (combo->currentIndex() != before_.index) {
            combo->setCurrentIndex(before_.index);
        }
    } else if (auto* date = qobject_cast<QDateEdit*>(widget)) {
        date->setDate(before_.date);
    }
    before_ = Snapshot{};
}

bool ScanKeyWatcher::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches the focus widget first; a combo box passes it on to its edit field, which
    // must not count it twice.
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    const qint64 now = Now();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter) {
        std::optional<std::string> code = burst_.Enter(now);
        if (code) {
            // In the code field no restore is needed, as setText below replaces whatever the scan
            // typed there.
            if (widget != codeField_)
                RestoreSnapshot();
            if (codeField_)
                codeField_->setText(QString::fromStdString(*code));
            Q_EMIT scanned(QString::fromStdString(*code));
            return true;
        }
        if (widget == codeField_) {
            Q_EMIT scanned(codeField_->text().trimmed());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    const QString text = key->text();
    const bool printable =
        !text.isEmpty() && text.at(0).isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Shift arrives as a key of its own before a capital letter, so it must not break a burst;
    // other keys without printable text, or with Ctrl, Alt or Meta held, end it.
    if (!printable) {
        if (key->key() != Qt::Key_Shift)
            burst_.Reset();
        return QObject::eventFilter(watched, event);
    }
    // The filter runs before the widget handles the key, so the snapshot does not yet contain the
    // burst's first character.
    if (burst_.Key(text.toStdString(), now))
        TakeSnapshot(widget);
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrel::ui
