/*
 * Shows a print job page by page on screen, laid out with the printer's own size and resolution.
 * Lay reads these from the printer, works out the paging and calls ApplyZoom, which sets the zoom,
 * sizes the canvas and asks for a repaint. Painting then pulls the rest: the canvas asks for
 * ShownPage, which plays the recorded picture that Page draws or finds among the few it keeps.
 * Page turns change current_ and end in UpdateControls, which brings the buttons and the number
 * box into line. After a change to the printer's paper or orientation, Lay must run again, since
 * all kept pictures and images depend on it.
 */
#include "gui/print/CPrintPreviewDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrel {

namespace {

constexpr int kMargin = 16;       // grey around the page, in screen pixels
// Page drops the page asked for longest ago beyond this count: after pages 1, 2, 3, 4 and 5, page
// 1 is drawn anew when next shown.
constexpr size_t kPagesKept = 4;  // drawn pages kept for going back and forth

// A picture that a page is drawn on as on the printer: the page engine reads the printer's size
// and resolution from it, so that the preview lays the page out exactly as the print does.
class PagePicture : public QPicture {
public:
    PagePicture(QSize size, int dpiX, int dpiY) : size_(size), dpiX_(dpiX), dpiY_(dpiY) {}

protected:
    // The millimetres are worked out from pixels and resolution so that the metrics agree with
    // each other: 2480 pixels at 300 dpi give 2480 * 25.4 / 300, rounded to 210 mm. The divisions
    // need a resolution above zero, which Lay ensures.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                return qRound(size_.width() * 25.4 / dpiX_);
            case PdmHeightMM:
                return qRound(size_.height() * 25.4 / dpiY_);
            case PdmDpiX:
            case PdmPhysicalDpiX:
                return dpiX_;
            case PdmDpiY:
            case PdmPhysicalDpiY:
                return dpiY_;
            default:
                return QPicture::metric(m);
        }
    }

private:
    QSize size_;
    int dpiX_, dpiY_;
};

// The page shown, on grey, at the dialog's zoom.
class PreviewCanvas : public QWidget {
public:
    explicit PreviewCanvas(CPrintPreviewDlg* dialog) : dialog_(dialog) {
        // paintEvent fills the whole widget itself, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const double zoom = dialog_->Zoom();
        // Rounded as in ShownPage, so that the shadow has the size of the image laid over it.
        const QSize shown(qRound(dialog_->PageSize().width() * zoom),
                          qRound(dialog_->PageSize().height() * zoom));
        // Centred while there is room, but with at least the margin on the left: a canvas 900 wide
        // and a page 600 wide give a left edge of 150.
        const QRect page(std::max(kMargin, (width() - shown.width()) / 2), kMargin, shown.width(),
                         shown.height());
        painter.fillRect(page.translated(3, 3), QColor(0x40, 0x40, 0x40));
        painter.drawImage(page.topLeft(), dialog_->ShownPage());
    }

private:
    // Not owned. Page size, zoom and image are read from the dialog at each paint, so the canvas
    // has no state to keep up to date.
    CPrintPreviewDlg* dialog_;
};

}  // namespace

