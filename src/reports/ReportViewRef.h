#pragma once
// The report view a form works with. The main window makes a new report view each time the
// right-hand pane comes back from the chart view, so a modeless form opened earlier reaches
// the view through the main window's source, which always names the view shown now (none
// while the chart view is shown). Made from a plain pointer (a form opened on its own, in a
// test) it stays with that one view while the view lives.
#include <QPointer>
#include <cstddef>
#include <functional>

#include "reports/CDepotView.h"

namespace kestrel {

class ReportViewRef {
public:
    ReportViewRef() = default;
    ReportViewRef(std::nullptr_t) {}
    ReportViewRef(CDepotView* view) : fixed_(view) {}
    explicit ReportViewRef(std::function<CDepotView*()> source) : source_(std::move(source)) {}

    CDepotView* get() const { return source_ ? source_() : fixed_.data(); }
    operator CDepotView*() const { return get(); }
    CDepotView* operator->() const { return get(); }

private:
    QPointer<CDepotView> fixed_;
    std::function<CDepotView*()> source_;
};

}  // namespace kestrel
