#pragma once
// Whatever 打印, 打印预览, 导出为PDF and 导出到Excel act on: the report view, the chart view, the
// stock forms and the partner form. Each gives what the print engine and the exporter need (the
// print job, the report value); the main window asks the one the user worked in last, and a
// form's own print buttons ask their form.
#include <memory>

#include "core/common/CompactReport.h"
#include "gui/print/PrintJob.h"

class QWidget;

namespace kestrel {

struct AppState;

class PrintableSource {
public:
    PrintableSource() = default;
    PrintableSource(const PrintableSource&) = delete;
    PrintableSource& operator=(const PrintableSource&) = delete;
    virtual ~PrintableSource() = default;

    // The pages of 打印, 打印预览 and 导出为PDF, as a job for the print engine.
    virtual PrintJob SourcePrintJob() = 0;
    // The report 导出到Excel writes; null for a source that has none (a voucher, a card).
    virtual const CompactReport* SourceReport() const { return nullptr; }

    // The commands over them: the print engine and the report export. The chart view, which lays
    // out its own page and exports a picture, makes its own.
    virtual void PrintSource(QWidget* parent, bool askFirst);
    virtual void PreviewSource(QWidget* parent);
    virtual void WriteSourcePdf(QWidget* parent);
    virtual bool CanExportSource() const { return SourceReport() != nullptr; }
    virtual void ExportSource(QWidget* parent);

private:
    friend class SourceRef;
    // Expires when the source's own destructor runs, before its window's widgets are taken down.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A reference to a source that reads as null once the source is gone. A QPointer to the source's
// widget is not enough: it is cleared only at the end of the widget's destruction, and the focus
// moves (and the command states are asked) while the window's widgets are taken down, when the
// source's part of the object no longer exists.
class SourceRef {
public:
    SourceRef() = default;
    explicit SourceRef(PrintableSource* source)
        : source_(source), alive_(source ? source->alive_ : nullptr) {}
    PrintableSource* get() const { return alive_.expired() ? nullptr : source_; }

private:
    PrintableSource* source_ = nullptr;
    std::weak_ptr<int> alive_;
};

// The page heading of every printed page: the company profile as stored now, and today.
PageHeading CurrentPageHeading(AppState& state);

// The parent of the print dialogs and the preview a form opens: the main window that owns it, or
// the form when it stands alone.
QWidget* PrintDialogParent(QWidget* form);

}  // namespace kestrel
