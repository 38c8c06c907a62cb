#pragma once
// 杂项设置 (dialog 148): skin, decimal places, voucher options, the start-up alarm and the
// picture root folder. Saving writes tables decimal and misc and setup.ini and updates the
// application state at once; a skin change takes effect when it is chosen.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kestrel {

struct AppState;

class CMiscDlg : public QDialog {
public:
    enum ControlIds {
        kDialogId = 148,
        kSkin = 1134,
        kQuantityDecimals = 1237,
        kPriceDecimals = 1239,
        kBatchNumbers = 1281,
        kLoginIsOperator = 1285,
        kUserVoucherNumbers = 1282,
        kNegativeStock = 1293,
        kVoucherRequired = 1334,
        kScanPosts = 1390,
        kAlarmAtStartup = 1291,
        kSoundPath = 1289,
        kChooseSound = 1290,
        kPicturePath = 1356,
        kChoosePicturePath = 1357,
        kSave = 1,
        kClose = 2,
    };

    CMiscDlg(AppState& state, QWidget* parent = nullptr);

private:
    void FillSkinList();
    void OnSkinChosen(int index);
    void OnChooseSound();
    void OnChoosePicturePath();
    void OnSave();

    AppState& state_;
    QComboBox* skin_ = nullptr;
    QComboBox* quantity_ = nullptr;
    QComboBox* price_ = nullptr;
    QCheckBox* batchNumbers_ = nullptr;
    QCheckBox* loginIsOperator_ = nullptr;
    QCheckBox* userVoucherNumbers_ = nullptr;
    QCheckBox* negativeStock_ = nullptr;
    QCheckBox* voucherRequired_ = nullptr;
    QCheckBox* scanPosts_ = nullptr;
    QCheckBox* alarmAtStartup_ = nullptr;
    QLineEdit* soundPath_ = nullptr;
    QLineEdit* picturePath_ = nullptr;
};

}  // namespace kestrel
