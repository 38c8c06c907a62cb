#pragma once
// A click into a date field puts the caret between digits, and a QDateEdit then takes no digits
// until Tab or an arrow key has selected a section. Every date field of the program selects the
// part (year, month, day) under the caret on a click, so that digits typed next replace it.
class QDateEdit;

namespace kestrel::ui {

void SelectPartOnClick(QDateEdit* field);

}  // namespace kestrel::ui
