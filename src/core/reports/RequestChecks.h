#pragma once
// What a report request may not ask: an end before its start, a lower bound above the upper one,
// a lookup without its number, a partner's or a goods's report without the partner or the goods.
// The query dialogs show the message and put the focus on the field named; kestrel-admin report
// refuses the same requests (exit 2).
#include <string>

#include "core/reports/ReportRequest.h"

namespace kestrel {

// The field a refusal is about, for the dialog to focus.
enum class RequestField { None, Start, End, Low, High, Voucher, Batch, Partner, Goods };

struct RequestProblem {
    std::string message;  // empty: the request may be made
    RequestField field = RequestField::None;
    explicit operator bool() const { return !message.empty(); }
};

inline constexpr const char* kEndBeforeStartText = "终止日期必须大于起始日期！";
inline constexpr const char* kEndMonthBeforeStartText = "终止月必须大于起始月！";
inline constexpr const char* kEndYearBeforeStartText = "终止年必须大于起始年！";
inline constexpr const char* kLowAboveHighText = "下限不能大于上限！";
inline constexpr const char* kNoVoucherText = "请输入单据号！";
inline constexpr const char* kNoBatchText = "请输入批次号！";
inline constexpr const char* kNoPartnerText = "请先选择一个往来单位！";
inline constexpr const char* kNoGoodsText = "请先选择一个货品名称！";

// The checks of the period and the range of any request (equal values pass).
RequestProblem CheckRequestPeriod(const ReportRequest& request);
// A report of one partner or one goods needs it named (the stock report, whose goods are
// optional, excepted): without, it would be an empty report titled " 供货明细表".
RequestProblem CheckRequestConditions(const ReportRequest& request);
// The period and condition checks and, as the lookup dialog asks, a voucher or batch number that is
// not empty (the command line may ask for the lines without a number).
RequestProblem CheckDialogRequest(const ReportRequest& request);

}  // namespace kestrel
