#pragma once
// One query's rows over the shared connection: a client-side, static copy of the whole result,
// read at open. Rows can be read column by column, appended, changed and deleted; a change or
// delete fails (instead of overwriting) when another connection has changed or deleted the row
// since it was read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/DateTime.h"
#include "core/data/EngineValue.h"

namespace kestrel {

class CADODataBase;
namespace engine {
class Connection;
}
struct RowSetData;

class CADORecordset {
public:
    enum EditState { EditNone = 0, EditAppending = 1, EditEditing = 2 };

    explicit CADORecordset(CADODataBase& database);
    virtual ~CADORecordset();
    CADORecordset(const CADORecordset&) = delete;
    CADORecordset& operator=(const CADORecordset&) = delete;

    // Runs a Jet-dialect SELECT text; '?' placeholders take the parameter values in order, as
    // text values. An empty text reruns the previous one. Only option 0 and 1 select rows.
    bool OpenQuery(const std::string& queryText = "", int option = 0,
                   const std::vector<std::string>& parameters = {});
    // Opens the row set on the columns of a SELECT text whose condition no row meets, only to
    // add rows to. Where the engine knows a statement's columns once it is prepared, the text
    // is not run (no round trip to the server for rows there cannot be).
    bool OpenToAppend(const std::string& queryText);
    // A row set to open on a text with its parameters, as OpenQuery does.
    struct Opening {
        CADORecordset* rows;
        std::string text;
        std::vector<std::string> parameters;
    };
    // Opens row sets of one database together: the server runs every text in one exchange.
    // False when any fails (its LastErrorText tells, and so does every row set after it, which
    // is not run).
    static bool OpenTogether(const std::vector<Opening>& openings);
    // Saves the rows being added or changed on row sets of one database, in order, as SaveRow
    // each: the server runs the changes in one exchange. False when any fails: that one's
    // LastErrorText tells, and failedAt (when given) says which. Meant for inside a
    // transaction, rolled back when this fails: changes after the failed one may have been made.
    static bool SaveTogether(const std::vector<CADORecordset*>& rowSets,
                             size_t* failedAt = nullptr);
    void CloseQuery();
    bool IsQueryOpen() const;

    long RowCount() const;
    bool AtEnd() const;
    void ToFirst();
    void ToNext();

    // Columns are named as the query's result names them (exactly, else without regard to
    // case). A name is taken as a view, so reading by a literal makes no copy.
    bool ReadField(std::string_view column, double& out);
    bool ReadField(std::string_view column, long& out);
    bool ReadField(std::string_view column, int& out);
    bool ReadField(std::string_view column, std::string& out, const std::string& dateFormat = "");
    bool ReadField(std::string_view column, DateTime& out);
    // The raw engine value of a column of the current row (false when there is none).
    bool ReadValue(std::string_view column, EngineValue& out);

    // A row's writes fail together: after the first WriteField that fails on a row being added
    // or changed, every later one on that row is a no-op that returns false, and SaveRow (or
    // SaveTogether) fails with that first error and saves nothing, so that a row is never
    // saved without a column its writer meant to write. BeginEdit, BeginAppend and CancelRow
    // start the next row afresh.
    bool WriteField(const std::string& column, const std::string& value);
    bool WriteField(const std::string& column, const char* value);
    bool WriteField(const std::string& column, int value);   // 2-byte integer value
    bool WriteField(const std::string& column, long value);  // 4-byte integer value
    bool WriteField(const std::string& column, double value);
    bool WriteField(const std::string& column, const DateTime& value);
    bool WriteFieldEmpty(const std::string& column);

    void BeginEdit();
    bool BeginAppend();
    bool SaveRow();
    void CancelRow();
    // An appended row is read back once stored, so that its autonumber and column defaults can be
    // read at once. A writer that reads nothing of the rows it appends turns that off: the row
    // then holds the values written (and its id where the engine keeps one).
    void SetReadBackAppended(bool readBack) { readBackAppended_ = readBack; }
    // Whether the column is the engine's row id under its own name (the file engine's
    // autonumber): a row appended without the read-back then holds its value all the same.
    bool HoldsRowIdIn(std::string_view column) const;
    bool DeleteRow();

    EditState State() const { return editState_; }
    const std::string& QueryText() const { return queryText_; }
    const std::string& LastErrorText() const { return lastErrorText_; }
    long LastErrorCode() const { return lastErrorCode_; }

    // Result columns in order, as ReadField names them.
    int ColumnCount() const;
    std::string ColumnName(int index) const;

private:
    struct PreparedText;  // a text translated, prepared and bound, not yet run
    bool Open(const std::string& queryText, int option, const std::vector<std::string>& parameters,
              bool noRows);
    bool Prepare(const std::string& queryText, int option,
                 const std::vector<std::string>& parameters, PreparedText& pending);
    bool Finish(PreparedText& pending, int rc);
    struct PreparedSave;  // a change's statement prepared and bound, not yet run
    enum class SaveStart { Run, Done, Failed };
    SaveStart StartSave(PreparedSave& save);
    bool FinishSave(PreparedSave& save, int rc);
    void CopyErrorFrom(const CADORecordset& other);
    bool WriteFieldValue(const std::string& column, const EngineValue& value);
    // Reads the column's engine value and converts it; records a type error when it has no
    // conversion to T (the output is then unchanged).
    template <typename T, typename Convert>
    bool ReadConverted(std::string_view column, T& out, Convert convert, const char* what);
    // The column's stored value in a declared integer column of the current row, when the
    // row is not being edited; false for anything else (the general path decides).
    bool ReadStoredInteger(std::string_view column, int64_t& out) const;
    void RecordEngineError(int code, const std::string& description);

    CADODataBase& database_;
    std::shared_ptr<engine::Connection> connection_;
    std::unique_ptr<RowSetData> data_;
    EditState editState_ = EditNone;
    bool readBackAppended_ = true;
    std::string queryText_;
    std::string lastErrorText_;
    long lastErrorCode_ = 0;
    // The first failed write of the row being edited (rowFailed_), kept for its SaveRow.
    bool rowFailed_ = false;
    std::string rowErrorText_;
    long rowErrorCode_ = 0;
    void RecordWriteError(int code, const std::string& description);
};

}  // namespace kestrel
