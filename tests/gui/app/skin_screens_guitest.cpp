// Screenshots of a sample dialog, a sample main window and the navigation bar's images under
// every shipped skin, saved under the build folder (screenshots/skin_*.png) for a person to look
// at. The test checks that each skin really changes what is drawn.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/app/CommandTable.h"
#include "fixtures/FormChecks.h"
#include "gui/app/CSkin.h"
#include "gui/app/ResourcePaths.h"
#include "gui/app/ShellTestHelpers.h"

using kestrel::CSkin;

namespace {

QString SourceDir() {
    return QString::fromLocal8Bit(qgetenv("KESTREL_SOURCE_DIR"));
}

std::unique_ptr<QDialog> SampleDialog() {
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QStringLiteral("货品资料"));
    auto* layout = new QVBoxLayout(dialog.get());
    auto* group = new QGroupBox(QStringLiteral("货品信息"));
    auto* form = new QFormLayout(group);
    auto* name = new QLineEdit(QStringLiteral("不锈钢螺丝 M6"));
    form->addRow(QStringLiteral("货品名称："), name);
    auto* category = new QComboBox;
    category->addItems({QStringLiteral("五金"), QStringLiteral("电料"), QStringLiteral("工具")});
    form->addRow(QStringLiteral("货品类别："), category);
    auto* editable = new QComboBox;
    editable->setEditable(true);
    editable->addItem(QStringLiteral("个"));
    form->addRow(QStringLiteral("计量单位："), editable);
    auto* price = new QDoubleSpinBox;
    price->setValue(12.5);
    form->addRow(QStringLiteral("进货单价："), price);
    auto* date = new QDateEdit(QDate(2024, 3, 18));
    date->setCalendarPopup(true);
    form->addRow(QStringLiteral("日期："), date);
    auto* disabled = new QLineEdit(QStringLiteral("自动编号"));
    disabled->setEnabled(false);
    form->addRow(QStringLiteral("编号："), disabled);
    layout->addWidget(group);

    auto* options = new QGroupBox(QStringLiteral("选项"));
    auto* optionsLayout = new QHBoxLayout(options);
    auto* check = new QCheckBox(QStringLiteral("批次号有效"));
    check->setChecked(true);
    optionsLayout->addWidget(check);
    optionsLayout->addWidget(new QCheckBox(QStringLiteral("允许负库存")));
    auto* radio = new QRadioButton(QStringLiteral("入库"));
    radio->setChecked(true);
    optionsLayout->addWidget(radio);
    optionsLayout->addWidget(new QRadioButton(QStringLiteral("出库")));
    layout->addWidget(options);

    auto* list = new QListWidget;
    list->addItems({QStringLiteral("供应商甲"), QStringLiteral("供应商乙"),
                    QStringLiteral("客户丙"), QStringLiteral("客户丁")});
    list->setCurrentRow(1);
    list->setFixedHeight(80);
    layout->addWidget(list);
    auto* status = new QLabel(QStringLiteral("状态：就绪"));
    layout->addWidget(status);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(QStringLiteral("保存"));
    save->setDefault(true);
    buttons->addWidget(save);
    auto* off = new QPushButton(QStringLiteral("删除"));
    off->setEnabled(false);
    buttons->addWidget(off);
    buttons->addWidget(new QPushButton(QStringLiteral("关闭")));
    layout->addLayout(buttons);
    dialog->resize(380, 0);
    return dialog;
}

// Stands in for the navigation bar: folder buttons and items drawn with the skin's images.
class ImageStrip : public QWidget {
public:
    ImageStrip() { setFixedSize(150, 360); }

protected:
    void paintEvent(QPaintEvent*) override {
        auto& skin = CSkin::Instance();
        const int set = skin.OpenImageSet(this, QStringLiteral("SkinOutlookBar"));
        QPainter p(this);
        const QStringList folders = {QStringLiteral("操作"), QStringLiteral("管理"),
                                     QStringLiteral("入库报表")};
        int y = 0;
        for (int i = 0; i < folders.size(); ++i) {
            const QRect r(0, y, width(), 22);
            skin.DrawImage(
                set, i == 1 ? "SelectedFolder" : (i == 2 ? "HoverFolder" : "NormalFolder"), p, r);
            p.drawText(r, Qt::AlignCenter, folders[i]);
            y += 22;
        }
        const QRect area(0, y, width(), height() - y - 22);
        skin.DrawImage(set, "BackImg", p, area);
        skin.DrawImage(set, "HighlightItem", p, QRect(30, y + 10, 90, 64));
        skin.DrawImage(set, "PressedItem", p, QRect(30, y + 84, 90, 64));
        p.drawText(QRect(30, y + 50, 90, 20), Qt::AlignCenter, QStringLiteral("入库"));
        p.drawText(QRect(30, y + 124, 90, 20), Qt::AlignCenter, QStringLiteral("出库"));
        const int sb = 16;
        skin.DrawImage(set, "UpArrowButton", p, QRect(width() - sb - 5, y + 5, sb, sb));
        skin.DrawImage(set, "PressedUpArrowButton", p, QRect(width() - sb - 5, y + 25, sb, sb));
        skin.DrawImage(set, "DownArrowButton", p,
                       QRect(width() - sb - 5, area.bottom() - sb - 4, sb, sb));
        skin.DrawImage(set, "PressedDownArrowButton", p,
                       QRect(width() - sb - 5, area.bottom() - 2 * sb - 8, sb, sb));
        skin.DrawImage(set, "NormalFolder", p, QRect(0, height() - 22, width(), 22));
        p.drawText(QRect(0, height() - 22, width(), 22), Qt::AlignCenter, QStringLiteral("帮助"));
        skin.CloseImageSet(set);
    }
};

