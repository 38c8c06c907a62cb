/*
 * Finds the first reason to refuse a report request and returns it as a message with the field to
 * focus. An empty problem converts to false, which lets the dialog check chain the period and
 * condition checks and stop at the first hit.
 */
#include "core/reports/RequestChecks.h"

#include <tuple>

namespace kestrel {

namespace {

// The tie compares year, then month, then day and leaves out the time: 08:00 is not before 23:00
// of the same day, so a one-day period passes.
bool DayBefore(const DateTime& a, const DateTime& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

// An unknown number counts as having no period, so it passes here; RunReport refuses it.
ReportPeriod PeriodOf(const ReportRequest& r) {
    if (const ReportInfo* kind = FindReport(r.request))
        return kind->period;
    return ReportPeriod::None;
}

}  // namespace

RequestProblem CheckRequestPeriod(const ReportRequest& r) {
    switch (PeriodOf(r)) {
        case ReportPeriod::Dates:
            if (DayBefore(r.to, r.from))
                return {kEndBeforeStartText, RequestField::End};
            break;
        case ReportPeriod::DaysOfMonth:
            if (r.lastDay < r.firstDay)
                return {kEndBeforeStartText, RequestField::End};
            break;
        case ReportPeriod::MonthsOfYear:
            if (r.lastMonth < r.firstMonth)
                return {kEndMonthBeforeStartText, RequestField::End};
            break;
        case ReportPeriod::Years:
            if (r.lastYear < r.firstYear)
                return {kEndYearBeforeStartText, RequestField::End};
            break;
        case ReportPeriod::None:
            break;
    }
    if (r.request == kInquireRange && r.low > r.high)
        return {kLowAboveHighText, RequestField::High};
    return {};
}

RequestProblem CheckRequestConditions(const ReportRequest& r) {
    const ReportInfo* kind = FindReport(r.request);
    if (!kind)
        return {};
    if (kind->conditions.partner != PartnerChoice::None && r.partner.empty())
        return {kNoPartnerText, RequestField::Partner};
    if (kind->conditions.goods && kind->id != ReportId::Stock && r.goods.empty())
        return {kNoGoodsText, RequestField::Goods};
    return {};
}

// The order decides which message appears when several things are wrong: period or range, then
// partner or goods, then the lookup's number.
RequestProblem CheckDialogRequest(const ReportRequest& r) {
    if (RequestProblem p = CheckRequestPeriod(r))
        return p;
    if (RequestProblem p = CheckRequestConditions(r))
        return p;
    if (r.request == kVoucherLookup && r.voucher.empty())
        return {kNoVoucherText, RequestField::Voucher};
    if (r.request == kBatchLookup && r.batch.empty())
        return {kNoBatchText, RequestField::Batch};
    return {};
}

}  // namespace kestrel
