#pragma once
// The company profile: the single row of table name (company name, address, postcode, phone).

#include "core/common/AppState.h"

namespace kestrel {

class CADODataBase;

// The first row of table name; empty values when the table has no row or cannot be read.
CompanyProfile LoadCompany(CADODataBase& db);
// Saves into the first row, or into a new row when the table is empty. Empty texts are stored
// as null. False when the table cannot be opened or the row not saved.
bool SaveCompany(CADODataBase& db, const CompanyProfile& profile);

enum class CompanySave { Saved, ChangedByOther, Failed };
// The same, checked against the profile as the form read it (LoadCompany): when the row holds
// anything else now another user changed it meanwhile, nothing is saved, and current gets the
// row as it is now (the form shows it, master::kChangedByOther).
CompanySave SaveCompany(CADODataBase& db, const CompanyProfile& profile,
                        const CompanyProfile& asRead, CompanyProfile* current);

}  // namespace kestrel
