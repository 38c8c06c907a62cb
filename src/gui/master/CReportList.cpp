/*
 * Sets up a read-only table with whole-row selection and reports the user's row choice through
 * rowChosen. Columns are added first, then rows, because a cell takes its alignment and icon when
 * SetText creates it. Mouse choices arrive through the clicked connection and keyboard choices
 * through keyPressEvent and currentChanged, so a row made current by program code raises no
 * signal. Choosing a row does not change the icons here; that takes a call to MarkRow.
 */
#include "gui/master/CReportList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "gui/ui/ControlId.h"

namespace kestrel {

QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}
std::string ToUtf8(const QString& s) {
    return s.toStdString();
}

// A small card; the marked one is filled and carries a check mark.
static QIcon MakeIcon(bool marked) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge = marked ? QColor(30, 110, 40) : QColor(90, 100, 130);
    const QColor fill = marked ? QColor(120, 200, 110) : QColor(225, 230, 242);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    if (marked) {
        QPainterPath tick;
        tick.moveTo(4.5, 8);
        tick.lineTo(7, 10.5);
        tick.lineTo(11.5, 5);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(edge, 1));
        p.drawLine(QPointF(4, 6.5), QPointF(12, 6.5));
        p.drawLine(QPointF(4, 9.5), QPointF(10, 9.5));
    }
    return QIcon(pm);
}

// Both icons are drawn on the first call and then shared. They are built from QPixmap, so the
// QGuiApplication must exist by then. A value other than 1 gives the plain icon.
QIcon MasterListIcon(int which) {
    static const QIcon normal = MakeIcon(false);
    static const QIcon marked = MakeIcon(true);
    return which == 1 ? marked : normal;
}

CReportList::CReportList(int controlId, QWidget* parent) : QTableWidget(parent) {
    ui::SetControlId(this, controlId);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QTableWidget::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowChosen(index.row());
    });
}

// The alignment is stored at the same index as the column, which holds only while all columns are
// added through this method. A width of 0 hides the column, but its texts can still be read with
// Text.
void CReportList::AddColumn(const QString& heading, Qt::Alignment align, int width) {
    const int c = columnCount();
    setColumnCount(c + 1);
    auto* header = new QTableWidgetItem(heading);
    header->setTextAlignment(align | Qt::AlignVCenter);
    setHorizontalHeaderItem(c, header);
    setColumnWidth(c, width);
    if (width == 0)
        setColumnHidden(c, true);
    alignments_.push_back(align);
}

void CReportList::Clear() {
    setRowCount(0);
    Deselect();
}

void CReportList::RemoveRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    removeRow(row);
    Deselect();
}

void CReportList::Deselect() {
    if (QItemSelectionModel* s = selectionModel()) {
        // Clearing the selection leaves the current index in place, so it is reset separately;
        // NoUpdate keeps that step from touching the selection.
        s->clearSelection();
        s->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void CReportList::SetText(int row, int column, const QString& text) {
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        const Qt::Alignment a =
            column < static_cast<int>(alignments_.size()) ? alignments_[column] : Qt::AlignLeft;
        it->setTextAlignment(a | Qt::AlignVCenter);
        // The icon is given at creation, so SetIconsShown has to be called before rows are filled.
        if (column == 0 && iconsShown_)
            it->setIcon(MasterListIcon(0));
        setItem(row, column, it);
    }
    it->setText(text);
}

void CReportList::SetRowTexts(int row, const QStringList& cells) {
    // Short lists are padded with empty texts and surplus cells are ignored: two cells in a
    // three-column table blank the third column, so no old text survives.
    for (int c = 0; c < columnCount(); ++c)
        SetText(row, c, c < cells.size() ? cells[c] : QString());
}

int CReportList::AppendRow(const QStringList& cells) {
    const int row = rowCount();
    InsertRowAt(row, cells);
    return row;
}

void CReportList::InsertRowAt(int row, const QStringList& cells) {
    insertRow(row);
    SetRowTexts(row, cells);
}

QString CReportList::Text(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

std::vector<std::string> CReportList::ColumnTexts(int column) const {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(rowCount()));
    for (int r = 0; r < rowCount(); ++r) out.push_back(ToUtf8(Text(r, column)));
    return out;
}

int CReportList::SelectedRow() const {
    const auto rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CReportList::MarkRow(int row) {
    if (!iconsShown_)
        return;
    // A row outside the table, such as -1, leaves the plain icon on all rows.
    for (int r = 0; r < rowCount(); ++r) {
        if (QTableWidgetItem* it = item(r, 0))
            it->setIcon(MasterListIcon(r == row ? 1 : 0));
    }
}

void CReportList::keyPressEvent(QKeyEvent* event) {
    // True only while the base class handles the key, which is when it moves the current cell and
    // currentChanged runs.
    keyNavigation_ = true;
    QTableWidget::keyPressEvent(event);
    keyNavigation_ = false;
}

void CReportList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    // Moving sideways within a row is no new choice. With no previous cell its row is -1, so the
    // first move onto a row does emit.
    if (keyNavigation_ && current.isValid() && current.row() != previous.row()) {
        Q_EMIT rowChosen(current.row());
    }
}

}  // namespace kestrel
