/*
 * Lets the navigation bar draw with the images of the current skin by forwarding its requests to
 * the one CSkin. Attaching a window also links skinChanged() to a reload event for it, and an
 * opened image set is an object that holds a CSkin handle.
 */
#include "gui/app/CSkinOutBar.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/app/CSkin.h"

namespace kestrel {

namespace {

// One open image set of the skin layer; closing it is destroying the object.
class SkinOutBarImages : public ui::OutBarImageSet {
public:
    explicit SkinOutBarImages(int handle) : handle_(handle) {}
    // The handle is closed exactly once, so the owner can keep drawing from the old set until it
    // replaces it.
    ~SkinOutBarImages() override { CSkin::Instance().CloseImageSet(handle_); }
    bool DrawImage(QPainter& painter, const QString& name, const QRect& rect) const override {
        return CSkin::Instance().DrawImage(handle_, name, painter, rect);
    }

private:
    int handle_;
};

}  // namespace

CSkinOutBar::~CSkinOutBar() {
    for (const auto& c : std::as_const(connections_)) QObject::disconnect(c);
}

void CSkinOutBar::AttachWindow(QWidget* window, int flags) {
    if (!window)
        return;
    CSkin::Instance().AttachWindow(window, flags);
    // A second attach still reaches CSkin but adds no connection, so one skin change posts one
    // event per window.
    if (connections_.contains(window))
        return;
    QPointer<QWidget> target(window);
    connections_.insert(window,
                        QObject::connect(&CSkin::Instance(), &CSkin::skinChanged, window, [target] {
                            if (!target)
                                return;
                            // Posted, not sent: the window handles it from the event loop, after
                            // skinChanged() has returned. Qt deletes the event.
                            QCoreApplication::postEvent(
                                target, new QEvent(ui::CGfxOutBarCtrl::SkinReloadEventType()));
                        }));
}

void CSkinOutBar::DetachWindow(QWidget* window) {
    CSkin::Instance().DetachWindow(window);
    const auto it = connections_.find(window);
    if (it == connections_.end())
        return;
    QObject::disconnect(*it);
    connections_.erase(it);
}

std::unique_ptr<ui::OutBarImageSet> CSkinOutBar::OpenImageSet(QWidget* window,
                                                              const QString& setName) {
    const int handle = CSkin::Instance().OpenImageSet(window, setName);
    // Handles start at 1.
    if (handle == 0)
        return nullptr;
    return std::make_unique<SkinOutBarImages>(handle);
}

void CSkinOutBar::InstallAsDefault() {
    ui::CGfxOutBarCtrl::SetDefaultSkin(std::make_shared<CSkinOutBar>());
}

}  // namespace kestrel
