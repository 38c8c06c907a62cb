#include "core/master/Partners.h"

#include <algorithm>

#include "core/common/TextSearch.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Collation.h"
#include "core/data/DeleteByKey.h"
#include "core/data/QueryTexts.h"
#include "core/data/TransactionGuard.h"
#include "core/master/MasterCommon.h"

namespace kestrel {

using master::ContainsName;
using master::ContainsNameExcept;
using master::ContainsPlain;
using namespace partner_text;

const char* PartnerTableName(PartnerType type) {
    return type == PartnerType::Customer ? "clientout" : "clientin";
}

const std::array<const char*, kPartnerFieldCount>& PartnerColumns() {
    static const std::array<const char*, kPartnerFieldCount> columns = {
        "name", "user",    "duty", "phone1",  "phone2", "mobile1", "mobile2", "call",  "fax",
        "zip",  "address", "bank", "account", "tax",    "site",    "email1",  "email2"};
    return columns;
}

std::string* Partner::Field(const std::string& column) {
    const auto& columns = PartnerColumns();
    for (int i = 0; i < kPartnerFieldCount; ++i) {
        if (column == columns[i])
            return &fields[i];
    }
    return nullptr;
}

const std::string* Partner::Field(const std::string& column) const {
    return const_cast<Partner*>(this)->Field(column);
}

std::vector<std::string> PartnerSearchColumns(PartnerSearchField field) {
    switch (field) {
        case PartnerSearchField::Name:
            return {"name"};
        case PartnerSearchField::Contact:
            return {"user"};
        case PartnerSearchField::Phone:
            return {"phone1", "phone2", "call", "fax"};
        case PartnerSearchField::Mobile:
            return {"mobile1", "mobile2"};
        case PartnerSearchField::Email:
            return {"email1", "email2"};
        case PartnerSearchField::Account:
            return {"account", "tax"};
    }
    return {"name"};
}

bool HasForbiddenNameCharacter(const std::string& name) {
    return name.find_first_of("'\"[]") != std::string::npos;
}

bool HasFundTables(CADOXCatalog& catalog) {
    return catalog.HasTable("fundin");
}

static Partner ReadPartner(CADORecordset& rs) {
    Partner p;
    const auto& columns = PartnerColumns();
    for (int i = 0; i < kPartnerFieldCount; ++i) {
        if (!rs.ReadField(columns[i], p.fields[i]))
            p.fields[i].clear();
    }
    long id = 0;
    if (rs.ReadField("clientid", id))
        p.clientId = id;
    return p;
}

static std::vector<Partner> ReadAll(CADORecordset& rs) {
    std::vector<Partner> out;
    const long n = rs.RowCount();
    if (n <= 0)
        return out;
    out.reserve(static_cast<size_t>(n));
    rs.ToFirst();
    for (long i = 0; i < n && !rs.AtEnd(); ++i) {
        out.push_back(ReadPartner(rs));
        rs.ToNext();
    }
    return out;
}

// Names in the order a Chinese user expects (GBK byte order), then contacts.
static void SortForPeople(std::vector<Partner>& partners) {
    std::stable_sort(partners.begin(), partners.end(), [](const Partner& a, const Partner& b) {
        if (a.Name() != b.Name())
            return GbkLess(a.Name(), b.Name());
        return GbkLess(a.fields[1], b.fields[1]);
    });
}

std::vector<Partner> ListPartners(CADODataBase& db, PartnerType type, bool* ok) {
    CADORecordset rs(db);
    const bool opened =
        rs.OpenQuery(query::FillQuery(query::kPartnersList, PartnerTableName(type)));
    if (ok)
        *ok = opened;
    if (!opened)
        return {};
    auto out = ReadAll(rs);
    rs.CloseQuery();
    SortForPeople(out);
    return out;
}

std::vector<Partner> SearchPartners(CADODataBase& db, PartnerType type, PartnerSearchField field,
                                    const std::string& text) {
    if (field == PartnerSearchField::Name && !text.empty()) {
        // A name is also found by its pinyin initials or full pinyin (core/common/TextSearch.h),
        // which the engine cannot narrow: every partner is read and ranked, best first.
        bool ok = false;
        std::vector<Partner> all = ListPartners(db, type, &ok);
        std::vector<SearchKeys> keys;
        keys.reserve(all.size());
        for (const Partner& p : all) keys.push_back(MakeSearchKeys(p.Name()));
        std::vector<Partner> out;
        for (const size_t i : RankedMatches(keys, text)) out.push_back(std::move(all[i]));
        return out;
    }
    const auto columns = PartnerSearchColumns(field);
    // The engine narrows the rows with LIKE (the search text is a parameter value, never part
    // of the query text); the exact containment is then checked here, so that % and _ in the
    // search text are plain characters like every other.
    std::string query;
    std::vector<std::string> parameters;
    for (size_t i = 0; i < columns.size(); ++i) {
        query += i ? query::FillQuery(query::kPartnersSearchOr, columns[i].c_str())
                   : query::FillQuery(query::kPartnersSearch, PartnerTableName(type),
                                      columns[i].c_str());
        parameters.push_back(master::ContainsPattern(text));
    }
    query += query::kPartnersSearchOrder;
    CADORecordset rs(db);
    if (!rs.OpenQuery(query, 0, parameters))
        return {};
    std::vector<Partner> out;
    for (auto& p : ReadAll(rs)) {
        bool match = false;
        for (const auto& c : columns) {
            const std::string& value = *p.Field(c);
            if (!value.empty() && ContainsPlain(value, text))
                match = true;
        }
        if (match)
            out.push_back(std::move(p));
    }
    rs.CloseQuery();
    SortForPeople(out);
    return out;
}

namespace {

// The query of a partner table's rows of one name, filled in once per table.
const std::string& PartnersNamedText(PartnerType type) {
    static const std::string supplier =
        query::FillQuery(query::kPartnersNamed, PartnerTableName(PartnerType::Supplier));
    static const std::string customer =
        query::FillQuery(query::kPartnersNamed, PartnerTableName(PartnerType::Customer));
    return type == PartnerType::Customer ? customer : supplier;
}

// Whether the rows of an open kPartnersNamed query hold the name byte for byte, whatever the
// engine's comparison.
bool RowsHoldName(CADORecordset& rs, const std::string& name) {
    const long n = rs.RowCount();
    if (n == 0)
        return false;
    rs.ToFirst();
    for (long i = 0; i < n && !rs.AtEnd(); ++i, rs.ToNext()) {
        std::string stored;
        rs.ReadField("name", stored);
        if (stored == name)
            return true;
    }
    return false;
}

}  // namespace

std::optional<bool> PartnerNameExists(CADODataBase& db, PartnerType type, const std::string& name) {
    CADORecordset rs(db);
    if (!rs.OpenQuery(PartnersNamedText(type), 0, {name}))
        return std::nullopt;
    return RowsHoldName(rs, name);
}

std::optional<long> TakePartnerId(CADODataBase& db, PartnerType type, std::string& failureText) {
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kCounters)) {
        failureText = kNoCounterTable;
        return std::nullopt;
    }
    long id = 1;
    if (rs.RowCount() <= 0) {
        // The first form to need a counter makes the one row of paper.
        if (!rs.BeginAppend()) {
            failureText = kCounterNotSaved;
            return std::nullopt;
        }
        rs.WriteField("input", 1L);
        rs.WriteField("output", 1L);
        rs.WriteField("clientin", 2L);
        rs.WriteField("clientout", 2L);
        rs.WriteField("goodsid", 1L);
    } else {
        rs.ToFirst();
        rs.BeginEdit();
        const char* counter = type == PartnerType::Customer ? "clientout" : "clientin";
        // Full width: ids beyond 32,767 must neither wrap nor be tied to another partner.
        long n = 0;
        rs.ReadField(counter, n);
        id = n;
        rs.WriteField(counter, n + 1);
    }
    if (!rs.SaveRow()) {
        failureText = kCounterNotSaved;
        return std::nullopt;
    }
    rs.CloseQuery();
    return id;
}

