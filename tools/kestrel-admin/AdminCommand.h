#pragma once
// kestrel-admin commands register themselves here: one file per command.
#include <functional>
#include <iosfwd>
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

// --db takes a database file's path or a server's connection text
// (postgresql://user@host:port/dbname; IsServerText in core/app/ServerAddress.h tells them apart).
// For a server's text: true when it is one this program accepts, else says why on standard
// error (without repeating the text, which may hold a password).
bool CheckServerText(const std::string& db, const char* command);
// For the commands that only make sense for a database file: when db names a server, says so
// on standard error (with what to do instead, when given) and returns true.
bool RefuseServer(const std::string& db, const char* command, const std::string& instead = "");

// Connects db (and opens catalog when given) on an existing database file or server; a
// missing file is never created. On failure says why on standard error, prefixed "kestrel-admin
// COMMAND: ". An empty file or a database without this program's tables is refused too; the reason
// is the engine's, in plain words.
bool OpenExistingDatabase(const std::string& path, const char* command, CADODataBase& db,
                          CADOXCatalog* catalog = nullptr);
// The same for a command that writes: a file that fails the engine's quick check is refused
// (and closed again), so that nothing is written to a damaged file, and so is one that cannot be
// written (a read-only file or folder, a full disk), said once with the reason instead of at
// every row. (A server keeps its own files: no such checks.)
// writes: the tables the command writes, which are all a large file's check reads of its
// tables (CheckBeforeWriting); none: the whole file is checked. A command that only reads the
// file after its check (copy to a server) passes writing = false.
bool OpenDatabaseForWriting(const std::string& path, const char* command, CADODataBase& db,
                            CADOXCatalog* catalog = nullptr,
                            const std::vector<std::string>& writes = {}, bool writing = true);

// The CSV file an import reads ("-": standard input); null after saying on standard error that
// it cannot be read. file holds the opened file.
std::istream* OpenImportFile(const std::string& path, std::ifstream& file, const char* command);
// Writes an export to path through OutputFile ("-": standard output): write fills the stream.
// False after saying why on standard error; the file that was at path is then unchanged.
bool WriteExportFile(const std::string& path, const char* command,
                     const std::function<bool(std::ostream&)>& write);
// Where a command's counts go: standard error while its output is standard output.
std::ostream& NotesStream(const std::string& outputPath);

}  // namespace kestrel::admin
