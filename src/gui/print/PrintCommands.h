#pragma once
// The report view's printing: the print requests of the stock forms (1225, 1226) and the partner
// form (1235), and the commands 打印 (57607, 57608), 打印预览 (57609), 导出为PDF, 打印设置 and
// 打印格式, each with the view's current print mode.
#include <QString>
#include <functional>

#include "gui/print/PrintJob.h"

namespace kestrel {

struct AppState;
class CDepotView;
class StockVoucherForm;
class CClientDlg;

// The job the view's print mode asks for: the report or partner list shown, the voucher of the
// stock form or the card of the partner form that asked last, or the start page.
PrintJob JobOfView(const CDepotView& view, AppState& state);

// The voucher of a stock form as it prints.
VoucherPrintValue VoucherOfForm(const StockVoucherForm& form);

// A stock form's 打印 (preview false) and 预览: the print format is read (an older database
// without its table: "请先升级数据库！" and all columns), then the report view gets request
// 1225 or 1226 with the form. While the chart is shown instead, the voucher is printed or
// previewed directly and the chart stays (showReportView is no longer called).
void RequestVoucherPrint(StockVoucherForm& form, AppState& state, CDepotView* view,
                         const std::function<void()>& showReportView, bool preview);

// The report view of the main window that owns `widget`, for a form opened without one.
CDepotView* CurrentReportView(QWidget* widget);

}  // namespace kestrel
