/*
 * Keeps one program-wide map from command id to form opener; registering an id again replaces its
 * opener, and an unknown id gives null.
 */
#include "app/FormRegistry.h"

#include <map>

namespace kestrel {

// Built on first call, so openers can be registered during static initialisation of other units.
static std::map<int, FormOpener>& Openers() {
    static std::map<int, FormOpener> openers;
    return openers;
}

void RegisterFormOpener(int commandId, FormOpener opener) {
    Openers()[commandId] = std::move(opener);
}

const FormOpener* FindFormOpener(int commandId) {
    auto it = Openers().find(commandId);
    return it == Openers().end() ? nullptr : &it->second;
}

}  // namespace kestrel
