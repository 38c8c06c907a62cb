/*
 * Sets the default locale, then tries two folders in turn and stops at the first that holds the
 * qtbase catalog. The folder found is kept in a function-local static, which doubles as the mark
 * that the translators are installed. Without an application object only the locale is set, and a
 * later call can still load the catalogs.
 */
#include "gui/ui/ChineseLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace kestrel::ui {

namespace {

QString& LoadedFrom() {
    static QString folder;
    return folder;
}

}  // namespace

bool InstallChineseLocale() {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Tested after setDefault, so a repeated call restores the locale but adds no second set of
    // translators.
    if (!LoadedFrom().isEmpty())
        return true;  // installed already
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
    };
    // Each translator that loads lives as long as the application.
    auto install = [app, &chinese](const QString& catalog, const QString& folder) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(chinese, catalog, QStringLiteral("_"), folder))
            return false;
        // The application takes ownership before release() gives up the pointer; a translator that
        // failed to load is freed on return.
        translator->setParent(app);
        QCoreApplication::installTranslator(translator.release());
        return true;
    };
    for (const QString& folder : folders) {
        if (!install(QStringLiteral("qtbase"), folder))
            continue;
        // Result ignored on purpose: qtbase alone decides whether the folder counts.
        install(QStringLiteral("qtmultimedia"), folder);
        LoadedFrom() = folder;
        return true;
    }
    return false;
}

QString ChineseTranslationsFolder() {
    return LoadedFrom();
}

}  // namespace kestrel::ui
