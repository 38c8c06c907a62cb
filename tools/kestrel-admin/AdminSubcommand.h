#pragma once
// Commands with an object word ("import goods", "export partners"): each object's file
// registers its part under the verb; the verb's command, made once, hands on by the object
// word. Every file that adds to a verb uses this, so none of them replaces another.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "AdminCommand.h"

namespace kestrel::admin {

inline std::map<std::string, std::map<std::string, Command>>& Subcommands() {
    static std::map<std::string, std::map<std::string, Command>> subcommands;
    return subcommands;
}

inline int RunSubcommand(const std::string& verb, const std::vector<std::string>& args) {
    auto& objects = Subcommands()[verb];
    if (!args.empty()) {
        auto it = objects.find(args[0]);
        if (it != objects.end()) {
            return it->second.run(std::vector<std::string>(args.begin() + 1, args.end()));
        }
    }
    std::cerr << "kestrel-admin " << verb << ": "
              << (args.empty() ? std::string("what to ") + verb + "?"
                               : "unknown object \"" + args[0] + "\"")
              << "\n";
    for (const auto& [name, command] : objects) std::cerr << "  " << command.usage << "\n";
    return 2;
}

struct RegisterSubcommand {
    RegisterSubcommand(const std::string& verb, const std::string& object, Command command) {
        Subcommands()[verb][object] = command;
        // The verb's own entry lists every object registered so far, each usage line followed
        // by its summary as the help text lays them out.
        std::string usage, summary;
        for (const auto& [name, c] : Subcommands()[verb]) {
            if (!usage.empty())
                usage += "\n      " + summary + "\n  ";
            usage += c.usage;
            summary = c.summary;
        }
        Commands()[verb] = Command{usage, summary, [verb](const std::vector<std::string>& args) {
                                       return RunSubcommand(verb, args);
                                   }};
    }
};

}  // namespace kestrel::admin
