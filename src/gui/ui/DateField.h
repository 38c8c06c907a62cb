#pragma once
// Every date field of the program shows its date as the views and titles write one
// ("2027年01月03日"), and a click into it selects the part (year, month, day) under the caret:
// a QDateEdit otherwise puts the caret between digits and takes no digits until Tab or an arrow
// key has selected a section.
class QDateEdit;

namespace kestrel::ui {

// The display format of every date field.
inline constexpr char kDateFieldFormat[] = "yyyy年MM月dd日";

// Sets the format and the click behaviour.
void SetUpDateField(QDateEdit* field);

}  // namespace kestrel::ui
