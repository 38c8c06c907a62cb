#pragma once
// The report view's print mode as a stock or partner form finds it when it opens: the mode and,
// for a voucher or partner-card mode, the form that set it.
#include <QObject>
#include <QPointer>

namespace kestrel {

struct PrintModeMark {
    int mode = 100;
    QPointer<QObject> form;  // the form of a voucher or card mode
    bool formSet = false;    // a form was given (it may have closed since)
};

}  // namespace kestrel
