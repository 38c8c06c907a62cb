#include "core/data/DeleteByKey.h"

#include "core/data/CADORecordset.h"

namespace kestrel {

DeleteOutcome DeleteRowByKey(CADODataBase& db, const RowKey& key,
                             const std::function<void(CADORecordset&)>& read) {
    CADORecordset rs(db);
    if (!rs.OpenQuery(key.query, 0, key.parameters))
        return DeleteOutcome::Unreadable;
    if (rs.RowCount() <= 0)
        return DeleteOutcome::NotFound;
    rs.ToFirst();
    if (key.exactColumn) {
        for (; !rs.AtEnd(); rs.ToNext()) {
            std::string stored;
            rs.ReadField(key.exactColumn, stored);
            if (stored == key.exactText)
                break;
        }
        if (rs.AtEnd())
            return DeleteOutcome::NotFound;
    }
    if (read)
        read(rs);
    if (!rs.DeleteRow())
        return DeleteOutcome::Failed;
    rs.CloseQuery();
    return DeleteOutcome::Deleted;
}

}  // namespace kestrel
