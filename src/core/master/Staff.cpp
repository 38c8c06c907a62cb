/*
 * Lists, adds, changes and deletes staff members of one kind at a time. Rows pass through
 * ReadMember and WriteMember, which share the column order of StaffColumns, so an index in fields
 * means the same column both ways. Change and delete find their row by kind and name, so a change
 * needs the old name as well as the new values. Add and change test the entered name against the
 * caller's shown names before they touch the database.
 */
#include "core/master/Staff.h"

#include <algorithm>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/Collation.h"
#include "core/data/DeleteByKey.h"
#include "core/data/QueryTexts.h"
#include "core/data/TransactionGuard.h"
#include "core/master/MasterCommon.h"

namespace kestrel {

using namespace staff_text;

// Position is the contract here: fields[2] is read from and written to "mobile". A list shorter
// than kStaffFieldCount would still compile and leave null pointers at its end.
const std::array<const char*, kStaffFieldCount>& StaffColumns() {
    static const std::array<const char*, kStaffFieldCount> columns = {
        "name", "duty", "mobile", "phone1", "phone2", "email", "remark"};
    return columns;
}

// FindMember and DeleteStaff append a name condition to this text, so it must stay extendable at
// its end.
static std::string KindQuery(StaffKind kind) {
    return query::FillQuery(query::kStaffOf, static_cast<int>(kind));
}

namespace {

StaffMember ReadMember(CADORecordset& rs) {
    StaffMember m;
    for (int c = 0; c < kStaffFieldCount; ++c) {
        // A column that cannot be read counts as empty and does not fail the whole row.
        if (!rs.ReadField(StaffColumns()[c], m.fields[c]))
            m.fields[c].clear();
    }
    return m;
}

}  // namespace

std::vector<StaffMember> ListStaff(CADODataBase& db, StaffKind kind) {
    std::vector<StaffMember> out;
    CADORecordset rs(db);
    if (!rs.OpenQuery(KindQuery(kind)))
        return out;
    const long n = rs.RowCount();
    if (n > 0) {
        rs.ToFirst();
        for (long i = 0; i < n && !rs.AtEnd(); ++i) {
            out.push_back(ReadMember(rs));
            rs.ToNext();
        }
    }
    rs.CloseQuery();
    // Names in the order a Chinese user expects.
    std::stable_sort(out.begin(), out.end(), [](const StaffMember& a, const StaffMember& b) {
        // The sort is stable, so members with equal names keep the order of the query.
        return GbkLess(a.Name(), b.Name());
    });
    return out;
}

static void WriteMember(CADORecordset& rs, const StaffMember& member) {
    for (int c = 0; c < kStaffFieldCount; ++c) rs.WriteField(StaffColumns()[c], member.fields[c]);
}

StaffResult AddStaff(CADODataBase& db, StaffKind kind, const StaffMember& member,
                     const std::vector<std::string>& shownNames) {
    StaffResult r;
    if (member.Name().empty()) {
        r.text = kNameRequired;
        return r;
    }
    if (master::ContainsName(shownNames, member.Name())) {
        r.text = kDuplicate;
        return r;
    }
    // Set ahead so that each early return below reports the failure; only a saved row replaces it.
    r.text = kAddFailed;
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kStaff))
        return r;
    if (!rs.BeginAppend())
        return r;
    WriteMember(rs, member);
    // The kind is not among StaffColumns, so WriteMember leaves it alone and a change keeps the
    // member's kind.
    rs.WriteField("person", static_cast<int>(kind));
    if (!rs.SaveRow())
        return r;
    rs.CloseQuery();
    r.ok = true;
    r.text = kAdded;
    return r;
}

// Positions rs on the first member of the kind named exactly name.
static bool FindMember(CADORecordset& rs, StaffKind kind, const std::string& name) {
    if (!rs.OpenQuery(KindQuery(kind) + query::kStaffOfNamed, 0, {name}))
        return false;
    if (rs.RowCount() <= 0)
        return false;
    rs.ToFirst();
    return master::SeekName(rs, name);
}

StaffResult ChangeStaff(CADODataBase& db, StaffKind kind, const std::string& oldName,
                        const StaffMember& member, const std::vector<std::string>& shownNames,
                        int selectedRow, const StaffMember* asRead) {
    StaffResult r;
    if (member.Name().empty()) {
        r.text = kNameRequired;
        return r;
    }
    if (selectedRow < 0) {
        r.text = kNoSelection;
        return r;
    }
    // The selected row is left out, so a member may keep its own name.
    if (master::ContainsNameExcept(shownNames, member.Name(), selectedRow)) {
        r.text = kDuplicate;
        return r;
    }
    r.text = kNotFound;
    // The read and the change under one write lock, so the check below holds until the save.
    TransactionGuard tx(db);
    if (!tx.Active()) {
        r.text = "修改失败！" + tx.FailureText();
        return r;
    }
    CADORecordset rs(db);
    if (!FindMember(rs, kind, oldName)) {
        if (asRead)
            r.text = master::kChangedByOther;  // renamed or deleted since the form read it
        return r;
    }
    if (asRead) {
        StaffMember now = ReadMember(rs);
        // One differing field is enough: if phone1 was read as "123" and is now "124", the change
        // is refused and current carries the row with "124".
        if (now.fields != asRead->fields) {
            r.text = master::kChangedByOther;
            r.current = std::move(now);
            return r;
        }
    }
    rs.BeginEdit();
    WriteMember(rs, member);
    if (!rs.SaveRow())
        return r;
    rs.CloseQuery();
    if (!tx.Commit()) {
        r.text = "修改失败！" + tx.FailureText();
        return r;
    }
    r.ok = true;
    r.text = kChanged;
    return r;
}

StaffResult DeleteStaff(CADODataBase& db, StaffKind kind, const std::string& name) {
    StaffResult r;
    // Any outcome other than Deleted is reported as kDeleteFailed.
    r.ok = DeleteRowByKey(db, {KindQuery(kind) + query::kStaffOfNamed, {name}, "name", name}) ==
           DeleteOutcome::Deleted;
    r.text = r.ok ? kDeleted : kDeleteFailed;
    return r;
}

}  // namespace kestrel
