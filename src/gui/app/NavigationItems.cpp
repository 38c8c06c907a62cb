/*
 * Supplies the navigation bar with its pictures and entries. An image index leads through the name
 * table to a compiled resource or a file on disk, which is rendered from SVG into an icon at
 * several sizes. SetUpNavigationBar attaches that image list and then walks the command table's
 * folders and items, whose image numbers are positions in the same list.
 */
#include "gui/app/NavigationItems.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "core/app/CommandTable.h"
#include "gui/ui/CGfxOutBarCtrl.h"

namespace kestrel::ui {

namespace {

// Entry i belongs to kNavigationIconResources[i] and is also image i of the list, so a change of
// order here gives items the wrong pictures.
const char* const kIconFiles[kNavigationIconCount] = {
    "stock-in.svg",     // 132 入库
    "password.svg",     // 133 修改密码
    "switch-user.svg",  // 134 切换操作员
    "manage.svg",       // 135 管理 folder
    "report.svg",       // 136 reports
    "about.svg",        // 137 关于
    "goods.svg",        // 138 goods
    "website.svg",      // 139 访问站点
    "mail.svg",         // 140 给我来信
    "help.svg",         // 141 帮助
    "chart.svg",        // 161 图表
    "stock-out.svg",    // 166 出库
    "export.svg",       // 167 导出到Excel
};

// Lists candidates without checking that they exist; NavigationIconPath takes the first that holds
// the file. The current folder comes first, then the installed share folder, then the program's
// folder and those above it.
QStringList IconFolders() {
    QStringList folders;
    const QString cwd = QDir::currentPath();
    folders << cwd + QStringLiteral("/icons/navbar") << cwd + QStringLiteral("/res/icons/navbar");
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.isEmpty()) {
        folders << dir + QStringLiteral("/../share/kestrel/icons/navbar");
        // Beside the program and in the folders above it (a build tree inside the source tree).
        for (int up = 0; up < 4 && !dir.isEmpty(); ++up) {
            folders << dir + QStringLiteral("/icons/navbar")
                    << dir + QStringLiteral("/res/icons/navbar");
            // Four rounds cover the program's folder and three parents: from "/src/a/b/c" the
            // search visits "/src/a/b/c", "/src/a/b", "/src/a" and "/src". At the root the parent
            // equals the folder itself, which ends the loop early.
            const QString parent = QFileInfo(dir).absolutePath();
            if (parent == dir)
                break;
            dir = parent;
        }
    }
    return folders;
}

QPixmap Render(QSvgRenderer& svg, int size) {
    QPixmap pm(size, size);
    // A new QPixmap has undefined content, so it is cleared before the SVG is drawn over it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size, size));
    return pm;
}

}  // namespace

QString NavigationIconFile(int image) {
    // Valid images are 0 to 12: 12 gives "export.svg", while -1 and 13 give an empty name, which
    // NavigationIconPath passes on as an empty path.
    if (image < 0 || image >= kNavigationIconCount)
        return {};
    return QString::fromLatin1(kIconFiles[image]);
}

QString NavigationIconPath(int image) {
    const QString file = NavigationIconFile(image);
    if (file.isEmpty())
        return {};
    const QString resource = QStringLiteral(":/icons/navbar/") + file;
    if (QFileInfo::exists(resource))
        return resource;
    for (const QString& folder : IconFolders()) {
        const QFileInfo info(folder + QLatin1Char('/') + file);
        if (info.isFile())
            return info.canonicalFilePath();
    }
    return {};
}

std::shared_ptr<COutBarImageList> MakeNavigationImages() {
    auto list = std::make_shared<COutBarImageList>(QSize(32, 32));
    for (int i = 0; i < kNavigationIconCount; ++i) {
        QIcon icon;
        const QString path = NavigationIconPath(i);
        QSvgRenderer svg(path);
        if (!path.isEmpty() && svg.isValid()) {
            // Drawn at the list's size and at twice and half of it, for high-density screens
            // and for the small-icon layout.
            for (int size : {16, 32, 64}) icon.addPixmap(Render(svg, size));
        }
        // An unreadable icon is added too, as an empty one. Skipping it would move each later
        // image down by one and break the match with the items' indexes.
        list->Add(icon);
    }
    return list;
}

void SetUpNavigationBar(CGfxOutBarCtrl& bar) {
    bar.AttachImages(MakeNavigationImages(), CGfxOutBarCtrl::kLargeIcons);
    bar.SetStepDelay(20);
    bar.SetFlashInterval(200);
    const auto& folders = kestrel::NavigationFolders();
    for (std::size_t f = 0; f < folders.size(); ++f) {
        // Items are added under the index the bar returns; f is only passed along as the folder's
        // user value.
        const int folder =
            bar.AppendFolder(QString::fromStdString(folders[f].name), static_cast<int>(f));
        for (const auto& item : folders[f].items)
            bar.AddItem(folder, -1, QString::fromStdString(item.caption), item.image, 0);
    }
    bar.SelectFolder(0);
}

}  // namespace kestrel::ui
