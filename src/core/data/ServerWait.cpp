/*
 * Holds the one pointer through which waiting database code finds its observer.
 */
#include "core/data/ServerWait.h"

#include <atomic>

namespace kestrel {

namespace {
// Not owned: the atomic guards only the pointer, not the observer's lifetime.
std::atomic<ServerWaitObserver*> observer{nullptr};
}  // namespace

void SetServerWaitObserver(ServerWaitObserver* o) {
    observer = o;
}

ServerWaitObserver* CurrentServerWaitObserver() {
    return observer;
}

}  // namespace kestrel