bool FinishPartnerIdRun(CADODataBase& db, PartnerIdRun& run, std::string& failureText) {
    const PartnerIdRun done = run;
    run = {};
    const auto advanced = [](const PartnerIdRun::Counter& c) {
        return c.open && c.next != c.stored;
    };
    if (!advanced(done.suppliers) && !advanced(done.customers))
        return true;
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kCounters)) {
        failureText = kNoCounterTable;
        return false;
    }
    // The batch's first row wrote the counter row: it is there unless something removed it.
    if (rs.RowCount() <= 0) {
        failureText = kCounterNotSaved;
        return false;
    }
    rs.ToFirst();
    rs.BeginEdit();
    bool ok = true;
    if (advanced(done.suppliers))
        ok = rs.WriteField("clientin", done.suppliers.next) && ok;
    if (advanced(done.customers))
        ok = rs.WriteField("clientout", done.customers.next) && ok;
    if (!ok || !rs.SaveRow()) {
        rs.CancelRow();
        failureText = kCounterNotSaved;
        return false;
    }
    return true;
}

PartnerResult AddPartner(CADODataBase& db, bool fundTablesPresent, PartnerType type,
                         const Partner& partner, const std::vector<std::string>& shownNames,
                         PartnerIdRun* run) {
    PartnerResult r;
    const std::string& name = partner.Name();
    if (name.empty()) {
        r.text = kNameRequired;
        return r;
    }
    if (ContainsName(shownNames, name)) {
        r.text = kDuplicate;
        return r;
    }
    // The lookup, the id and the new row in one transaction under the write lock: two machines
    // never add the same name, and a partner that is not added uses no id.
    TransactionGuard tx(db);
    if (!tx.Active()) {
        r.text = kAddFailed + tx.FailureText();
        return r;
    }
    // Not only the rows shown: after a search, a partner that is not shown still counts. The
    // rows of the name are read once: they are checked, and the new row is appended through them.
    CADORecordset rs(db);
    std::optional<bool> exists;
    if (rs.OpenQuery(PartnersNamedText(type), 0, {name}))
        exists = RowsHoldName(rs, name);
    if (exists.value_or(false)) {
        r.text = kDuplicate;
        return r;
    }
    if (HasForbiddenNameCharacter(name)) {
        r.text = kForbidden;
        return r;
    }
    if (!fundTablesPresent) {
        r.text = kUpgrade;
        return r;
    }
    if (!exists) {  // the table could not be read, so it cannot be written either
        r.text = kAddFailed;
        return r;
    }

    std::string failure;
    PartnerIdRun::Counter* counter = run ? &run->Of(type) : nullptr;
    const auto id = counter && counter->open ? std::optional<long>(counter->next)
                                             : TakePartnerId(db, type, failure);
    if (!id) {
        r.text = failure;
        return r;
    }
    // Nothing reads the new row here: its id is the one just taken.
    rs.SetReadBackAppended(false);
    if (!rs.BeginAppend()) {
        r.text = kNoNewRow;
        return r;
    }
    const auto& columns = PartnerColumns();
    if (!rs.WriteField(columns[0], name)) {
        rs.CancelRow();
        r.text = kNameNotWritten;
        return r;
    }
    for (int i = 1; i < kPartnerFieldCount; ++i) rs.WriteField(columns[i], partner.fields[i]);
    rs.WriteField("clientid", *id);
    if (!rs.SaveRow()) {
        r.text = kAddFailed;
        return r;
    }
    rs.CloseQuery();
    if (!tx.Commit()) {
        r.text = kAddFailed + tx.FailureText();
        return r;
    }
    if (counter) {
        if (!counter->open)
            counter->stored = *id + 1;  // what TakePartnerId wrote
        counter->open = true;
        counter->next = *id + 1;
    }
    r.newId = *id;
    r.ok = true;
    r.text = kAdded;
    return r;
}

