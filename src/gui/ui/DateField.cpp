/*
 * Sets the display format and puts an event filter on the line edit inside the date field, which,
 * after a mouse release there, selects the section the caret stands in.
 */
#include "gui/ui/DateField.h"

#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace kestrel::ui {

namespace {

class PartOnClick : public QObject {
public:
    explicit PartOnClick(QDateEdit* field) : QObject(field), field_(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            // After the line edit has placed the caret: select the part it is in.
            QDateEdit* field = field_;
            // The filter runs before the line edit handles the release, so the selection waits for
            // the next turn of the event loop. With the field as context, the call is dropped if
            // the field is destroyed first.
            QTimer::singleShot(0, field,
                               [field] { field->setSelectedSection(field->currentSection()); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDateEdit* field_;
};

void SelectPartOnClick(QDateEdit* field) {
    if (QLineEdit* edit = field->findChild<QLineEdit*>())
        edit->installEventFilter(new PartOnClick(field));
}

}  // namespace

void SetUpDateField(QDateEdit* field) {
    field->setDisplayFormat(QString::fromUtf8(kDateFieldFormat));
    SelectPartOnClick(field);
}

}  // namespace kestrel::ui
