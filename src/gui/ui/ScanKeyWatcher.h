#pragma once
// Barcode scans on a form. A scanner types its code fast and ends it with Enter: wherever the
// keys land among the watched fields, the burst (core/common/ScanBurst.h) is taken as a scan,
// the field it landed in gets back what it held before, the Enter goes no further (it would
// press the form's default button) and `scanned` is emitted with the code. Enter in the code
// field (the form's 条码) is always a scan of what it holds, typed by hand or scanned. Keys typed
// at a person's pace pass through untouched.
#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "core/common/ScanBurst.h"

class QLineEdit;
class QWidget;

namespace kestrel::ui {

class ScanKeyWatcher : public QObject {
    Q_OBJECT
public:
    explicit ScanKeyWatcher(QObject* parent = nullptr);

    // Every widget under root that takes the keyboard focus is watched.
    void WatchChildren(QWidget* root);
    void SetCodeField(QLineEdit* field) { codeField_ = field; }
    // The clock in milliseconds (tests give their own); by default a monotonic clock.
    void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

Q_SIGNALS:
    void scanned(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the field a burst began in held before it.
    struct Snapshot {
        QPointer<QWidget> widget;
        QString text;
        int index = -1;
        QDate date;
    };
    void TakeSnapshot(QWidget* widget);
    void RestoreSnapshot();
    qint64 Now() const;

    ScanBurst burst_;
    Snapshot before_;
    QPointer<QLineEdit> codeField_;
    QElapsedTimer timer_;
    std::function<qint64()> clock_;
};

}  // namespace kestrel::ui
