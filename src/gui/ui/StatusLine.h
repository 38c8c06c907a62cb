#pragma once
// A form's status line (a label or a read-only field) shows the outcome of what the form did.
// A reason can be long (a server's failure names it and quotes the server's text), and the line
// would show only its start: the whole text is its tooltip, and a text wider than the line is
// shown whole in a message box as well (a warning when it tells of a failure).
#include <QString>

class QLabel;
class QLineEdit;

namespace kestrel::ui {

void ShowStatus(QLabel* line, const QString& text);
void ShowStatus(QLineEdit* line, const QString& text);

}  // namespace kestrel::ui
