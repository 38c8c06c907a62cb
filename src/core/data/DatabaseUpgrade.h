#pragma once
// Bringing a database made by an older version of the program up to the current schema: the
// missing tables (the operation log among them; the shop's identity, made once and kept), the
// missing columns of every table and of the monthly journals, and the indexes the queries use.
// One transaction on the data connection, so an upgrade is applied whole or not at all; a
// second upgrade finds nothing to do.
#include <string>
#include <vector>

namespace kestrel {

class CADODataBase;

struct SchemaUpgradeResult {
    bool ok = false;
    std::string error;               // why nothing was changed
    std::vector<std::string> added;  // "log", "name.zip", "input202401.paper", "index goods_key"
    std::vector<std::string> notes;  // what an upgrade cannot add (an autonumber column)
};

// What an upgrade would add to the database, in the order it would add it; empty when the
// database is current. ok is false when the schema could not be read.
SchemaUpgradeResult PendingSchemaUpgrade(CADODataBase& db);

// Adds everything PendingSchemaUpgrade lists, in one transaction that reads the schema again
// under the write lock (another program may have upgraded meanwhile). A new users table gets
// the administrator's row. On failure nothing is changed.
SchemaUpgradeResult UpgradeSchema(CADODataBase& db);

}  // namespace kestrel
