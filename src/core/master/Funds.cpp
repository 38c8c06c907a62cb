/*
 * Lists, adds, changes and deletes the dated amounts of suppliers and customers, with one set of
 * functions serving both tables through FundTableName. The prechecks touch no database and settle
 * whether the form may go on to its question; the change or delete call follows. Results start as
 * stopped and are released only on success, so an early return is a refusal carrying whatever text
 * was set. A change runs in a transaction and can be checked against the entry as read earlier,
 * while an add saves a single row without a guard here.
 */
#include "core/master/Funds.h"

#include <cmath>
#include <cstdlib>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/DeleteByKey.h"
#include "core/data/QueryTexts.h"
#include "core/data/TransactionGuard.h"
#include "core/master/MasterCommon.h"

namespace kestrel {

using master::Format;
using namespace fund_text;

const char* FundTableName(PartnerType side) {
    return side == PartnerType::Customer ? "fundout" : "fundin";
}

std::string FormatFundDate(const DateTime& d) {
    return Format("%d年%02d月%02d日", d.year, d.month, d.day);
}

std::string FormatMoney(double value) {
    return Format("%.02lf", value);
}

std::string FormatAmountForEdit(double value) {
    std::string s = Format("%.15g", value);
    // Fifteen digits keep 0.1 readable, but lose some values: 0.1 + 0.2 prints as 0.3, which reads
    // back as a different number, so seventeen digits are used and give 0.30000000000000004.
    if (std::strtod(s.c_str(), nullptr) != value)
        s = Format("%.17g", value);
    return s;
}

bool IsZeroAmount(double value) {
    // The bounds are exclusive and far below one cent, so rounding residue counts as zero while
    // 0.01 does not.
    return value > -1e-11 && value < 1e-11;
}

// Adds what the rows display rather than what is stored, so the total agrees with the visible
// column: three amounts of 1.004 shown as 1.00 give 3, not 3.012.
double SumShownAmounts(const std::vector<std::string>& amountTexts) {
    double sum = 0;
    for (const auto& t : amountTexts) sum += master::LeadingNumber(t);
    return sum;
}

// A field that cannot be read keeps its default. LoadFundEntry and the check in ChangeFundEntry
// both read through here, so an untouched row compares equal, defaults included.
static FundEntry ReadEntry(CADORecordset& rs) {
    FundEntry e;
    DateTime d;
    if (rs.ReadField("date", d))
        e.date = d;
    rs.ReadField("total", e.total);
    rs.ReadField("remark", e.remark);
    long no = 0;
    if (rs.ReadField("no", no))
        e.no = no;
    return e;
}

std::vector<FundEntry> ListFundEntries(CADODataBase& db, PartnerType side,
                                       const std::string& clientIdText, const DateTime& start,
                                       const DateTime& end) {
    std::vector<FundEntry> out;
    const std::string text = query::FillQuery(query::kFundPeriod, FundTableName(side),
                                              master::StartOfDayLiteral(start).c_str(),
                                              master::EndOfDayLiteral(end).c_str());
    CADORecordset rs(db);
    // The partner id travels as a bound parameter, while the table name and the day limits are
    // already part of the text. A failed query returns an empty list, just like a period without
    // entries.
    if (!rs.OpenQuery(text, 0, {clientIdText}))
        return out;
    const long n = rs.RowCount();
    if (n > 0) {
        rs.ToFirst();
        for (long i = 0; i < n && !rs.AtEnd(); ++i) {
            out.push_back(ReadEntry(rs));
            rs.ToNext();
        }
    }
    rs.CloseQuery();
    return out;
}

static std::string EntryQuery(PartnerType side, long no) {
    return query::FillQuery(query::kFundEntry, FundTableName(side), no);
}

std::optional<FundEntry> LoadFundEntry(CADODataBase& db, PartnerType side, long no) {
    CADORecordset rs(db);
    if (!rs.OpenQuery(EntryQuery(side, no)))
        return std::nullopt;
    std::optional<FundEntry> e;
    if (rs.RowCount() > 0) {
        rs.ToFirst();
        e = ReadEntry(rs);
    }
    rs.CloseQuery();
    return e;
}

// Drops the time of day, so 14:30 on 5 January is stored as that day's 00:00:00.
static DateTime DayOf(const DateTime& d) {
    return DateTime::Make(d.year, d.month, d.day);
}

FundResult AddFundEntry(CADODataBase& db, PartnerType side, double amount, bool partnerSelected,
                        long clientId, const std::string& partnerName, const DateTime& date,
                        const std::string& remark) {
    FundResult r;
    r.stop = true;
    // The amount is tested before the partner, so a zero amount is reported even with no partner
    // selected. A missing partner then stops the add without a text.
    if (IsZeroAmount(amount)) {
        r.text = kZero;
        return r;
    }
    if (!partnerSelected)
        return r;
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::FillQuery(query::kTable, FundTableName(side)))) {
        r.text = kAddOpenFailed;
        return r;
    }
    const DateTime day = DayOf(date);
    bool saved = rs.BeginAppend();
    if (saved) {
        rs.WriteField("date", day);
        rs.WriteField("total", amount);
        rs.WriteField("remark", remark);
        // The partner id as its decimal text, at full width (a 2-byte value would wrap beyond
        // 32,767 partners and tie the entry to another partner).
        rs.WriteField("clientid", Format("%ld", clientId));
        rs.WriteField("dz", 0);
        rs.WriteField("dzdate", day);
        saved = rs.SaveRow();
    }
    if (!saved) {
        r.text = Format(kAddFailed, partnerName.c_str());
        return r;
    }
    long no = 0;
    // The database assigns the number on saving, so it is read after SaveRow and before the query
    // is closed. If it cannot be read, the add still succeeds with number 0.
    rs.ReadField("no", no);
    rs.CloseQuery();
    r.done = true;
    r.stop = false;
    r.no = no;
    r.text = Format(kAdded, partnerName.c_str());
    return r;
}

