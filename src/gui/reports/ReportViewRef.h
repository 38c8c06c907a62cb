#pragma once
// The report view a form works with. The main window makes a new report view each time the
// right-hand pane comes back from the chart view, so a modeless form opened earlier reaches
// the view through the main window's slot, which always holds the view shown now (none while
// the chart view is shown). The slot is shared, so a form that outlives the main window's
// members (closing while the window is destroyed) still reads it safely. Made from a plain
// pointer (a form opened on its own, in a test) it stays with that one view while it lives.
#include <QPointer>
#include <cstddef>
#include <memory>

#include "gui/reports/CDepotView.h"

namespace kestrel {

class ReportViewRef {
public:
    ReportViewRef() = default;
    ReportViewRef(std::nullptr_t) {}
    ReportViewRef(CDepotView* view) : fixed_(view) {}
    using Slot = std::shared_ptr<QPointer<CDepotView>>;
    explicit ReportViewRef(Slot slot) : slot_(std::move(slot)) {}

    CDepotView* get() const { return slot_ ? slot_->data() : fixed_.data(); }
    operator CDepotView*() const { return get(); }
    CDepotView* operator->() const { return get(); }

private:
    QPointer<CDepotView> fixed_;
    Slot slot_;
};

}  // namespace kestrel
