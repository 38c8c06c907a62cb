/*
 * Keeps one opener per command id in a function-local map, built on first use so that static
 * FormRegistrars can register before main in whatever order the files are initialised.
 */
#include "gui/app/FormRegistry.h"

#include <map>

namespace kestrel {

static std::map<int, FormOpener>& Openers() {
    static std::map<int, FormOpener> openers;
    return openers;
}

// A second registration for the same id replaces the first.
void RegisterFormOpener(int commandId, FormOpener opener) {
    Openers()[commandId] = std::move(opener);
}

FormOpener TakeFormOpener(int commandId) {
    FormOpener opener;
    if (auto it = Openers().find(commandId); it != Openers().end()) {
        opener = std::move(it->second);
        Openers().erase(it);
    }
    return opener;
}

const FormOpener* FindFormOpener(int commandId) {
    auto it = Openers().find(commandId);
    return it == Openers().end() ? nullptr : &it->second;
}

}  // namespace kestrel
