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
        IdDialog = 148,
        IdSkin = 1134,
        IdQuantityDecimals = 1237,
        IdPriceDecimals = 1239,
        IdBatchNumbers = 1281,
        IdLoginIsOperator = 1285,
        IdUserVoucherNumbers = 1282,
        IdNegativeStock = 1293,
        IdVoucherRequired = 1334,
        IdScanPosts = 1390,
        IdAlarmAtStartup = 1291,
        IdSoundPath = 1289,
        IdChooseSound = 1290,
        IdPicturePath = 1356,
        IdChoosePicturePath = 1357,
        IdSave = 1,
        IdClose = 2,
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
