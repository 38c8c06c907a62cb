#pragma once
// Gives a database file's free pages back in small steps while the user leaves the program
// alone (FreeSpace.h): one step at a time on the user-interface thread, each a short
// transaction that never waits for another program's lock, and none while keys are pressed or
// the mouse is used. A dropped month asks for the steps to start at once (Nudge) rather than
// after the next idle look.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <string>

#include "core/data/FreeSpace.h"

namespace kestrel {

class IdleSpaceReclaimer : public QObject {
public:
    // Idle means no key or mouse input for this long.
    static constexpr int kIdleMs = 3000;
    // Between steps while free pages remain, between looks while there are none (or the file
    // was busy).
    static constexpr int kStepMs = 200;
    static constexpr int kLookMs = 60000;

    explicit IdleSpaceReclaimer(std::string databasePath, QObject* parent = nullptr);
    ~IdleSpaceReclaimer() override;

    // The reclaimer of the running program (null when there is none: a server, no file).
    static IdleSpaceReclaimer* Current();

    // Free pages were just made (a month dropped): steps start at the next idle moment.
    void Nudge();
    // Takes one step now (the timer's work); what it did.
    FreeStep StepNow();
    // Pages given back since the program started.
    int64_t FreedPages() const { return freed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();

    std::string path_;
    QTimer timer_;
    QElapsedTimer sinceInput_;
    int64_t freed_ = 0;
    bool reportedFailure_ = false;
};

}  // namespace kestrel