CPrintPreviewDlg::CPrintPreviewDlg(const PrintJob& job, QPrinter& printer, QWidget* parent)
    : QDialog(parent), job_(job), printer_(printer) {
    setWindowTitle(QStringLiteral("打印预览"));
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    first_ = bar->addAction(QStringLiteral("首页"), this, [this] { ShowPage(1); });
    previous_ = bar->addAction(QStringLiteral("上一页"), this, [this] { ShowPage(current_ - 1); });
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("pageNumber"));
    // Without this, typing 120 would show pages 1 and 12 on the way.
    pageBox_->setKeyboardTracking(false);
    bar->addWidget(pageBox_);
    pageCountLabel_ = new QLabel(bar);
    bar->addWidget(pageCountLabel_);
    next_ = bar->addAction(QStringLiteral("下一页"), this, [this] { ShowPage(current_ + 1); });
    last_ = bar->addAction(QStringLiteral("末页"), this, [this] { ShowPage(PageCount()); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("适合宽度"), this, [this] {
        fit_ = Fit::Width;
        ApplyZoom();
    });
    bar->addAction(QStringLiteral("整页"), this, [this] {
        fit_ = Fit::WholePage;
        ApplyZoom();
    });
    bar->addAction(QStringLiteral("放大"), this, [this] {
        fit_ = Fit::None;
        // ApplyZoom limits the result. Setting the fit to None first keeps it from being replaced
        // there by a fitted zoom.
        zoom_ *= 1.25;
        ApplyZoom();
    });
    bar->addAction(QStringLiteral("缩小"), this, [this] {
        fit_ = Fit::None;
        zoom_ /= 1.25;
        ApplyZoom();
    });
    bar->addSeparator();
    // The group is exclusive, so checking one orientation in UpdateControls unchecks the other.
    auto* orientation = new QActionGroup(this);
    portrait_ = bar->addAction(QStringLiteral("纵向"), this, [this] { SetLandscape(false); });
    landscape_ = bar->addAction(QStringLiteral("横向"), this, [this] { SetLandscape(true); });
    for (QAction* a : {portrait_, landscape_}) {
        a->setCheckable(true);
        orientation->addAction(a);
    }
    bar->addSeparator();
    QAction* print = bar->addAction(QStringLiteral("打印"), this, [this] {
        // The printer gets the orientation shown here.
        ChosenPageLayout().setOrientation(printer_.pageLayout().orientation());
        PrintToPrinter(job_, this, true, Landscape() ? 2 : 1);
    });
    print->setObjectName(QStringLiteral("print"));
    QAction* pdf = bar->addAction(QStringLiteral("导出为PDF"), this, [this] {
        // The file gets the paper and orientation shown here.
        ChosenPageLayout().setPageSize(printer_.pageLayout().pageSize());
        ChosenPageLayout().setOrientation(printer_.pageLayout().orientation());
        const QPageLayout shown = ChosenPageLayout();
        ExportJobAsPdf(job_, this, &shown);
    });
    pdf->setObjectName(QStringLiteral("exportPdf"));
    bar->addSeparator();
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::reject);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new PreviewCanvas(this);
    scroll_->setWidget(canvas_);
    // Tells eventFilter when the room for the page changes. The loop over all children further
    // down installs the same filter again, but Qt keeps a filter once for each object, so no event
    // comes twice.
    scroll_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != current_)
            ShowPage(page);
    });
    // PageUp and PageDown turn one page whatever has the focus: the page number box and the
    // scroll area would otherwise take them (ten pages, or a scroll).
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    resize(900, 700);
    // Comes last because it ends in UpdateControls, which uses the number box, the label and the
    // actions made above.
    Lay();
}

CPrintPreviewDlg::~CPrintPreviewDlg() = default;

void CPrintPreviewDlg::Lay() {
    pages_.clear();
    recent_.clear();
    // Needed although ShownPage compares page and zoom: after a new layout both may be the same
    // while the page looks different.
    shown_ = QImage();
    // At least 1 in each direction, since ApplyZoom divides by the page size and PagePicture by
    // the resolution.
    pageSize_ = QSize(std::max(1, printer_.width()), std::max(1, printer_.height()));
    dpiX_ = std::max(1, printer_.logicalDpiX());
    dpiY_ = std::max(1, printer_.logicalDpiY());
    {
        // Only measured on, then thrown away. It has the metrics of the pictures made in Page, so
        // the page breaks found here hold for them. The painter is declared after the picture and
        // so ends before it goes.
        PagePicture probe(pageSize_, dpiX_, dpiY_);
        QPainter painter(&probe);
        paging_ = PagingOf(job_, painter, Landscape() ? 2 : 1);
    }
    // Keeps the reader's page if the new paging still has it, else the last one. A job with no
    // pages stays at 1.
    current_ = std::clamp(current_, 1, std::max(1, paging_.pages));
    ApplyZoom();
}

// Draws a page on first request and keeps its picture. The reference returned holds until the page
// is dropped or Lay clears the pictures, so it should be used at once.
const QPicture& CPrintPreviewDlg::Page(int page) {
    page = std::clamp(page, 1, std::max(1, paging_.pages));
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        auto picture = std::make_unique<PagePicture>(pageSize_, dpiX_, dpiY_);
        {
            // The inner block ends the painter, and with it the recording, before the picture is
            // stored and played.
            QPainter painter(picture.get());
            RenderJobPage(job_, painter, Landscape() ? 2 : 1, page, paging_);
        }
        ++drawn_;
        it = pages_.emplace(page, std::move(picture)).first;
    }
    // The page goes to the back of the kept ones; the oldest goes when there are too many.
    recent_.erase(std::remove(recent_.begin(), recent_.end(), page), recent_.end());
    recent_.push_back(page);
    // The page just asked for is at the back, so the one returned below is never dropped here.
    while (recent_.size() > kPagesKept) {
        pages_.erase(recent_.front());
        recent_.erase(recent_.begin());
    }
    return *pages_.at(page);
}

