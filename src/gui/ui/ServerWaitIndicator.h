#pragma once
// What the window shows while the program waits for the database server (ServerWait.h): the
// busy cursor and, in the main window's status line, what it waits for. The wait blocks the
// window, and whatever the user clicked or typed meanwhile would be delivered once it ends, on
// a window that has changed since (a second click on 入库, a click on the message box that says
// how the first went): that input is thrown away. It is told by two marks, since the window
// system's events and the program's posted ones reach the event loop by different ways: input
// delivered before a last-in-line posted event sent at the wait's end, and input stamped (by the
// window system, in milliseconds of the monotonic clock, as X11 and Wayland stamp it) within the
// wait. One per program, made at start-up.
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/data/ServerWait.h"

class QStatusBar;

namespace kestrel::ui {

class ServerWaitIndicator final : public QObject, public ServerWaitObserver {
    Q_OBJECT
public:
    explicit ServerWaitIndicator(QObject* parent = nullptr);
    ~ServerWaitIndicator() override;

    // "正在等待数据库服务器的应答……" and the like.
    static QString TextOf(ServerWaitKind kind);

    void WaitBegan(ServerWaitKind kind) override;
    void WaitEnded() override;

    bool Waiting() const { return waiting_; }
    // Whether all input is being thrown away (from the wait until what was posted meanwhile has
    // been delivered).
    bool Discarding() const { return discarding_; }

Q_SIGNALS:
    // Inside the wait, once the window shows it.
    void waitShown(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    bool StampedInAWait(quint64 timestamp) const;

    bool waiting_ = false;
    bool discarding_ = false;
    QPointer<QStatusBar> bar_;  // the status line showing the wait, and what it showed before
    QString before_;
    // The last waits, from and to, in milliseconds of the monotonic clock (as 32 bits: the
    // window system's stamps wrap so).
    struct Span {
        quint32 from = 0, to = 0;
    };
    Span spans_[4];
    int nextSpan_ = 0;
};

}  // namespace kestrel::ui
