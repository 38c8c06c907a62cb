/*
 * Runs one timer-driven loop that gives back free database pages while the user is idle. An
 * application-wide event filter restarts a clock on each input event; the single-shot timer calls
 * Tick, which either waits out the rest of the idle time or takes one step through StepNow. Tick
 * must start the timer again on each of its paths, or the loop stops until someone calls Nudge.
 */
#include "gui/app/IdleSpaceReclaimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <ostream>

#include "core/app/ProgramLog.h"

namespace kestrel {

namespace {
// The reclaimer created last. The destructor clears it only if it still points to the object being
// destroyed, so a newer one stays reachable.
IdleSpaceReclaimer* current = nullptr;

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
            return true;
        default:
            return false;
    }
}
}  // namespace

IdleSpaceReclaimer::IdleSpaceReclaimer(std::string databasePath, QObject* parent)
    : QObject(parent), path_(std::move(databasePath)) {
    sinceInput_.start();
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    current = this;
    // The first look comes once the user has been idle: never during start-up.
    timer_.start(kIdleMs);
}

IdleSpaceReclaimer::~IdleSpaceReclaimer() {
    if (current == this)
        current = nullptr;
}

IdleSpaceReclaimer* IdleSpaceReclaimer::Current() {
    return current;
}

// Starting the timer again replaces a pending wait of up to a minute. Tick still checks for input,
// so a nudge during typing does not cause a step at once.
void IdleSpaceReclaimer::Nudge() {
    timer_.start(kStepMs);
}

bool IdleSpaceReclaimer::eventFilter(QObject* watched, QEvent* event) {
    if (IsUserInput(event->type()))
        sinceInput_.restart();
    return QObject::eventFilter(watched, event);
}

FreeStep IdleSpaceReclaimer::StepNow() {
    const FreeStep step = GiveBackFreePages(path_);
    freed_ += step.freed;
    // A lasting failure would come back with every look, once a minute; the flag keeps it to one
    // log line per object.
    if (step.outcome == FreeStepOutcome::Failed && !reportedFailure_) {
        reportedFailure_ = true;
        ProgramLog() << "kestrel: free pages of " << path_
                     << " could not be given back: " << step.reason << "\n";
    }
    return step;
}

void IdleSpaceReclaimer::Tick() {
    if (sinceInput_.elapsed() < kIdleMs) {
        // Waits for the missing idle time plus one step: with the last input 1000 ms ago that is
        // 3000 - 1000 + 200 = 2200 ms. The extra 200 ms also keeps the interval positive when the
        // clock moves on between the two readings.
        timer_.start(static_cast<int>(kIdleMs - sinceInput_.elapsed()) + kStepMs);
        return;
    }
    const FreeStep step = StepNow();
    switch (step.outcome) {
        case FreeStepOutcome::Freed:
            timer_.start(step.left > 0 ? kStepMs : kLookMs);
            return;
        case FreeStepOutcome::NotIncremental:
            // An older file: nothing to do until it is upgraded (which restarts the program's
            // connection, not this object) or a month is dropped.
        case FreeStepOutcome::NothingFree:
        case FreeStepOutcome::Busy:
        case FreeStepOutcome::Failed:
            timer_.start(kLookMs);
            return;
    }
}

}  // namespace kestrel
