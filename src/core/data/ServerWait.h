#pragma once
// A wait for the database that the user should see. Every exchange with the server blocks the
// thread that makes it, so a window waiting for another till's write lock or through a frozen
// network looks hung; the server engine tells the program's observer when an answer has kept it
// waiting for a moment and when it came (or the connection failed), so that the window can show
// that it waits and leave the clicks made meanwhile unreplayed. The file engine tells the same of
// a wait for another program's lock on the file. Without an observer (kestrel-admin, the tests of
// the core) nothing is told.
namespace kestrel {

enum class ServerWaitKind {
    Answer,     // the server's answer to a statement (a slow server, a frozen network)
    WriteLock,  // the write lock another program holds (the start of every writing transaction)
};

class ServerWaitObserver {
public:
    virtual ~ServerWaitObserver() = default;
    // Called on the waiting thread once the answer is later than kServerWaitShownAfterMs.
    virtual void WaitBegan(ServerWaitKind kind) = 0;
    // Called on the same thread when that wait ended, whatever its outcome.
    virtual void WaitEnded() = 0;
};

inline constexpr int kServerWaitShownAfterMs = 400;

// The process's observer (null: none); set by the program at start-up, cleared before it goes.
void SetServerWaitObserver(ServerWaitObserver* observer);
ServerWaitObserver* CurrentServerWaitObserver();

}  // namespace kestrel
