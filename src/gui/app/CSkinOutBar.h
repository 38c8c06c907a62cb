#pragma once
// The navigation bar's side of the skin layer: attaching its window, opening the image set
// "SkinOutlookBar" of the current skin, and message 0x401 after every skin change, which this
// adapter posts to each attached bar so that it reopens its images on the new skin.
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "gui/ui/CGfxOutBarCtrl.h"

namespace kestrel {

class CSkinOutBar : public ui::OutBarSkin {
public:
    ~CSkinOutBar() override;
    void AttachWindow(QWidget* window, int flags) override;
    void DetachWindow(QWidget* window) override;
    std::unique_ptr<ui::OutBarImageSet> OpenImageSet(QWidget* window,
                                                     const QString& setName) override;

    // Makes the skin layer the one every navigation bar created from now on uses.
    static void InstallAsDefault();

private:
    QHash<QWidget*, QMetaObject::Connection> connections_;
};

}  // namespace kestrel
