#pragma once
// The navigation bar of the main window: its thirteen 32x32 icons and its nine folders of
// items. The folders, captions, image indexes and commands come from the main window's command
// table (core/app/CommandTable.h, NavigationFolders), so that menus and bar never disagree.
#include <QString>
#include <memory>

namespace kestrel::ui {

class CGfxOutBarCtrl;
class COutBarImageList;

// The image list: image i is the icon of resource kNavigationIconResources[i].
inline constexpr int kNavigationIconCount = 13;
inline constexpr int kNavigationIconResources[kNavigationIconCount] = {
    132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 161, 166, 167};
// File name of image i under icons/navbar/ ("stock-in.svg"), or empty.
QString NavigationIconFile(int image);
// Where image i is read from: the compiled resource ":/icons/navbar/NAME.svg" when present,
// else the first "icons/navbar/NAME.svg" or "res/icons/navbar/NAME.svg" found in the current
// folder, beside the program or in the folders above it, or in the installed share folder.
// Empty when none exists.
QString NavigationIconPath(int image);

// The bar's large-icon list: the thirteen icons at 32x32 (an icon that cannot be read stays
// empty and draws nothing).
std::shared_ptr<COutBarImageList> MakeNavigationImages();

// Fills a bar created with CGfxOutBarCtrl::kMainWindowFlags: attaches the image list as its
// large icons, sets the step delay to 20 ms and the flash interval to 200 ms, adds the nine
// folders (user value = folder index) and their items (user value 0), and opens folder 0.
void SetUpNavigationBar(CGfxOutBarCtrl& bar);

}  // namespace kestrel::ui
