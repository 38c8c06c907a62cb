/*
 * Opens an OutputFile, lets the caller draw into a QFile on its write path, and commits only when
 * flush, device error state and drawing all report success. Each failure returns early without
 * Commit and passes its reason through error, which may be null.
 */
#include "gui/ui/OutputDevice.h"

#include <QFile>

#include "core/data/OutputFile.h"

namespace kestrel::ui {

bool WriteOutput(const QString& path, const std::function<bool(QIODevice&, QString*)>& write,
                 QString* error) {
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    OutputFile output(path.toStdString());
    std::string why;
    if (!output.Open(&why))
        return fail(QString::fromStdString(why));
    QFile file(QString::fromStdString(output.WritePath()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file.errorString());
    QString drawError;
    const bool drawn = write(file, &drawError);
    // A write the device refused (a full disk) shows in its error, also where the drawing
    // itself did not notice.
    const bool flushed = file.flush();
    // Read before close(), which resets the file's error state.
    const QFileDevice::FileError fileError = file.error();
    const QString fileReason = file.errorString();
    file.close();
    // Checked ahead of the drawing's own result, because a device error such as a full disk names
    // the cause more exactly than a drawing that failed from it.
    if (fileError != QFileDevice::NoError || !flushed)
        return fail(fileReason);
    if (!drawn)
        return fail(drawError);
    if (!output.Commit(&why))
        return fail(QString::fromStdString(why));
    return true;
}

}  // namespace kestrel::ui