// The order of the tests decides which text appears: a zero amount on the totals row reports the
// amount, not the row.
FundResult ChangeFundEntryPrecheck(double amount, bool entrySelected, bool totalsRowSelected) {
    FundResult r;
    r.stop = true;
    if (IsZeroAmount(amount)) {
        r.text = kZero;
    } else if (!entrySelected) {
        // nothing happens
    } else if (totalsRowSelected) {
        r.text = kTotalsNoChange;
    } else {
        r.stop = false;
    }
    return r;
}

FundResult ChangeFundEntry(CADODataBase& db, PartnerType side, long no, const DateTime& date,
                           double amount, const std::string& remark, const FundEntry* asRead) {
    FundResult r;
    r.stop = true;
    // The read and the change under one write lock, so the check below holds until the save.
    TransactionGuard tx(db);
    if (!tx.Active()) {
        r.text = kChangeFailed + tx.FailureText();
        return r;
    }
    CADORecordset rs(db);
    if (!rs.OpenQuery(EntryQuery(side, no))) {
        r.text = kChangeOpenFailed;
        return r;
    }
    if (rs.RowCount() <= 0) {
        // If the form had read the entry, a missing row means someone removed it since, so it is
        // reported as changed by another user, with current left empty.
        r.text = asRead ? master::kChangedByOther : kChangeNotFound;
        return r;
    }
    rs.ToFirst();
    if (asRead) {
        FundEntry now = ReadEntry(rs);
        // Compares date, total, remark and number exactly, so asRead should come from a loaded
        // entry; an amount rebuilt from its two-decimal display could differ and be refused.
        if (!(now == *asRead)) {
            r.text = master::kChangedByOther;
            r.current = std::move(now);
            return r;
        }
    }
    rs.BeginEdit();
    rs.WriteField("date", DayOf(date));
    rs.WriteField("total", amount);
    rs.WriteField("remark", remark);
    if (!rs.SaveRow()) {
        r.text = kChangeFailed;
        return r;
    }
    rs.CloseQuery();
    // The saved row counts only once the commit succeeds; until then a return lets the guard undo
    // it.
    if (!tx.Commit()) {
        r.text = kChangeFailed + tx.FailureText();
        return r;
    }
    r.done = true;
    r.stop = false;
    r.text = kChanged;
    return r;
}

FundResult DeleteFundEntryPrecheck(bool entrySelected, bool totalsRowSelected) {
    FundResult r;
    r.stop = true;
    if (!entrySelected) {
        // nothing happens
    } else if (totalsRowSelected) {
        r.text = kTotalsNoDelete;
    } else {
        r.stop = false;
    }
    return r;
}

FundResult DeleteFundEntry(CADODataBase& db, PartnerType side, long no) {
    FundResult r;
    r.stop = true;
    // Each outcome other than Deleted returns with its own text and stop still set; only Deleted
    // reaches the success lines below.
    switch (DeleteRowByKey(db, {EntryQuery(side, no)})) {
        case DeleteOutcome::Unreadable:
            r.text = kDeleteOpenFailed;
            return r;
        case DeleteOutcome::NotFound:
            r.text = kDeleteNotFound;
            return r;
        case DeleteOutcome::Failed:
            r.text = kDeleteFailed;
            return r;
        case DeleteOutcome::Deleted:
            break;
    }
    r.done = true;
    r.stop = false;
    r.text = kDeleted;
    return r;
}

}  // namespace kestrel
