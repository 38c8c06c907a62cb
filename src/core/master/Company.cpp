#include "core/master/Company.h"

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/QueryTexts.h"
#include "core/data/TransactionGuard.h"

namespace kestrel {

CompanyProfile LoadCompany(CADODataBase& db) {
    CompanyProfile p;
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kCompany))
        return p;
    if (rs.RowCount() > 0) {
        rs.ToFirst();
        rs.ReadField("name", p.name);
        rs.ReadField("address", p.address);
        rs.ReadField("zip", p.zip);
        rs.ReadField("phone", p.phone);
    }
    rs.CloseQuery();
    return p;
}

bool SaveCompany(CADODataBase& db, const CompanyProfile& profile) {
    // Whether the row exists and its writing under one lock: two machines never both add it.
    TransactionGuard tx(db);
    if (!tx.Active())
        return false;
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kCompany))
        return false;
    if (rs.RowCount() <= 0) {
        if (!rs.BeginAppend())
            return false;
    } else {
        rs.ToFirst();
        rs.BeginEdit();
    }
    rs.WriteField("name", profile.name);
    rs.WriteField("address", profile.address);
    rs.WriteField("zip", profile.zip);
    rs.WriteField("phone", profile.phone);
    const bool saved = rs.SaveRow();
    rs.CloseQuery();
    return saved && tx.Commit();
}

}  // namespace kestrel
