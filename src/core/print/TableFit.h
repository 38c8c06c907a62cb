#pragma once
// How a printed table fits its content: one body size and one heading size for every page of a
// job, the largest at which every column holds the widest cell of the whole job, and column
// widths from the measured content. Numbers in (the job's widest texts, measured once, in
// inches per point of size), a layout out: the print engine measures and draws, this decides.
#include <vector>

namespace kestrel {

struct FitColumn {
    double single = 0;    // inches per point: the column's widest cell on one line
    double twoLines = 0;  // inches per point: its widest cell over two lines; 0: never wraps
    double heading = 0;   // inches per point: the heading on one line, in bold
};

struct FitLimits {
    double largest = 11;         // body size to start from
    double headingLargest = 12;  // heading size never above this
    double smallest = 5;         // below this the table does not fit at all
    double step = 0.5;
    double padding = 0.06;  // inches a cell needs beside its text (insets and a hair of air)
};

// Below this a table is hard to read: a portrait layout that would need it goes landscape.
inline constexpr double kReadableSize = 7;

struct TableFit {
    bool fits = false;
    double bodySize = 0;
    double headingSize = 0;
    bool twoLineRows = false;    // the rows are two lines high: some text cells wrap
    std::vector<bool> wraps;     // columns whose widest cells take two lines
    std::vector<double> widths;  // inches, adding up to the table width
};

// The largest body size (in steps from limits.largest down to limits.smallest) at which every
// column holds its widest cell: on one line down to kReadableSize, and where even that does
// not fit, with the text columns on two lines before the size goes down further (rows of two
// lines take twice the paper). The heading size is the largest from one step
// above the body size (at most limits.headingLargest) down to one point below it at which the
// headings fit too. The room left over first keeps whole wrapping columns on one line, those that
// need least first, then goes to every column in proportion. Not fitting even at the smallest size:
// fits false.
TableFit FitTable(const std::vector<FitColumn>& columns, double width,
                  const FitLimits& limits = {});

// 2 (landscape) when the body would be smaller than readable in portrait and gets larger in
// landscape, else 1. Widths are the tables' widths in the two orientations.
int PreferredOrientation(const std::vector<FitColumn>& columns, double portraitWidth,
                         double landscapeWidth, const FitLimits& limits = {});

}  // namespace kestrel