PartnerResult ChangePartner(CADODataBase& db, PartnerType type, const std::string& oldName,
                            const Partner& partner, const std::vector<std::string>& shownNames,
                            int selectedRow, const Partner* asRead) {
    PartnerResult r;
    const std::string& name = partner.Name();
    if (name.empty()) {
        r.text = kNameRequired;
        return r;
    }
    if (selectedRow < 0) {
        r.text = kNoSelection;
        return r;
    }
    if (ContainsNameExcept(shownNames, name, selectedRow)) {
        r.text = kDuplicate;
        return r;
    }
    // The lookups and the change under one write lock.
    TransactionGuard tx(db);
    if (!tx.Active()) {
        r.text = kChangeFailed + tx.FailureText();
        return r;
    }
    // A new name that a partner hidden by a search already has is a duplicate as well.
    if (name != oldName && PartnerNameExists(db, type, name).value_or(false)) {
        r.text = kDuplicate;
        return r;
    }
    if (HasForbiddenNameCharacter(name)) {
        r.text = kForbidden;
        return r;
    }
    r.text = kChangeFailed;
    CADORecordset rs(db);
    if (!rs.OpenQuery(PartnersNamedText(type), 0, {oldName}))
        return r;
    if (rs.RowCount() <= 0)
        return r;
    rs.ToFirst();
    if (!master::SeekName(rs, oldName)) {
        if (asRead)
            r.text = master::kChangedByOther;  // renamed or deleted since the form read it
        return r;
    }
    const auto& columns = PartnerColumns();
    if (asRead) {
        // Under the write lock: the row must still be what the form read.
        Partner now;
        for (int i = 0; i < kPartnerFieldCount; ++i)
            if (!rs.ReadField(columns[i], now.fields[i]))
                now.fields[i].clear();
        if (now.fields != asRead->fields) {
            r.text = master::kChangedByOther;
            r.current = std::move(now);
            return r;
        }
    }
    rs.BeginEdit();
    if (!rs.WriteField(columns[0], name)) {
        rs.CancelRow();
        r.text = kChangeNameNotWritten;
        return r;
    }
    for (int i = 1; i < kPartnerFieldCount; ++i) rs.WriteField(columns[i], partner.fields[i]);
    if (!rs.SaveRow())
        return r;
    rs.CloseQuery();
    if (!tx.Commit()) {
        r.text = kChangeFailed + tx.FailureText();
        return r;
    }
    r.ok = true;
    r.text = kChanged;
    return r;
}

