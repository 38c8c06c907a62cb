/*
 * Loads and saves the company profile as the first row of its query. Both public saves go through
 * Save, which opens a transaction, appends or edits the row, and commits only after the row was
 * saved. When the caller passes the profile it read earlier, Save compares it with the row first
 * and refuses if they differ. Early returns leave the rollback to the guard.
 */
#include "core/master/Company.h"

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/QueryTexts.h"
#include "core/data/TransactionGuard.h"

namespace kestrel {

namespace {

CompanyProfile ReadProfile(CADORecordset& rs) {
    CompanyProfile p;
    rs.ReadField("name", p.name);
    rs.ReadField("address", p.address);
    rs.ReadField("zip", p.zip);
    rs.ReadField("phone", p.phone);
    return p;
}

// Covers the same four fields that ReadProfile fills and Save writes; a field added to one must be
// added to all three, or another user's change to it goes unnoticed.
bool Same(const CompanyProfile& a, const CompanyProfile& b) {
    return a.name == b.name && a.address == b.address && a.zip == b.zip && a.phone == b.phone;
}

CompanySave Save(CADODataBase& db, const CompanyProfile& profile, const CompanyProfile* asRead,
                 CompanyProfile* current) {
    // Whether the row exists and its writing under one lock: two machines never both add it.
    TransactionGuard tx(db);
    if (!tx.Active())
        return CompanySave::Failed;
    // Declared after the guard, so on an early return the record set is destroyed before the
    // rollback runs.
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kCompany))
        return CompanySave::Failed;
    if (rs.RowCount() <= 0) {
        // No row yet: the form read empty values, and so must another user's save not have
        // come first (it would have made the row).
        if (!rs.BeginAppend())
            return CompanySave::Failed;
    } else {
        rs.ToFirst();
        if (asRead) {
            const CompanyProfile now = ReadProfile(rs);
            if (!Same(now, *asRead)) {
                if (current)
                    *current = now;
                return CompanySave::ChangedByOther;
            }
        }
        rs.BeginEdit();
    }
    rs.WriteField("name", profile.name);
    rs.WriteField("address", profile.address);
    rs.WriteField("zip", profile.zip);
    rs.WriteField("phone", profile.phone);
    const bool saved = rs.SaveRow();
    rs.CloseQuery();
    return saved && tx.Commit() ? CompanySave::Saved : CompanySave::Failed;
}

}  // namespace

CompanyProfile LoadCompany(CADODataBase& db) {
    CompanyProfile p;
    CADORecordset rs(db);
    // A failed query gives the same empty profile as a table with no row; callers cannot tell them
    // apart.
    if (!rs.OpenQuery(query::kCompany))
        return p;
    if (rs.RowCount() > 0) {
        rs.ToFirst();
        p = ReadProfile(rs);
    }
    rs.CloseQuery();
    return p;
}

bool SaveCompany(CADODataBase& db, const CompanyProfile& profile) {
    // Without a profile to compare, ChangedByOther cannot occur, so false means Failed.
    return Save(db, profile, nullptr, nullptr) == CompanySave::Saved;
}

CompanySave SaveCompany(CADODataBase& db, const CompanyProfile& profile,
                        const CompanyProfile& asRead, CompanyProfile* current) {
    return Save(db, profile, &asRead, current);
}

}  // namespace kestrel
