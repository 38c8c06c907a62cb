#pragma once
// The picture preview window (caption "图片预览窗口"): the picture at its own size in pixels,
// the window centred on the screen with a client area exactly as large as the picture.
#include <QDialog>
#include <QString>

#include "gui/master/CPicture.h"

namespace kestrel {

class CPictureDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 183 };
    explicit CPictureDlg(const QString& fullPath, QWidget* parent = nullptr);

    const CPicture& Picture() const { return picture_; }
    const QString& Path() const { return path_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceOnScreen();
    CPicture picture_;
    QString path_;
};

}  // namespace kestrel
