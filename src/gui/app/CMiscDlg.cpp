/*
 * Builds the settings dialog from the values in AppState and carries the edits back. The widgets
 * are filled once in the constructor, and edits wait in them until OnSave gathers them into a
 * MiscForm for SaveMiscSettings, whose answer supplies the text to show. The skin takes another
 * path: its list is read from the skin files each time it drops down, and a choice is loaded and
 * stored at once. Closing therefore drops unsaved edits but not a chosen skin. The handlers share
 * state_, a reference, so the AppState must outlive the dialog.
 */
#include "gui/app/CMiscDlg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>

#include "core/app/MiscSettings.h"
#include "core/common/AppState.h"
#include "gui/app/CSkin.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

namespace {

// A drop-down list that refills itself each time its list is about to drop down.
class DropRefreshCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Run by showPopup and free to change the items; while it is empty the class behaves as a
    // plain QComboBox.
    std::function<void()> beforePopup;
    // The hook must come before the base call, which builds the popup from the items present at
    // that moment; the other way round the user would see the old list.
    void showPopup() override {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// Offers 0 to 9, so an entry's index equals its value: 3 selects index 3. A value outside the
// range, such as 12, gives index -1: nothing is selected, and currentText() is empty when OnSave
// reads it.
QComboBox* MakeDecimalCombo(QWidget* parent, int id, int current) {
    auto* combo = new QComboBox(parent);
    for (int i = 0; i <= 9; ++i) combo->addItem(QString::number(i));
    combo->setCurrentIndex(current >= 0 && current <= 9 ? current : -1);
    ui::SetControlId(combo, id);
    return combo;
}

QCheckBox* MakeCheck(QWidget* parent, int id, const QString& text, bool checked) {
    auto* box = new QCheckBox(text, parent);
    box->setChecked(checked);
    ui::SetControlId(box, id);
    return box;
}

}  // namespace

// Widgets made with the dialog as parent move to their group box when its layout takes them. Qt's
// parent tree frees them, so the member pointers own nothing.
CMiscDlg::CMiscDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("杂项设置"));
    ui::SetControlId(this, IdDialog);

    // 软件界面皮肤设置: the list is filled when it drops down.
    auto* skinCombo = new DropRefreshCombo(this);
    // Set through the local pointer, because skin_ is typed as a plain QComboBox, which has no
    // such hook.
    skinCombo->beforePopup = [this] { FillSkinList(); };
    skinCombo->setMinimumContentsLength(12);
    skin_ = skinCombo;
    ui::SetControlId(skin_, IdSkin);
    // Until it drops down, the box shows the skin in use.
    if (!state_.skinFile.empty()) {
        // state_.skinFile holds a file name while the list shows titles, so the ending is cut:
        // "blue.smf" loses its last four characters and shows as "blue". OnSkinChosen puts the
        // ending back.
        QString current = QString::fromStdString(state_.skinFile);
        if (current.endsWith(QStringLiteral(".smf"), Qt::CaseInsensitive))
            current.chop(4);
        // This entry has text only; entries that carry a file path come from FillSkinList.
        skin_->addItem(current);
        skin_->setCurrentIndex(0);
    }
    auto* skinGroup = new QGroupBox(QStringLiteral("软件界面皮肤设置"), this);
    auto* skinForm = new QFormLayout(skinGroup);
    skinForm->addRow(QStringLiteral("软件皮肤："), skin_);

    // 小数点位数
    quantity_ = MakeDecimalCombo(this, IdQuantityDecimals, state_.quantityDecimals);
    price_ = MakeDecimalCombo(this, IdPriceDecimals, state_.priceDecimals);
    auto* decimalGroup = new QGroupBox(QStringLiteral("小数点位数"), this);
    auto* decimalForm = new QFormLayout(decimalGroup);
    decimalForm->addRow(QStringLiteral("数量："), quantity_);
    decimalForm->addRow(QStringLiteral("单价："), price_);

    // 批次号及单号管理
    batchNumbers_ = MakeCheck(this, IdBatchNumbers, QStringLiteral("出入库窗口中批次号项目有效"),
                              state_.batchNumbers);
    loginIsOperator_ =
        MakeCheck(this, IdLoginIsOperator, QStringLiteral("登录用户自动记录为操作员"),
                  state_.loginIsOperator);
    userVoucherNumbers_ = MakeCheck(this, IdUserVoucherNumbers, QStringLiteral("由您来管理单号"),
                                    state_.userVoucherNumbers);
    negativeStock_ = MakeCheck(this, IdNegativeStock, QStringLiteral("允许库存货品数量为负数"),
                               state_.negativeStock);
    voucherRequired_ =
        MakeCheck(this, IdVoucherRequired, QStringLiteral("单号必须填写"), state_.voucherRequired);
    // A setting of this till (its scanner), kept in setup.ini.
    scanPosts_ = MakeCheck(this, IdScanPosts, QStringLiteral("扫描即录入"), state_.scanPosts);
    scanPosts_->setToolTip(QStringLiteral("扫描条码后以数量 1 直接录入该货品"));
    auto* voucherGroup = new QGroupBox(QStringLiteral("批次号及单号管理"), this);
    auto* voucherBox = new QVBoxLayout(voucherGroup);
    for (QCheckBox* b : {batchNumbers_, loginIsOperator_, userVoucherNumbers_, negativeStock_,
                         voucherRequired_, scanPosts_}) {
        voucherBox->addWidget(b);
    }
    voucherBox->addStretch(1);

    // 报警声音
    alarmAtStartup_ = MakeCheck(this, IdAlarmAtStartup, QStringLiteral("软件启动后先查看超限报表"),
                                state_.alarmAtStartup);
    soundPath_ = new QLineEdit(QString::fromStdString(state_.alarmSoundPath), this);
    soundPath_->setMaxLength(255);
    ui::SetControlId(soundPath_, IdSoundPath);
    auto* chooseSound = new QPushButton(QStringLiteral("设置"), this);
    ui::SetControlId(chooseSound, IdChooseSound);
    auto* alarmGroup = new QGroupBox(QStringLiteral("报警声音"), this);
    auto* alarmGrid = new QGridLayout(alarmGroup);
    alarmGrid->addWidget(alarmAtStartup_, 0, 0, 1, 3);
    alarmGrid->addWidget(new QLabel(QStringLiteral("路径："), this), 1, 0);
    alarmGrid->addWidget(soundPath_, 1, 1);
    alarmGrid->addWidget(chooseSound, 1, 2);
    alarmGrid->setColumnStretch(1, 1);

    // 图片主目录
    picturePath_ = new QLineEdit(QString::fromStdString(state_.picturePath), this);
    // Read-only, so the text changes only through the folder chooser and after a successful save.
    picturePath_->setReadOnly(true);
    ui::SetControlId(picturePath_, IdPicturePath);
    auto* choosePicture = new QPushButton(QStringLiteral(">>"), this);
    ui::SetControlId(choosePicture, IdChoosePicturePath);
    auto* pictureGroup = new QGroupBox(QStringLiteral("图片主目录"), this);
    auto* pictureGrid = new QGridLayout(pictureGroup);
    pictureGrid->addWidget(new QLabel(QStringLiteral("路径："), this), 0, 0);
    pictureGrid->addWidget(picturePath_, 0, 1);
    pictureGrid->addWidget(choosePicture, 0, 2);
    pictureGrid->setColumnStretch(1, 1);
    // The two browse buttons line up.
    const int browseWidth =
        std::max(chooseSound->sizeHint().width(), choosePicture->sizeHint().width());
    // With size hints of 60 and 40 both buttons become 60 wide. Column 1 takes the spare width in
    // both grids, so the right-hand columns match.
    chooseSound->setFixedWidth(browseWidth);
    choosePicture->setFixedWidth(browseWidth);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    ui::SetControlId(save, IdSave);
    ui::SetControlId(close, IdClose);
    save->setDefault(true);
    // Push buttons in a dialog are auto-default, so one that has the focus would take over the
    // Enter key; with this off, 保存 stays the default button.
    for (QPushButton* b : {chooseSound, choosePicture, close}) b->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(skinGroup);
    left->addWidget(decimalGroup);
    left->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(voucherGroup, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(alarmGroup);
    main->addWidget(pictureGroup);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(520);

    QWidget* order[] = {skin_,
                        quantity_,
                        price_,
                        batchNumbers_,
                        loginIsOperator_,
                        userVoucherNumbers_,
                        negativeStock_,
                        voucherRequired_,
                        alarmAtStartup_,
                        soundPath_,
                        chooseSound,
                        picturePath_,
                        choosePicture,
                        save,
                        close};
    // Each call links a widget to the one before it, and the pairs chain into one order. Starting
    // at 1 keeps order[i - 1] inside the array.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // activated is sent for a choice by the user, not for setCurrentIndex, so selecting an entry
    // in code loads no skin.
    connect(skin_, &QComboBox::activated, this, [this](int index) { OnSkinChosen(index); });
    connect(chooseSound, &QPushButton::clicked, this, [this] { OnChooseSound(); });
    connect(choosePicture, &QPushButton::clicked, this, [this] { OnChoosePicturePath(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Rebuilds the list from the skin files found now, then selects the one in use. Runs just before
// the list drops down.
void CMiscDlg::FillSkinList() {
    // Clearing and refilling changes the current index several times; blocking keeps those steps
    // from being signalled as changes.
    const QSignalBlocker block(skin_);
    skin_->clear();
    const QList<SkinFileEntry> files = CSkin::Instance().ListSkinFiles();
    std::vector<std::string> titles;
    for (const SkinFileEntry& f : files) {
        // The path travels as item data, where OnSkinChosen finds it. titles gets the same entries
        // in the same order, so an index into it is also an index into the box.
        skin_->addItem(f.Title(), f.path);
        titles.push_back(f.Title().toStdString());
    }
    // Without skin files the box stays empty and state_.skinFile is left as it was.
    if (titles.empty())
        return;
    int index = FindSkinEntry(titles, state_.skinFile);
    if (index < 0) {
        // The current skin is gone: the first one listed becomes current.
        index = 0;
        // Changes the name in the application state only; loading a skin and saving the setting
        // belong to OnSkinChosen.
        state_.skinFile = titles[0] + ".smf";
    }
    skin_->setCurrentIndex(index);
}

void CMiscDlg::OnSkinChosen(int index) {
    if (index < 0)
        return;
    const QString path = skin_->itemData(index).toString();
    const QString fileName = skin_->itemText(index) + QStringLiteral(".smf");
    CSkin& skin = CSkin::Instance();
    // Loading comes first, so a file that cannot be read leaves both state_.skinFile and the saved
    // setting unchanged.
    if (!skin.LoadSkinFile(path)) {
        ui::MessageService::Warn(this, QStringLiteral("皮肤文件无法读取！"));
        return;
    }
    skin.SkinDialogs(QStringLiteral("Dialog"));
    state_.skinFile = fileName.toStdString();
    SaveSkinSetting(state_, state_.skinFile);
}

void CMiscDlg::OnChooseSound() {
    const QString chosen = ui::MessageService::ChooseOpenFile(
        this, QStringLiteral("打开"), soundPath_->text(), QStringLiteral("WAV file(*.wav)"));
    // An empty answer means nothing was chosen and the old path stays. The new one is only in the
    // field until OnSave.
    if (!chosen.isEmpty())
        soundPath_->setText(chosen);
}

void CMiscDlg::OnChoosePicturePath() {
    const QString chosen = ui::MessageService::ChooseFolder(
        this, QStringLiteral("请选择图片主目录"), picturePath_->text());
    if (!chosen.isEmpty())
        picturePath_->setText(chosen);
    // Runs after a cancelled choice too, so the field's text passes through WithTrailingSeparator
    // either way.
    picturePath_->setText(
        QString::fromStdString(WithTrailingSeparator(picturePath_->text().toStdString())));
}

// Copies the widgets into a form and leaves checking and storing to SaveMiscSettings. The decimal
// places go as text, for example "2", and may be empty when nothing is selected. The dialog stays
// open whatever the result.
void CMiscDlg::OnSave() {
    MiscForm form;
    form.quantityDecimals = quantity_->currentText().toStdString();
    form.priceDecimals = price_->currentText().toStdString();
    form.batchNumbers = batchNumbers_->isChecked();
    form.loginIsOperator = loginIsOperator_->isChecked();
    form.userVoucherNumbers = userVoucherNumbers_->isChecked();
    form.negativeStock = negativeStock_->isChecked();
    form.voucherRequired = voucherRequired_->isChecked();
    form.alarmAtStartup = alarmAtStartup_->isChecked();
    form.soundPath = soundPath_->text().toStdString();
    form.picturePath = picturePath_->text().toStdString();
    form.scanPosts = scanPosts_->isChecked();
    const AdminResult result = SaveMiscSettings(state_, form);
    const QString text = QString::fromStdString(result.text);
    if (result.ok) {
        // Shows the path as the state holds it after saving, which need not be the text that was
        // sent.
        picturePath_->setText(QString::fromStdString(state_.picturePath));
        ui::MessageService::Inform(this, text);
    } else {
        ui::MessageService::Warn(this, text);
    }
}

}  // namespace kestrel
