#pragma once
// Controls carry their resource id as the dynamic property "controlId", so that code, tests and
// the documented ids meet on the same numbers.
#include <QObject>
#include <QWidget>

namespace kestrel::ui {

// Also names the control "id<N>" (when it has no name yet), so that tests and style sheets can
// find it by name; dialogs keep their class names.
inline void SetControlId(QWidget* w, int id) {
    w->setProperty("controlId", id);
    if (w->objectName().isEmpty() && !w->inherits("QDialog"))
        w->setObjectName(QStringLiteral("id%1").arg(id));
}
inline int ControlIdOf(const QWidget* w) {
    const QVariant v = w->property("controlId");
    return v.isValid() ? v.toInt() : -1;
}

// The first descendant of parent with that id and type, or nullptr.
template <typename T = QWidget>
T* FindControl(const QObject* parent, int id) {
    for (T* w : parent->findChildren<T*>()) {
        if (ControlIdOf(w) == id)
            return w;
    }
    return nullptr;
}

}  // namespace kestrel::ui