std::string DeletePartnerPrecheck(const std::string& name, bool hasSelection) {
    if (name.empty())
        return kNameRequired;
    if (!hasSelection)
        return kNoSelection;
    return {};
}

PartnerResult DeletePartner(CADODataBase& db, PartnerType type, const std::string& name,
                            bool hasSelection) {
    PartnerResult r;
    r.text = DeletePartnerPrecheck(name, hasSelection);
    if (!r.text.empty())
        return r;
    r.ok = DeleteRowByKey(db, {PartnersNamedText(type), {name}, "name", name}) ==
           DeleteOutcome::Deleted;
    r.text = r.ok ? kDeleted : kDeleteFailed;
    return r;
}

ReportTable BuildPartnerListReport(CADODataBase& db, PartnerType type, std::string* error) {
    ReportTable t;
    t.columns.push_back({"名称", Align::Left, 200});
    t.columns.push_back({"联系人", Align::Center, 80});
    for (const char* h : {"职务", "电话1", "电话2", "手机1", "手机2", "小灵通", "传真", "邮编"}) {
        t.columns.push_back({h, Align::Center, 100});
    }
    t.columns.push_back({"地址", Align::Left, 200});
    for (const char* h : {"开户行", "帐号", "税号", "站点", "Email1", "Email2"}) {
        t.columns.push_back({h, Align::Left, 150});
    }
    bool read = true;
    for (const auto& p : ListPartners(db, type, &read)) {
        t.rows.emplace_back(p.fields.begin(), p.fields.end());
    }
    if (!read && error)
        *error = std::string("无法读取") + (type == PartnerType::Customer ? "客户" : "供应商") +
                 "资料。";
    t.title = type == PartnerType::Customer ? "客户清单" : "供应商清单";
    t.printMode = kPartnerListPrintMode;
    return t;
}

}  // namespace kestrel