const QImage& CPrintPreviewDlg::ShownPage() {
    if (shownPage_ != current_ || shownZoom_ != zoom_ || shown_.isNull()) {
        // The page's picture is played onto an image of the shown size; a widget's painter
        // (with its own clip and offset) does not replay a picture's clipping faithfully.
        const QSize size(std::max(1, qRound(pageSize_.width() * zoom_)),
                         std::max(1, qRound(pageSize_.height() * zoom_)));
        // Drawn at twice the shown size (never above the printer's own) and then
        // scaled down smoothly: text played straight onto a small image smears its bold
        // strokes, which the paper does not show.
        const double scale = std::clamp(1.0 / std::max(zoom_, 1e-6), 1.0, 2.0);
        // With a page 2480 wide, zoom 0.3 gives a shown width of 744 and a scale of 2, so this
        // image is 1488 wide. At zoom 0.8 the scale is 1.25, the printer's own size; from zoom 1
        // up it is 1 and nothing is scaled down.
        QImage large(QSize(qRound(size.width() * scale), qRound(size.height() * scale)),
                     QImage::Format_RGB32);
        large.fill(Qt::white);
        {
            QPainter painter(&large);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.scale(zoom_ * scale, zoom_ * scale);
            painter.drawPicture(0, 0, Page(current_));
        }
        shown_ =
            scale > 1 ? large.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : large;
        shownPage_ = current_;
        shownZoom_ = zoom_;
    }
    return shown_;
}

// The buttons and keys pass current_ plus or minus 1 unchecked and rely on the clamp. The controls
// are updated even when the page stays the same.
void CPrintPreviewDlg::ShowPage(int page) {
    const int wanted = std::clamp(page, 1, std::max(1, paging_.pages));
    if (wanted != current_) {
        current_ = wanted;
        scroll_->verticalScrollBar()->setValue(0);
    }
    UpdateControls();
    canvas_->update();
}

bool CPrintPreviewDlg::Landscape() const {
    return printer_.pageLayout().orientation() == QPageLayout::Landscape;
}

// Changes the caller's printer, not a copy. The page breaks differ on the turned paper, so the old
// page number means nothing there and the preview starts again at page 1.
void CPrintPreviewDlg::SetLandscape(bool landscape) {
    if (landscape == Landscape()) {
        UpdateControls();
        return;
    }
    printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    current_ = 1;
    Lay();
}

void CPrintPreviewDlg::ApplyZoom() {
    const QSize room = scroll_->viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
    // A viewport 900 wide leaves 868 after the margins; for a page 2480 wide that is a zoom of
    // 0.35. The floor of 50 keeps the zoom positive in a tiny window.
    const double byWidth = double(std::max(50, room.width())) / pageSize_.width();
    const double byHeight = double(std::max(50, room.height())) / pageSize_.height();
    if (fit_ == Fit::Width)
        zoom_ = byWidth;
    else if (fit_ == Fit::WholePage)
        zoom_ = std::min(byWidth, byHeight);
    // At most 4,000 screen pixels across: the shown page is one image of that size.
    zoom_ = std::clamp(zoom_, 0.01, std::max(0.01, 4000.0 / pageSize_.width()));
    // At least as wide as the viewport, so that paintEvent can centre a narrow page.
    canvas_->resize(
        std::max(room.width() + 2 * kMargin, qRound(pageSize_.width() * zoom_) + 2 * kMargin),
        qRound(pageSize_.height() * zoom_) + 2 * kMargin);
    UpdateControls();
    canvas_->update();
}

void CPrintPreviewDlg::UpdateControls() {
    // setRange and setValue can both change the value, and the signal would call ShowPage from
    // within its own update. The range is set first because setValue is clamped to it.
    const QSignalBlocker block(pageBox_);
    pageBox_->setRange(1, std::max(1, paging_.pages));
    pageBox_->setValue(current_);
    pageCountLabel_->setText(QStringLiteral(" / %1 ").arg(paging_.pages));
    first_->setEnabled(current_ > 1);
    previous_->setEnabled(current_ > 1);
    next_->setEnabled(current_ < paging_.pages);
    last_->setEnabled(current_ < paging_.pages);
    (Landscape() ? landscape_ : portrait_)->setChecked(true);
}

// Reached when the dialog itself has the focus or a child leaves the key unused. Ctrl is needed
// for Home and End; all other keys go to QDialog, where Escape closes.
void CPrintPreviewDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageDown:
            ShowPage(current_ + 1);
            return;
        case Qt::Key_PageUp:
            ShowPage(current_ - 1);
            return;
        case Qt::Key_Home:
            if (event->modifiers() & Qt::ControlModifier) {
                ShowPage(1);
                return;
            }
            break;
        case Qt::Key_End:
            if (event->modifiers() & Qt::ControlModifier) {
                ShowPage(PageCount());
                return;
            }
            break;
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

// Qt sends ShortcutOverride ahead of the key press. Accepting it claims the key from any shortcut,
// but the page turns on the press alone, or one stroke would turn two pages.
bool CPrintPreviewDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) {
            if (event->type() == QEvent::KeyPress)
                ShowPage(current_ + (key->key() == Qt::Key_PageDown ? 1 : -1));
            event->accept();
            return true;
        }
    }
    // A zoom chosen by hand stays as it is when the window is resized. The event is not swallowed,
    // so the viewport still handles it.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fit_ != Fit::None)
        ApplyZoom();
    return QDialog::eventFilter(watched, event);
}

}  // namespace kestrel
