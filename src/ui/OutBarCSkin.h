#pragma once
// The navigation bar over the program's skin layer (app/CSkin.h): attaching and detaching the
// bar's window, opening the image set "SkinOutlookBar" by handle, drawing its named images, and
// message 0x401 to every attached bar after each skin change (CSkin::skinChanged).
//
// The main window (or start-up, before the bar exists) installs it once:
//   kestrel::ui::CGfxOutBarCtrl::SetDefaultSkin(kestrel::ui::MakeOutBarCSkin());
// or gives one bar its skin: bar->SetSkin(kestrel::ui::MakeOutBarCSkin());
#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include "app/CSkin.h"
#include "ui/CGfxOutBarCtrl.h"

namespace kestrel::ui {

class OutBarCSkin : public OutBarSkin {
public:
    // An open image set of CSkin: closed with the object.
    class ImageSet : public OutBarImageSet {
    public:
        explicit ImageSet(int handle) : handle_(handle) {}
        ~ImageSet() override { CSkin::Instance().CloseImageSet(handle_); }
        bool DrawImage(QPainter& painter, const QString& name, const QRect& rect) const override {
            return CSkin::Instance().DrawImage(handle_, name, painter, rect);
        }

    private:
        int handle_;
    };

    ~OutBarCSkin() override {
        for (const auto& c : connections_) QObject::disconnect(c);
    }

    void AttachWindow(QWidget* window, int flags) override {
        CSkin::Instance().AttachWindow(window, flags);
        if (connections_.contains(window))
            return;
        QPointer<QWidget> target(window);
        // Message 0x401 after each skin change, posted so that it runs after the change is done.
        connections_.insert(
            window, QObject::connect(&CSkin::Instance(), &CSkin::skinChanged, window, [target] {
                if (target)
                    QCoreApplication::postEvent(target,
                                                new QEvent(CGfxOutBarCtrl::SkinReloadEventType()));
            }));
    }
    void DetachWindow(QWidget* window) override {
        if (auto it = connections_.find(window); it != connections_.end()) {
            QObject::disconnect(*it);
            connections_.erase(it);
        }
        CSkin::Instance().DetachWindow(window);
    }
    std::unique_ptr<OutBarImageSet> OpenImageSet(QWidget* window, const QString& setName) override {
        const int handle = CSkin::Instance().OpenImageSet(window, setName);
        if (handle <= 0)
            return nullptr;
        return std::make_unique<ImageSet>(handle);
    }

private:
    QHash<QWidget*, QMetaObject::Connection> connections_;
};

inline std::shared_ptr<OutBarSkin> MakeOutBarCSkin() {
    return std::make_shared<OutBarCSkin>();
}

}  // namespace kestrel::ui
