#pragma once
// One query's rows read once, in order, straight from the engine: for readers that look at each
// row once and keep only what they need (the reports over a year of journals), so that the
// result is never copied as a whole. Same Jet-dialect texts and parameter values as the row
// set; read-only. A row's texts stay valid until the next call of Next.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/DateTime.h"

namespace kestrel {

class CADODataBase;
namespace engine {
class Connection;
class Statement;
}  // namespace engine

class CADOForwardReader {
public:
    explicit CADOForwardReader(CADODataBase& database);
    ~CADOForwardReader();
    CADOForwardReader(const CADOForwardReader&) = delete;
    CADOForwardReader& operator=(const CADOForwardReader&) = delete;

    // Translates and prepares the SELECT text with its '?' values (as text values). False with
    // the reason in LastErrorText when it cannot be run.
    bool Open(const std::string& queryText, const std::vector<std::string>& parameters = {});
    // Steps to the next row: false at the end, or on an engine error (Failed() tells).
    bool Next();
    bool Failed() const { return failed_; }
    void Close();

    // The result column of that name (as ReadField names them), or -1.
    int ColumnIndex(const std::string& name) const;
    // Values of the current row. A null reads as the empty text, 0 or a null date; a value of
    // another kind reads as the conversion the row set makes, or as empty, 0 or null.
    std::string_view Text(int column) const;
    double Number(int column) const;
    DateTime Date(int column) const;

    const std::string& LastErrorText() const { return lastErrorText_; }

private:
    void RecordEngineError(int code, const std::string& description);

    CADODataBase& database_;
    std::shared_ptr<engine::Connection> connection_;
    std::unique_ptr<engine::Statement> statement_;
    std::vector<std::string> names_;
    int firstData_ = 0;  // result columns before the data (the row id of a "SELECT *")
    bool failed_ = false;
    std::string queryText_;
    std::string lastErrorText_;
};

}  // namespace kestrel
