#pragma once
// kestrel-admin commands register themselves here: one file per command.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrel {
class CADODataBase;
class CADOXCatalog;
}  // namespace kestrel

namespace kestrel::admin {

struct Command {
    std::string usage;                                             // e.g. "init PATH"
    std::string summary;                                           // one line for --help
    std::function<int(const std::vector<std::string>& args)> run;  // args after the name
};

std::map<std::string, Command>& Commands();

struct RegisterCommand {
    RegisterCommand(const std::string& name, Command command) {
        Commands()[name] = std::move(command);
    }
};

// "--db PATH" style option: removes it from args and returns its value (empty when absent).
std::string TakeOption(std::vector<std::string>& args, const std::string& name);

// Connects db (and opens catalog when given) on an existing database file; a missing file is
// never created. On failure says why on standard error, prefixed "kestrel-admin COMMAND: ".
// An empty file or a database without this program's tables is refused too; the reason is the
// engine's, in plain words.
bool OpenExistingDatabase(const std::string& path, const char* command, CADODataBase& db,
                          CADOXCatalog* catalog = nullptr);
// The same for a command that writes: a file that fails the engine's quick check is refused
// (and closed again), so that nothing is written to a damaged file.
bool OpenDatabaseForWriting(const std::string& path, const char* command, CADODataBase& db,
                            CADOXCatalog* catalog = nullptr);

}  // namespace kestrel::admin
