#pragma once
// The print preview of a job ("打印预览"): its pages as they come out of the printer (or the PDF
// file where there is no printer), each drawn when it is looked at. A listing of thousands of
// pages thus opens at once and holds only the few pages last shown. Buttons for the first,
// previous, next and last page and the page number; zoom to the width or the whole page, in and
// out; portrait or landscape; print; export as PDF; close.
#include <QDialog>
#include <QImage>
#include <QPicture>
#include <map>
#include <memory>

#include "gui/print/PrintJob.h"

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace kestrel {

class CPrintPreviewDlg : public QDialog {
    Q_OBJECT
public:
    // The job and the printer must outlive the dialog; the printer's paper, orientation and
    // resolution are the pages'.
    CPrintPreviewDlg(const PrintJob& job, QPrinter& printer, QWidget* parent = nullptr);
    ~CPrintPreviewDlg() override;

    // The job previewed.
    const PrintJob& Job() const { return job_; }
    int PageCount() const { return paging_.pages; }
    int CurrentPage() const { return current_; }
    // Shows the page (clamped to 1..PageCount).
    void ShowPage(int page);
    void SetLandscape(bool landscape);
    bool Landscape() const;
    // How many times a page was drawn, and how many drawn pages are kept, since opening.
    int PagesDrawn() const { return drawn_; }
    int PagesKept() const { return static_cast<int>(pages_.size()); }

    QSize PageSize() const { return pageSize_; }
    // The current page at the zoom, as shown (drawn once for each page and zoom).
    const QImage& ShownPage();
    // Device pixels of the page per screen pixel shown.
    double Zoom() const { return zoom_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The zoom follows the room the page has.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Fit { Width, WholePage, None };
    void Lay();  // paging and page size from the printer
    // The drawn picture of a page, in the printer's device pixels (kept for the next pages
    // asked for: only a few are).
    const QPicture& Page(int page);
    void ApplyZoom();
    void UpdateControls();

    const PrintJob& job_;
    QPrinter& printer_;
    JobPaging paging_;
    QSize pageSize_;
    int dpiX_ = 300, dpiY_ = 300;
    int current_ = 1;
    int drawn_ = 0;
    std::map<int, std::unique_ptr<QPicture>> pages_;
    std::vector<int> recent_;  // kept pages, the last shown at the back
    Fit fit_ = Fit::Width;
    double zoom_ = 0.1;
    QImage shown_;
    int shownPage_ = 0;
    double shownZoom_ = 0;

    QScrollArea* scroll_ = nullptr;
    QWidget* canvas_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QAction* portrait_ = nullptr;
    QAction* landscape_ = nullptr;
};

}  // namespace kestrel
