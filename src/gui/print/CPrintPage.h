#pragma once
// The page print engine: one printed page laid out by rows and columns in inches, with text in
// the engine's text flags and tables whose cells are then filled. It draws through a QPainter on
// any paint device (a printer, a PDF writer, the print preview, an image in tests).
#include <QFont>
#include <QHash>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

namespace kestrel {

namespace textflag {
inline constexpr int Bold = 0x1;
inline constexpr int Italic = 0x2;
inline constexpr int Underline = 0x4;
inline constexpr int StrikeOut = 0x8;
inline constexpr int Box = 0x10;   // a rectangle around the text area, filled with the fill style
inline constexpr int Left = 0x20;  // no effect: left is the default
inline constexpr int Right = 0x40;
inline constexpr int Center = 0x80;  // wins over Right
inline constexpr int ExpandTabs = 0x100;
inline constexpr int SingleLine = 0x200;  // else the text wraps at word boundaries
inline constexpr int NoClip = 0x400;
inline constexpr int VCenter = 0x800;
inline constexpr int HeaderCell = Bold | Center | VCenter | Box;  // 0x891
}  // namespace textflag

// Fill styles of boxes and cells; any other value: no fill.
enum FillStyle : int {
    FillNone = 0,
    FillGrey = 1,
    FillLightGrey = 2,
    FillDarkGrey = 4,
    FillBlack = 8
};

struct CPrintColumn {
    double width = 0;  // inches in an inch table, else units
    std::string header;
    int fill = FillNone;
    // A cell too wide for one line takes two (in rows two lines high) instead of printing
    // smaller.
    bool wrap = false;
};

// A table descriptor: filled in by a page routine, drawn once by DrawTable, then its cells are
// printed with PrintCell.
struct CPrintTable {
    static constexpr int kMaxColumns = 25;

    int rowLineInterval = 0;  // 0: a line above every row; N: a line after every N rows
    bool inInches = false;
    bool equalWidths = true;
    int headerFill = FillNone;
    double pointSize = 10;
    double headingSize = 0;  // of the header texts; 0: the table's point size
    double lineWidth = 1;
    int rowCount = 2;
    bool border = true;
    bool columnLines = true;
    bool rowLines = true;
    bool noLines = false;
    bool noHeader = false;
    int headerLines = 1;
    int linesPerRow = 1;
    double top = 0, left = 0, right = 0;
    double bottom = 0;  // output: the bottom edge after drawing (inches for an inch table)
    std::vector<CPrintColumn> columns = std::vector<CPrintColumn>(2);

    int ColumnCount() const { return static_cast<int>(columns.size()); }
    // Keeps the count within 1 to 25.
    void SetColumnCount(int count);

    // Set by DrawTable (units).
    bool drawn = false;
    bool converted = false;
    double unitTop = 0, unitLeft = 0, unitRight = 0;
    double rowHeight = 0, headerHeight = 0;
};

class CPrintPage {
public:
    enum MapMode : int { DeviceUnits = 1, ThousandUnits = 8 };

    // The page is the painter's whole device; orientation 1 portrait, 2 landscape, 0 not a
    // printer (OrientationOf).
    CPrintPage(QPainter& painter, int orientation, MapMode mode = DeviceUnits);
    ~CPrintPage();
    CPrintPage(const CPrintPage&) = delete;
    CPrintPage& operator=(const CPrintPage&) = delete;

    // 1 or 2 from a printer's or PDF writer's page layout, 0 for other devices.
    static int OrientationOf(const QPaintDevice* device);

    int Orientation() const { return orientation_; }
    MapMode Mode() const { return mode_; }
    double PageWidthInches() const { return pageWidthIn_; }
    double PageHeightInches() const { return pageHeightIn_; }
    double OffsetInches() const { return offsetIn_; }
    int DpiX() const { return dpiX_; }
    int DpiY() const { return dpiY_; }

    // Prints text at (row, column) inches; returns the row just below it, or the given row when
    // the position lies beyond the right or bottom limit.
    double PrintText(double row, double column, int flags, double pointSize,
                     const std::string& text);
    void DrawTable(CPrintTable& table);
    // A text is never cut at the cell's edges: one too wide for the cell takes two lines where
    // the column wraps and the row is two lines high, else it prints smaller.
    void PrintCell(const CPrintTable& table, int row, int column, double pointSize, int flags,
                   const std::string& text);
    // A card's text in a one-line cell: smaller down to `smallest`, then on two lines at the
    // size at which two lines fill the cell's height, then smaller still; never cut.
    void PrintFittedCell(const CPrintTable& table, int row, int column, double pointSize, int flags,
                         const std::string& text, double smallest = 8);

