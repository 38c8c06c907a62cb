#include "gui/ui/ServerWaitIndicator.h"

#include <QApplication>
#include <QEvent>
#include <QInputEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>

#include <chrono>

namespace kestrel::ui {

namespace {

// What a person does: buttons, keys, the wheel, touches, menus and shortcuts. Moves, paints and
// the window system's own events pass.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

QStatusBar* MainStatusBar() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(w);
        if (main && main->isVisible())
            return main->statusBar();
    }
    return nullptr;
}

bool OnGuiThread(const QObject* o) {
    return QThread::currentThread() == o->thread();
}

// The monotonic clock in milliseconds, as the window system stamps its input.
quint32 NowStamp() {
    return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
}

// Posted at the end of a wait behind everything else: input delivered before it came meanwhile.
const QEvent::Type kWaitOver = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

ServerWaitIndicator::ServerWaitIndicator(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    SetServerWaitObserver(this);
}

ServerWaitIndicator::~ServerWaitIndicator() {
    if (CurrentServerWaitObserver() == this)
        SetServerWaitObserver(nullptr);
    if (waiting_)
        QGuiApplication::restoreOverrideCursor();
}

QString ServerWaitIndicator::TextOf(ServerWaitKind kind) {
    return kind == ServerWaitKind::WriteLock
               ? QStringLiteral(
                     "正在等待保存：另一台机器正在保存，或者与数据库服务器的网络不通，"
                     "请稍候……")
               : QStringLiteral("正在等待数据库服务器的应答（服务器忙或网络不通），请稍候……");
}

void ServerWaitIndicator::WaitBegan(ServerWaitKind kind) {
    // Only the window's own thread shows anything (a worker's wait blocks no window).
    if (!OnGuiThread(this) || waiting_)
        return;
    waiting_ = true;
    discarding_ = true;
    spans_[nextSpan_] = {NowStamp(), NowStamp()};
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = TextOf(kind);
    bar_ = MainStatusBar();
    if (bar_) {
        before_ = bar_->currentMessage();
        bar_->showMessage(text);
        // The event loop is not running: the line is painted now.
        bar_->repaint();
    }
    // And the window the user works in, as it is now (what was typed before the click), rather
    // than as it was last painted.
    if (QWidget* active = QApplication::activeWindow();
        active && (!bar_ || active != bar_->window()))
        active->repaint();
    Q_EMIT waitShown(text);
}

void ServerWaitIndicator::WaitEnded() {
    if (!OnGuiThread(this) || !waiting_)
        return;
    waiting_ = false;
    QGuiApplication::restoreOverrideCursor();
    if (bar_) {
        if (before_.isEmpty())
            bar_->clearMessage();
        else
            bar_->showMessage(before_);
    }
    spans_[nextSpan_].to = NowStamp();
    nextSpan_ = (nextSpan_ + 1) % 4;
    QCoreApplication::postEvent(this, new QEvent(kWaitOver), Qt::LowEventPriority);
}

void ServerWaitIndicator::customEvent(QEvent* event) {
    if (event->type() == kWaitOver && !waiting_)
        discarding_ = false;
}

bool ServerWaitIndicator::StampedInAWait(quint64 timestamp) const {
    const auto stamp = static_cast<quint32>(timestamp);
    for (const Span& span : spans_) {
        if (span.from != span.to &&
            static_cast<quint32>(stamp - span.from) <= static_cast<quint32>(span.to - span.from))
            return true;
    }
    return false;
}

bool ServerWaitIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (IsUserInput(event->type())) {
        if (discarding_)
            return true;
        const auto* input = dynamic_cast<const QInputEvent*>(event);
        if (input && StampedInAWait(input->timestamp()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrel::ui
