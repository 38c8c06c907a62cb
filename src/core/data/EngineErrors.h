#pragma once
// The engine's reason for a failure in plain words: in Chinese for the program's own messages,
// in English for the log and kestrel-admin. Each names the cause and, where there is one, what
// to do, and ends with the engine's own text in brackets. Never a connection text or password.
#include <string>

namespace kestrel {

// Another connection holds the lock the operation needed (past the busy timeout).
bool IsBusyCode(int engineCode);
// Reading or writing failed: a disk fault, or on a server the connection to it.
bool IsIoFaultCode(int engineCode);

// Where a failure happened: in a database file, or on a database server, whose reasons name
// the server and the connection to it rather than a file.
enum class ReasonOrigin { File, Server };

// e.g. "数据库文件或它所在的文件夹是只读的，无法写入（attempt to write a readonly database）"
std::string EngineReasonText(int engineCode, const std::string& engineText,
                             ReasonOrigin origin = ReasonOrigin::File);
// e.g. "the database file or its folder is read-only (attempt to write a readonly database)"
std::string EngineReasonLogText(int engineCode, const std::string& engineText,
                                ReasonOrigin origin = ReasonOrigin::File);

}  // namespace kestrel