    // The largest point size from `pointSize` down to `smallest` at which the text fits on one
    // line into the cell's width (a drawn table); `pointSize` when it fits or the cell is unknown.
    double FittingPointSize(const CPrintTable& table, int column, double pointSize, int flags,
                            const std::string& text, double smallest = 6) const;

    // Height in inches of one line of text at the size and flags, as PrintText measures it.
    double LineHeightInches(double pointSize, int flags = 0) const;
    // Height in inches of the text as PrintText(row, column, ...) would print it (wrapped where
    // it is wider than the room to the right limit).
    double TextHeightInches(double column, int flags, double pointSize,
                            const std::string& text) const;
    // Width in inches of the text on one line at the size and flags.
    double TextWidthInches(const QString& text, double pointSize, int flags = 0) const;
    // The font texts print in at a size and flags.
    QFont FontAt(double pointSize, int flags = 0) const { return MakeFont(pointSize, flags); }
    // Height in inches of a table's data row and header row at a point size.
    static double RowHeightInches(double pointSize) { return pointSize / 72.0 * 1.5; }
    // The text split into two lines that are each at most `widthInches` wide at the size (at a
    // space or between Chinese characters where it can, else between any two characters);
    // empty when no split fits.
    QStringList TwoLines(const QString& text, double widthInches, double pointSize,
                         int flags = 0) const;

    // Conversions (units: device pixels, or 1/1000 of the page in ThousandUnits).
    double InchesToUnitsX(double inches) const;
    double InchesToUnitsY(double inches) const;
    double UnitsToInchesX(double units) const;
    double UnitsToInchesY(double units) const;

    // Limits and text settings of the current state.
    void SetRightLimit(double inches);
    void SetBottomLimit(double inches);
    void SetFaceName(const std::string& face) { state_.face = face; }
    void SetLineSpacing(double factor) { state_.lineSpacing = factor; }
    void SetFillStyle(int fill) { state_.fill = fill; }

    // The font families text prints in: the face asked for, then a font of the system that has
    // Chinese glyphs (from fontconfig), so that Chinese texts never print as boxes.
    static QStringList FontFamilies(const QString& face);

private:
    struct State {
        double column = 0, row = 0;
        double rightLimit = 0, bottomLimit = 0;  // units
        double pointSize = 10;
        std::string text;
        int flags = 0;
        int fill = FillNone;
        double pen = 1;
        std::string face = "Times New Roman";
        double pageRight = 0, pageBottom = 0;
        double lineSpacing = 1.0;
        double lastRow = 0;
        double offset = 0;  // units
    };
    class StateGuard;

    QFont MakeFont(double pointSize, int flags) const;
    // Device width of the text on one line at the size and flags.
    double TextWidth(const QString& text, double pointSize, int flags) const;
    double FitSize(const QString& text, double widthUnits, double pointSize, int flags,
                   double smallest) const;
    // The cell's text area in units (offset included), or false for a cell outside the table.
    bool CellArea(const CPrintTable& table, int row, int column, QRectF& area) const;
    QRectF ToDevice(double left, double top, double right, double bottom) const;
    // Draws text into an area (units, offset included); returns the bottom of the measured text
    // in units (with measure false, where no caller needs it, the bottom of the area).
    double DrawTextIn(double left, double top, double right, double bottom, int flags,
                      double pointSize, int fill, const QString& text, bool measure = true);
    void DrawBox(double left, double top, double right, double bottom, int fill, double width);
    void DrawLines(const QList<QLineF>& lines, double width);
    // The font, pen and no brush of an unclipped text, set where the painter's differ.
    void SetTextState(const QFont& font, const QColor& colour);

    QPainter& painter_;
    int orientation_;
    MapMode mode_;
    QRect rect_;
    int dpiX_ = 96, dpiY_ = 96;
    double pageWidthIn_ = 0, pageHeightIn_ = 0;
    double offsetIn_ = 0;
    State state_;
    std::array<State, 10> stack_;
    int depth_ = 0;
    // Widths measured on this page, by face, size, font flags and text: a table's cells fit
    // their texts to the column by measuring, and the same texts come back row after row.
    mutable QHash<QString, double> widths_;
    // The fonts made, by face, size and flags, with their line height on the device: a table's
    // cells use a few, and each was made (and measured) afresh for every cell.
    struct MadeFont {
        QFont font;
        double height = 0;
    };
    const MadeFont& FontOf(double pointSize, int flags) const;
    mutable QHash<QString, MadeFont> fonts_;
    bool textStateSaved_ = false;  // SetTextState saved the painter's state
};

}  // namespace kestrel