std::unique_ptr<QMainWindow> SampleMainWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Kestrel  当前用户：管理员"));
    auto* file = window->menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(QStringLiteral("入库(&I)"));
    file->addAction(QStringLiteral("出库(&O)"));
    file->addSeparator();
    file->addAction(QStringLiteral("导出到Excel(&E)"))->setEnabled(false);
    file->addAction(QStringLiteral("退出(&X)"));
    for (const char* m : {"管理(&M)", "报表(&R)", "图表(&C)", "帮助(&H)"}) {
        window->menuBar()->addMenu(QString::fromUtf8(m));
    }
    auto* toolbar = window->addToolBar(QStringLiteral("工具栏"));
    toolbar->setIconSize(QSize(16, 16));
    for (const int id : kestrel::ToolbarCommands()) {
        if (id == 0) {
            toolbar->addSeparator();
            continue;
        }
        const QIcon icon = kestrel::ToolbarIcon(id);
        EXPECT_FALSE(icon.isNull()) << id;
        auto* action = toolbar->addAction(icon, QString::number(id));
        if (id == 32811)
            action->setEnabled(false);
    }
    auto* splitter = new QSplitter;
    splitter->addWidget(new ImageStrip);
    auto* table = new QTableWidget(6, 4);
    table->setHorizontalHeaderLabels({QStringLiteral("货品名称"), QStringLiteral("数量"),
                                      QStringLiteral("单价"), QStringLiteral("金额")});
    const char* rows[][4] = {{"螺丝 M6", "1200", "0.12", "144.00"},
                             {"螺母 M6", "800", "0.08", "64.00"},
                             {"垫片", "500", "0.03", "15.00"},
                             {"合计", "2500", "", "223.00"}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            table->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
        }
    }
    table->selectRow(1);
    table->setAlternatingRowColors(true);
    splitter->addWidget(table);
    window->setCentralWidget(splitter);
    window->statusBar()->showMessage(QStringLiteral("就绪"));
    window->statusBar()->addPermanentWidget(new QLabel(QStringLiteral("CAP")));
    window->statusBar()->addPermanentWidget(new QLabel(QStringLiteral("NUM")));
    window->statusBar()->addPermanentWidget(new QLabel(QStringLiteral("SCRL")));
    window->resize(760, 440);
    return window;
}

QImage Grab(QWidget& w) {
    w.show();
    QApplication::processEvents();
    return w.grab().toImage();
}

TEST(SkinScreens, ScreenshotsOfTheSampleWindowsUnderEverySkin) {
    auto& skin = CSkin::Instance();
    skin.SetSearchFolders({SourceDir() + "/res/skin"});
    const auto skins = skin.ListSkinFiles();
    ASSERT_GE(skins.size(), 2);

    skin.Init(qApp);
    QImage plainDialog;
    {
        auto dialog = SampleDialog();
        plainDialog = Grab(*dialog);
        plainDialog.save(kestrel::test::ScreenshotFolder() + "/skin_plain_dialog.png");
    }
    for (const auto& entry : skins) {
        SCOPED_TRACE(entry.fileName.toStdString());
        ASSERT_TRUE(skin.LoadSkinFile(entry.path));
        skin.SkinDialogs("Dialog");
        const QString stem = kestrel::test::ScreenshotFolder() + "/skin_" + entry.Title();

        auto dialog = SampleDialog();
        const QImage shot = Grab(*dialog);
        EXPECT_TRUE(shot.save(stem + "_dialog.png"));
        EXPECT_NE(shot, plainDialog);
        // A skin's fonts and margins must leave every text of the dialog room to show whole.
        kestrel::test::ExpectNoCutTexts(dialog.get());

        QMessageBox question(QMessageBox::Question, QStringLiteral("警告"),
                             QStringLiteral("管理员的登录密码还是空的，现在设置一个密码吗？"),
                             QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(Grab(question).save(stem + "_question.png"));
        QMessageBox warning(QMessageBox::Warning, QStringLiteral("无权限"),
                            QStringLiteral("您还没有这个权限！"), QMessageBox::Ok);
        EXPECT_TRUE(Grab(warning).save(stem + "_warning.png"));

        auto window = SampleMainWindow();
        skin.SkinWindow(window.get(), "MainFrame");
        EXPECT_TRUE(Grab(*window).save(stem + "_main.png"));
        auto* menu = window->menuBar()->actions().first()->menu();
        menu->popup(window->mapToGlobal(QPoint(10, 30)));
        menu->setActiveAction(menu->actions().first());
        QApplication::processEvents();
        EXPECT_TRUE(menu->grab().save(stem + "_menu.png"));
        menu->hide();
        skin.Exit();
        skin.Init(qApp);
    }
    skin.Exit();
    skin.SetSearchFolders({});
}

}  // namespace
