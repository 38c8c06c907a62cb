/*
 * Lists, adds, renames and deletes the modes of one of two tables, picked by ModeTable. Each write
 * checks its input first and returns the first failed check's text before it opens anything. A new
 * name is compared only with the caller's shownNames, so a caller adding several must append each
 * one to its list.
 */
#include "core/master/Modes.h"

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/DeleteByKey.h"
#include "core/data/QueryTexts.h"
#include "core/data/TransactionGuard.h"
#include "core/master/MasterCommon.h"

namespace kestrel {

using namespace mode_text;

const char* ModeTableName(ModeTable table) {
    return table == ModeTable::StockOut ? "modeout" : "modein";
}

// The table name comes from the two fixed ones, so no user text enters the query.
static std::string TableQuery(ModeTable table) {
    return query::FillQuery(query::kTable, ModeTableName(table));
}

// A table that cannot be opened gives the same empty list as one without rows.
std::vector<std::string> ListModes(CADODataBase& db, ModeTable table) {
    std::vector<std::string> out;
    CADORecordset rs(db);
    if (!rs.OpenQuery(TableQuery(table)))
        return out;
    const long n = rs.RowCount();
    if (n > 0) {
        rs.ToFirst();
        for (long i = 0; i < n && !rs.AtEnd(); ++i) {
            std::string name;
            rs.ReadField("name", name);
            out.push_back(std::move(name));
            rs.ToNext();
        }
    }
    rs.CloseQuery();
    return out;
}

ModeResult AddMode(CADODataBase& db, ModeTable table, const std::string& name,
                   const std::vector<std::string>& shownNames) {
    ModeResult r;
    if (name.empty()) {
        r.text = kNameRequired;
        return r;
    }
    if (master::ContainsName(shownNames, name)) {
        r.text = kDuplicate;
        return r;
    }
    // Set ahead of the database steps, so each early return below reports the failure; only a
    // saved row replaces it.
    r.text = kAddFailed;
    CADORecordset rs(db);
    if (!rs.OpenQuery(TableQuery(table)))
        return r;
    if (!rs.BeginAppend())
        return r;
    rs.WriteField("name", name);
    if (!rs.SaveRow())
        return r;
    rs.CloseQuery();
    r.ok = true;
    r.text = kAdded;
    return r;
}

ModeResult ChangeMode(CADODataBase& db, ModeTable table, const std::string& oldName,
                      const std::string& name, const std::vector<std::string>& shownNames,
                      int selectedRow) {
    ModeResult r;
    if (name.empty()) {
        r.text = kNameRequired;
        return r;
    }
    if (selectedRow < 0) {
        r.text = kNoSelection;
        return r;
    }
    // The selected row is left out, so saving a name unchanged is no duplicate: with A and B shown
    // and row 1 selected, B passes and A is refused.
    if (master::ContainsNameExcept(shownNames, name, selectedRow)) {
        r.text = kDuplicate;
        return r;
    }
    // Covers a failed open, seek or save alike; the guard's own failures add their text to it.
    r.text = kNotFound;
    // The read and the change under one write lock. A mode is nothing but its name: the row the
    // form read is the one of oldName, and when another user renamed or deleted it meanwhile
    // there is none to change.
    TransactionGuard tx(db);
    if (!tx.Active()) {
        r.text += tx.FailureText();
        return r;
    }
    CADORecordset rs(db);
    if (!rs.OpenQuery(TableQuery(table)))
        return r;
    // SeekName searches from the current row on, so the set must stand on its first row.
    rs.ToFirst();
    if (rs.RowCount() <= 0 || !master::SeekName(rs, oldName))
        return r;
    rs.BeginEdit();
    rs.WriteField("name", name);
    if (!rs.SaveRow())
        return r;
    rs.CloseQuery();
    if (!tx.Commit()) {
        r.text += tx.FailureText();
        return r;
    }
    r.ok = true;
    r.text = kChanged;
    return r;
}

// selectedRow only has to be non-negative; the row to delete is found by name.
ModeResult DeleteMode(CADODataBase& db, ModeTable table, const std::string& name, int selectedRow) {
    ModeResult r;
    if (name.empty()) {
        r.text = kNameRequired;
        return r;
    }
    if (selectedRow < 0) {
        r.text = kNoSelection;
        return r;
    }
    // Every outcome but Deleted is reported as a failed delete.
    r.ok = DeleteRowByKey(db, {TableQuery(table), {}, "name", name}) == DeleteOutcome::Deleted;
    r.text = r.ok ? kDeleted : kDeleteFailed;
    return r;
}

}  // namespace kestrel
