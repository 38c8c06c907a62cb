// A shop owner's first day on a brand-new database, through the main window's own commands:
// log in as 管理员, set the company profile, the stock-in and stock-out modes, the staff, two
// goods (one with a picture) and a supplier and a customer; receive goods on one stock-in
// voucher, issue part of them on a stock-out voucher, undo one line, load the stock-in voucher
// back by its number; then the ledger check, the stock table, the journals, the counters and the
// company profile in the application state. Screenshots of the main window with its stock forms
// go to the build folder's screenshots/.
#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <filesystem>

#include "core/app/CommandTable.h"
#include "core/app/Login.h"
#include "core/app/Settings.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Schema.h"
#include "core/stock/LedgerCheck.h"
#include "gui/app/CLoginDlg.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/CSkin.h"
#include "gui/app/CSkinOutBar.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/master/CClientDlg.h"
#include "gui/master/CCompanyDlg.h"
#include "gui/master/CGoodsDlg.h"
#include "gui/master/CModeDlg.h"
#include "gui/master/CPersonDlg.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/CStockOutDlg.h"
#include "gui/stock/StockFormFixture.h"

namespace kestrel::test {
namespace {

using In = CStockInDlg;
using Out = CStockOutDlg;

// The stock forms' fixture (its helpers drive controls by id and read the stock table), on a
// database made the way a first start makes it, with the program's own start-up steps instead of
// the fixture's seeded one.
class EndToEndTest : public StockFormTest {
protected:
    // Replaces the fixture's own set-up and doesn't call it. The order matters: the database file
    // first, then the settings and the skin, and last the catalog and the connection, which need
    // the file. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        // From here on message boxes and file choosers are answered from queued replies and
        // recorded, so no step waits for a person. TearDown ends this mode.
        MessageService::BeginScript();
        path_ = dir_.File("Depot.mdb");
        std::string error;
        ASSERT_TRUE(CreateNewDatabase(path_, &error)) << error;

        // setup.ini with the picture root, then what CDepotApp does: skin, connection texts,
        // catalog, connection.
        pictureRoot_ = dir_.File("pictures") + "/";
        std::filesystem::create_directories(pictureRoot_);
        state_.configPath = dir_.File("setup.ini");
        ini_ = IniFile(state_.configPath);
        // The root is written with its closing slash, and state_.picturePath must hold the very
        // same text once the main window is up.
        ASSERT_TRUE(ini_.Set(ini::kSection, ini::kPicPath, pictureRoot_));

        const QByteArray source = qgetenv("KESTREL_SOURCE_DIR");
        CSkin& skin = CSkin::Instance();
        skin.SetSearchFolders({QString::fromUtf8(source) + QStringLiteral("/res/skin")});
        skin.Init(qApp);
        CSkinOutBar::InstallAsDefault();
        const SkinFileEntry choice = skin.ChooseStartupSkin(CSkin::DefaultSkinFileName());
        // A skin that can't be found or loaded is no failure here: skinFile stays as it was and
        // the forms appear without it.
        if (!choice.path.isEmpty() && skin.LoadSkinFile(choice.path)) {
            state_.skinFile = choice.fileName.toStdString();
            skin.SkinDialogs(QStringLiteral("Dialog"));
        }

        state_.databasePath = path_;
        state_.connectionText = MakeConnectionText(state_.databasePath, state_.databasePassword);
        // The catalog and the connection use the same connection text, so both work on the file
        // created above.
        ASSERT_TRUE(catalog_.OpenCatalog(state_.connectionText));
        state_.catalog = &catalog_;
        ASSERT_TRUE(database_.Connect(state_.connectionText, "", "")) << database_.LastErrorText();
        // The state holds addresses of this fixture's members, as it does for the catalog, so they
        // must stay in place while the main window runs.
        state_.database = &database_;
        state_.databaseOpen = true;
    }
    void TearDown() override {
        // The window goes first because it was built on state_ and ini_ and wears the skin. After
        // a full run the test has already released it, and this reset does nothing.
        frame_.reset();
        // The skin object is shared by the whole process, so its skin and search folders are taken
        // back before another test uses it.
        CSkin::Instance().Exit();
        CSkin::Instance().SetSearchFolders({});
        MessageService::EndScript();
    }

    // Runs a command as a menu click does: the action carrying the command id is triggered.
    void Run(int commandId) {
        // The command goes through the window's action and not through a direct call, so a missing
        // or disabled action fails the step.
        QAction* action = frame_->Action(commandId);
        ASSERT_NE(action, nullptr) << commandId;
        ASSERT_TRUE(action->isEnabled()) << commandId;
        // Cleared first, so the loop below looks at messages of this command alone. A message with
        // the caption 无权限 would mean the operator lacks the right for it.
        MessageService::ClearShown();
        action->trigger();
        RunPosted();
        for (const ui::ShownMessage& m : MessageService::Shown())
            EXPECT_NE(m.caption, QStringLiteral("无权限")) << commandId;
    }
    // A modal form opened by its command: work runs while the form is up; a form that work left
    // open is cancelled, so that a failed step never leaves exec() waiting.
    template <typename Dialog>
    void WithModalForm(int commandId, const std::function<void(Dialog*)>& work) {
        bool shown = false;
        bool leftOpen = false;
        // Armed before the command runs, because a modal form keeps Run from returning until it
        // closes. The callback therefore works inside the form's own event loop. If no such form
        // comes up, shown stays false and is reported below.
        WhenModal<Dialog>([&](Dialog* dialog) {
            shown = true;
            work(dialog);
            // The form is normally closed by work itself. If it is still visible, reject lets
            // exec() return, and the flag turns this into a failure instead of a hang.
            if (dialog->isVisible()) {
                leftOpen = true;
                dialog->reject();
            }
        });
        Run(commandId);
        EXPECT_TRUE(shown) << commandId;
        EXPECT_FALSE(leftOpen) << commandId << ": the form did not close itself";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The modeless form a command opened: a new child of the main window.
    template <typename Form>
    Form* OpenModeless(int commandId) {
        // The forms of this type that exist already are noted first, since the type alone doesn't
        // identify the new one. A form that is not in this list afterwards is the one the command
        // opened.
        const QList<Form*> before = frame_->findChildren<Form*>();
        Run(commandId);
        Form* opened = nullptr;
        for (Form* f : frame_->findChildren<Form*>()) {
            if (!before.contains(f)) {
                EXPECT_EQ(opened, nullptr) << "more than one form for " << commandId;
                opened = f;
            }
        }
        EXPECT_NE(opened, nullptr) << commandId;
        if (opened) {
            EXPECT_TRUE(opened->isVisible()) << commandId;
        }
        // This is null when nothing opened, so callers check the result. The main window owns the
        // form, and callers keep it in a QPointer because it may delete itself on closing.
        return opened;
    }
    static void Press(QWidget* form, int id) { Control<QAbstractButton>(form, id)->click(); }

    // The main window as the user sees it: its visible forms drawn over it at their places,
    // each under a plain caption bar (the offscreen platform draws no window frames).
    void SaveDesktop(const QString& name) {
        // Lets pending layout and paint events finish, so the picture shows the current contents.
        QApplication::processEvents();
        QPixmap shot = frame_->grab();
        QPainter painter(&shot);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The forms are windows of their own and so are missing from the main window's grab.
            // Those that are visible and have the main window as parent are added by hand.
            if (w == frame_.get() || !w->isVisible() || w->parentWidget() != frame_.get())
                continue;
            const QPoint at = w->geometry().topLeft() - frame_->geometry().topLeft();
            // The caption sits in the 24 pixels above the form, but not above the picture's edge.
            // For a form at y = 10 it starts at 0, and the form, drawn later, covers its lower 14
            // pixels.
            const QRect caption(at.x(), std::max(0, at.y() - 24), w->width(), 24);
            painter.fillRect(caption, QColor(58, 96, 156));
            painter.setPen(Qt::white);
            painter.drawText(caption.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             w->windowTitle());
            painter.drawPixmap(at, w->grab());
            painter.setPen(QColor(58, 96, 156));
            // Qt draws a rectangle's right and lower lines one pixel beyond its size, so the frame
            // is made one pixel smaller to lie on the form's edge.
            painter.drawRect(QRect(at, w->size()).adjusted(0, 0, -1, -1));
        }
        // The painter has to let go of the pixmap before it is saved. The name goods ends up as
        // endtoend_goods.png.
        painter.end();
        EXPECT_TRUE(test::SaveScreenshot(shot, QStringLiteral("endtoend_") + name));
    }

    // Gives the current date as the voucher list shows it, with padded numbers: 5 March 2024 is
    // 2024年03月05日.
    static QString Today() {
        const QDate d = QDate::currentDate();
        return QStringLiteral("%1年%2月%3日")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    }
    // Collects the shown texts of one list row, as many as the list's model has columns. The two
    // forms use different control ids for their list, so the direction picks the id. The result
    // lets a posted voucher be compared with the same voucher loaded back.
    static QStringList RowTexts(StockVoucherForm* form, int row) {
        QStringList out;
        const int list =
            form->Direction() == StockDirection::In ? int(In::IdList) : int(Out::IdList);
        const int columns = Control<QTableView>(form, list)->model()->columnCount();
        for (int c = 0; c < columns; ++c) out << form->ListText(row, c);
        return out;
    }

    std::string pictureRoot_;
    // Empty until SetUp points it at setup.ini; the main window is then built with it.
    IniFile ini_;
    // The connection the program works on. The checks at the end open a second one instead of
    // using this.
    CADODataBase database_;
    CADOXCatalog catalog_;
    // Declared last, so it is destroyed before the settings, the connection and the catalog it
    // relies on.
    std::unique_ptr<CMainFrame> frame_;
};

// One continuous story in which each step uses what earlier ones stored, so the order can't be
// changed. The quantities and prices entered along the way give the totals expected at the end: a
// change to one of them has to be carried through to the journal and stock checks.
TEST_F(EndToEndTest, FirstDayOfAShopThroughTheMainWindow) {
    // ---- login as 管理员 (empty password on a new database), rights, main window -------------
    {
        CLoginDlg login(state_);
        // Set up before exec(), which doesn't return until the dialog closes. The callback fills
        // in the fields once the dialog is active.
        WhenModal<CLoginDlg>([](CLoginDlg* dlg) {
            FindControl<QComboBox>(dlg, CLoginDlg::IdUserName)
                ->setEditText(QStringLiteral("管理员"));
            FindControl<QLineEdit>(dlg, CLoginDlg::IdPassword)->clear();
            ClickControl(dlg, CLoginDlg::IdLogin);
        });
        ASSERT_EQ(login.exec(), QDialog::Accepted) << MessageService::LastText().toStdString();
        EXPECT_TRUE(login.EmptyPasswordLogin());
    }
    ASSERT_EQ(state_.loginName, "管理员");
    // Comes after the login, which put the operator's name into the state, and before the main
    // window, whose commands have to be enabled for Run.
    LoadRightsAtStartup(state_);
    EXPECT_TRUE(state_.HasRight(RightInput));
    EXPECT_TRUE(state_.HasRight(RightOutputundo));

    // Cleared so that the check below sees just the messages that building and showing the window
    // brought up.
    MessageService::ClearShown();
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    CSkin::Instance().SkinWindow(frame_.get(), QStringLiteral("MainFrame"));
    frame_->resize(1280, 860);
    frame_->show();
    RunPosted();
    // The text after << is evaluated on failure alone, when the list does have a first entry.
    EXPECT_TRUE(frame_->CreationMessages().empty()) << frame_->CreationMessages().front();
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
    EXPECT_EQ(frame_->windowTitle(), CMainFrame::TitleFor(QStringLiteral("管理员")));
    EXPECT_EQ(state_.picturePath, pictureRoot_);
    // A new database has no company name yet, so the name found after the next step must come from
    // the form.
    EXPECT_EQ(state_.company.name, "");

    // ---- company profile (企业名称, modal) ----------------------------------------------------
    WithModalForm<CCompanyDlg>(cmd::Company, [](CCompanyDlg* d) {
        SetText(d, CCompanyDlg::IdCompany, QStringLiteral("鹰隼文具商行"));
        SetText(d, CCompanyDlg::IdAddress, QStringLiteral("江城路18号"));
        SetText(d, CCompanyDlg::IdZip, QStringLiteral("430000"));
        SetText(d, CCompanyDlg::IdPhone, QStringLiteral("027-8888"));
        Press(d, CCompanyDlg::IdOk);
    });
    // The state already has the new profile when the form has closed, without a restart.
    EXPECT_EQ(state_.company.name, "鹰隼文具商行");
    EXPECT_EQ(state_.company.phone, "027-8888");

    // ---- stock-in and stock-out modes (出入库方式, modal) --------------------------------------
    WithModalForm<CModeDlg>(cmd::Modes, [](CModeDlg* d) {
        // The form opens on the stock-in modes, so the two names below go there. The button
        // pressed afterwards switches to the stock-out modes for the third name. This gives the
        // two modein rows and the one modeout row counted at the end.
        EXPECT_EQ(d->Table(), ModeTable::StockIn);
        for (const char* name : {"采购入库", "赠品入库"}) {
            SetText(d, CModeDlg::IdName, QString::fromUtf8(name));
            Press(d, CModeDlg::IdAdd);
            EXPECT_EQ(d->StatusText(), QStringLiteral("添加成功！")) << name;
        }
        Press(d, CModeDlg::IdModeOut);
        SetText(d, CModeDlg::IdName, QStringLiteral("销售出库"));
        Press(d, CModeDlg::IdAdd);
        EXPECT_EQ(d->StatusText(), QStringLiteral("添加成功！"));
        Press(d, CModeDlg::IdClose);
    });

    // ---- staff: an approver, a seller, a purchaser (人员资料, modal) ---------------------------
    WithModalForm<CPersonDlg>(cmd::Staff, [](CPersonDlg* d) {
        const std::pair<int, const char*> people[] = {{CPersonDlg::IdApprover, "王审批"},
                                                      {CPersonDlg::IdSeller, "李销售"},
                                                      {CPersonDlg::IdPurchaser, "赵采购"}};
        for (const auto& [kind, name] : people) {
            // The kind has to be chosen before the name is added, because it decides what sort of
            // staff member is stored. All three kinds end up in the same table.
            Press(d, kind);
            SetText(d, CPersonDlg::IdName, QString::fromUtf8(name));
            Press(d, CPersonDlg::IdAdd);
            EXPECT_EQ(d->StatusText(), QStringLiteral("添加成功！")) << name;
        }
        Press(d, CPersonDlg::IdClose);
    });

    // ---- two goods of one category, a picture for the first (货品资料, modeless) ---------------
    {
        // A QPointer turns null when the form is deleted, which the check after closing relies on.
        QPointer<CGoodsDlg> goods = OpenModeless<CGoodsDlg>(cmd::Goods);
        ASSERT_TRUE(goods);
        auto status = [&] { return TextOf(goods, CGoodsDlg::IdStatus); };
        struct GoodsLine {
            const char *name, *code, *unit, *inPrice, *outPrice;
        };
        // The two prices of each goods come back later as what the stock forms propose: for 铅笔 1.2
        // on the stock-in form and 2 on the stock-out form.
        for (const GoodsLine& g : {GoodsLine{"铅笔", "WJ001", "支", "1.2", "2"},
                                   GoodsLine{"橡皮", "WJ002", "块", "0.5", "1"}}) {
            SetText(goods, CGoodsDlg::IdGroup, QStringLiteral("文具"));
            SetText(goods, CGoodsDlg::IdName, QString::fromUtf8(g.name));
            SetText(goods, CGoodsDlg::IdNumber, QString::fromUtf8(g.code));
            SetText(goods, CGoodsDlg::IdUnit, QString::fromUtf8(g.unit));
            SetText(goods, CGoodsDlg::IdLimitUp, QStringLiteral("500"));
            SetText(goods, CGoodsDlg::IdLimitDown, QStringLiteral("10"));
            SetText(goods, CGoodsDlg::IdInPrice, QString::fromUtf8(g.inPrice));
            SetText(goods, CGoodsDlg::IdOutPrice, QString::fromUtf8(g.outPrice));
            Click(goods, CGoodsDlg::IdAdd);
            EXPECT_EQ(status(), QStringLiteral("添加成功！")) << g.name;
        }
        auto* list = Control<QTableWidget>(goods, CGoodsDlg::IdGoodsList);
        ASSERT_EQ(list->rowCount(), 2);
        // The row is looked up by name, so the test doesn't depend on the order of the list. If it
        // isn't found, -1 stops the test before a row is selected.
        int pencil = -1;
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 1)->text() == QStringLiteral("铅笔"))
                pencil = r;
        ASSERT_GE(pencil, 0);
        // The picture is added to the selected goods, so the selection must come before the click
        // on the picture button.
        list->selectRow(pencil);

        // The picture file below the root; the file chooser answers with its path.
        const std::filesystem::path file =
            std::filesystem::path(pictureRoot_) / "文具" / "铅笔.png";
        // Saving an image doesn't create folders, so the category folder is made beforehand.
        std::filesystem::create_directories(file.parent_path());
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(255, 250, 230));
        {
            // The painter has a block of its own so that it has finished with the image before the
            // save.
            QPainter p(&image);
            p.setPen(QPen(QColor(30, 30, 30), 4));
            p.setBrush(QColor(240, 190, 40));
            p.drawRect(20, 50, 110, 20);
            p.setBrush(QColor(230, 150, 140));
            p.drawRect(130, 50, 15, 20);
        }
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        MessageService::ClearShown();
        // Queued before the click, because the file chooser takes its answer while the click is
        // being handled.
        MessageService::QueuePath(QString::fromStdString(file.string()));
        Click(goods, CGoodsDlg::IdAddPicture);
        // Exactly one message, the file chooser, means that no error followed it. It also makes
        // the access to entry 0 below valid.
        ASSERT_EQ(MessageService::Shown().size(), 1u) << MessageService::LastText().toStdString();
        EXPECT_EQ(MessageService::Shown()[0].kind, ui::ShownMessage::OpenFile);
        auto* pictures = Control<QTableWidget>(goods, CGoodsDlg::IdPictureList);
        ASSERT_EQ(pictures->rowCount(), 1);
        // The path is kept relative to the picture root, with a forward slash, although the
        // chooser returned the full path.
        EXPECT_EQ(pictures->item(0, 0)->text(), QStringLiteral("文具/铅笔.png"));
        EXPECT_EQ(goods->CurrentPicturePath(), QStringLiteral("文具/铅笔.png"));
        EXPECT_TRUE(goods->CurrentPicture().IsLoaded());
        // The width of the image drawn above shows that the file itself was read and not just its
        // path stored.
        EXPECT_EQ(goods->CurrentPicture().Width(), 160);
        SaveDesktop(QStringLiteral("goods"));
        Click(goods, CGoodsDlg::IdClose);
        RunPosted();
        // Either outcome counts as closed here: the form deleted itself or is merely hidden.
        EXPECT_TRUE(goods.isNull() || !goods->isVisible());
    }

    // ---- a supplier and a customer (往来客户, modeless) -----------------------------------------
    {
        QPointer<CClientDlg> partners = OpenModeless<CClientDlg>(cmd::Partners);
        ASSERT_TRUE(partners);
        // The form starts with suppliers, so the first entry becomes one. The customer button must
        // be pressed before the second is added, and each kind has its own table.
        EXPECT_EQ(partners->Type(), PartnerType::Supplier);
        SetText(partners, CClientDlg::IdName, QStringLiteral("华北文具厂"));
        SetText(partners, CClientDlg::IdContact, QStringLiteral("刘经理"));
        SetText(partners, CClientDlg::IdPhone1, QStringLiteral("010-6666"));
        SetText(partners, CClientDlg::IdPhone2, QStringLiteral("010-7777"));
        SetText(partners, CClientDlg::IdAddress, QStringLiteral("北京市朝阳路1号"));
        Click(partners, CClientDlg::IdAdd);
        EXPECT_EQ(partners->StatusText(), QStringLiteral("添加成功！"));
        Press(partners, CClientDlg::IdCustomer);
        EXPECT_EQ(partners->Type(), PartnerType::Customer);
        SetText(partners, CClientDlg::IdName, QStringLiteral("城南书店"));
        SetText(partners, CClientDlg::IdPhone1, QStringLiteral("027-5555"));
        SetText(partners, CClientDlg::IdAddress, QStringLiteral("武汉市中山路2号"));
        Click(partners, CClientDlg::IdAdd);
        EXPECT_EQ(partners->StatusText(), QStringLiteral("添加成功！"));
        Click(partners, CClientDlg::IdClose);
        RunPosted();
        EXPECT_TRUE(partners.isNull() || !partners->isVisible());
    }

    // ---- 入库: one voucher of three lines ------------------------------------------------------
    QPointer<CStockInDlg> in = OpenModeless<CStockInDlg>(cmd::StockIn);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->windowTitle(), QStringLiteral("入库"));
    // With a single supplier and a single category on record the new form has both already
    // selected, so the test doesn't choose them.
    EXPECT_EQ(Control<QComboBox>(in, In::IdSupplier)->currentText(), QStringLiteral("华北文具厂"));
    EXPECT_EQ(Control<QComboBox>(in, In::IdCategory)->currentText(), QStringLiteral("文具"));
    // Mode, purchaser and approver are chosen once and must hold for all three lines; the journal
    // check at the end confirms it.
    Choose(in, In::IdMode, QStringLiteral("采购入库"));
    Choose(in, In::IdPurchaser, QStringLiteral("赵采购"));
    Choose(in, In::IdApprover, QStringLiteral("王审批"));
    SetText(in, In::IdOperator, QStringLiteral("小王"));
    struct InLine {
        const char *goods, *quantity, *price, *shownPrice;
    };
    // A null price means that the proposed one is kept. The third line types 1.5 over the proposed
    // 1.2, so the same goods enter at two prices and the average cost differs from both.
    for (const InLine& l :
         {InLine{"铅笔", "100", nullptr, "1.2"}, InLine{"橡皮", "50", nullptr, "0.5"},
          InLine{"铅笔", "20", "1.5", "1.2"}}) {
        // The goods come first because choosing them fills the price field: after 橡皮 at 0.5,
        // choosing 铅笔 brings back 1.2. A price typed earlier would be replaced.
        Choose(in, In::IdGoodsName, QString::fromUtf8(l.goods));
        EXPECT_EQ(TextOf(in, In::IdPrice), QString::fromUtf8(l.shownPrice)) << l.goods;
        // A null pointer would turn into an empty text and wipe the proposed price, so the field
        // is left alone in that case.
        if (l.price)
            SetText(in, In::IdPrice, QString::fromUtf8(l.price));
        SetText(in, In::IdQuantity, QString::fromUtf8(l.quantity));
        Click(in, In::IdPost);
        EXPECT_EQ(Status(in), QStringLiteral("入库操作成功！")) << l.goods;
        // All three lines stay on voucher 1; posting a line doesn't start a new number.
        EXPECT_EQ(TextOf(in, In::IdVoucher), QStringLiteral("1"));
    }
    // Three lines and the totals row, which is there even when the voucher has no lines.
    ASSERT_EQ(in->ListRowCount(), 4);
    // The first 16 columns in the order shown. Columns 7, 8 and 9 are price, quantity and amount,
    // here 1.20 × 100 = 120.00.
    const QStringList firstIn = {Today(),  "文具",   "铅笔",   "WJ001",  "",           "采购入库",
                                 "支",     "1.20",   "100.00", "120.00", "华北文具厂", "小王",
                                 "赵采购", "王审批", "",       "1"};
    for (int c = 0; c < firstIn.size(); ++c) EXPECT_EQ(Cell(in, 0, c), firstIn[c]) << c;
    // Amounts of the other lines: 50 × 0.5 = 25.00 and 20 × 1.50 = 30.00, the latter with the
    // typed price.
    EXPECT_EQ(Cell(in, 1, 9), QStringLiteral("25.00"));
    EXPECT_EQ(Cell(in, 2, 7), QStringLiteral("1.50"));
    EXPECT_EQ(Cell(in, 2, 9), QStringLiteral("30.00"));
    // The supplier's address and both phones appear on the first line, taken from the partner
    // entered earlier, with three spaces between the phones.
    EXPECT_EQ(Cell(in, 0, 17), QStringLiteral("北京市朝阳路1号"));
    EXPECT_EQ(Cell(in, 0, 18), QStringLiteral("010-6666   010-7777"));
    EXPECT_EQ(Cell(in, 3, 2), QStringLiteral("合计"));
    // The sums of the three lines: 100 + 50 + 20 = 170 and 120 + 25 + 30 = 175.
    EXPECT_EQ(Cell(in, 3, 8), QStringLiteral("170.00"));
    EXPECT_EQ(Cell(in, 3, 9), QStringLiteral("175.00"));
    // The shown rows, totals included, are kept before the form closes, to be compared with the
    // voucher loaded back later.
    std::vector<QStringList> postedIn;
    for (int r = 0; r < in->ListRowCount(); ++r) postedIn.push_back(RowTexts(in, r));
    SaveDesktop(QStringLiteral("stockin"));
    Click(in, In::IdClose);
    RunPosted();
    EXPECT_TRUE(in.isNull());  // deleted when closed

    // ---- 出库: part of the goods, with the stock and cost price shown --------------------------
    QPointer<CStockOutDlg> out = OpenModeless<CStockOutDlg>(cmd::StockOut);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->windowTitle(), QStringLiteral("出库"));
    EXPECT_EQ(Control<QComboBox>(out, Out::IdCustomer)->currentText(), QStringLiteral("城南书店"));
    EXPECT_EQ(Control<QComboBox>(out, Out::IdMode)->currentText(), QStringLiteral("销售出库"));
    Choose(out, Out::IdSeller, QStringLiteral("李销售"));
    Choose(out, Out::IdApprover, QStringLiteral("王审批"));

    // More than is in stock is refused and changes nothing.
    Choose(out, Out::IdGoodsName, QStringLiteral("橡皮"));
    // 60 against a stock of 50. After the refusal the list holds nothing but its totals row and
    // the stock is unchanged.
    SetText(out, Out::IdQuantity, QStringLiteral("60"));
    Click(out, Out::IdPost);
    EXPECT_EQ(Status(out), QStringLiteral("出库量大于当前库存量，出库操作失败！"));
    EXPECT_EQ(out->ListRowCount(), 1);
    EXPECT_EQ(TextOf(out, Out::IdStock), QStringLiteral("50"));
    // The month's stock-out journal doesn't exist yet: a refused posting must not create it
    // either.
    EXPECT_FALSE(catalog_.HasTable(Month(StockDirection::Out)));

    Choose(out, Out::IdGoodsName, QStringLiteral("铅笔"));
    EXPECT_EQ(TextOf(out, Out::IdPrice), QStringLiteral("2"));  // the goods' stock-out price
    // Both receipts together, 100 + 20, whatever their prices were.
    EXPECT_EQ(TextOf(out, Out::IdStock), QStringLiteral("120"));
    EXPECT_EQ(TextOf(out, Out::IdCostPrice), QStringLiteral("1.25"));  // (120 + 30) / 120
    SetText(out, Out::IdQuantity, QStringLiteral("30"));
    // The amount is worked out while typing, before anything is posted: 30 × 2.
    EXPECT_EQ(TextOf(out, Out::IdAmount), QStringLiteral("60.00"));
    Click(out, Out::IdPost);
    EXPECT_EQ(Status(out), QStringLiteral("出库操作成功！"));
    EXPECT_EQ(TextOf(out, Out::IdVoucher), QStringLiteral("1"));
    EXPECT_EQ(TextOf(out, Out::IdStock), QStringLiteral("90"));
    // Goods leave at the average cost, so the average stays the same: 150 − 37.5 leaves 112.5 for
    // 90 pieces, again 1.25.
    EXPECT_EQ(TextOf(out, Out::IdCostPrice), QStringLiteral("1.25"));

    Choose(out, Out::IdGoodsName, QStringLiteral("橡皮"));
    EXPECT_EQ(TextOf(out, Out::IdStock), QStringLiteral("50"));
    EXPECT_EQ(TextOf(out, Out::IdCostPrice), QStringLiteral("0.5"));
    SetText(out, Out::IdQuantity, QStringLiteral("10"));
    Click(out, Out::IdPost);
    EXPECT_EQ(Status(out), QStringLiteral("出库操作成功！"));
    EXPECT_EQ(TextOf(out, Out::IdStock), QStringLiteral("40"));

    ASSERT_EQ(out->ListRowCount(), 3);
    EXPECT_EQ(Cell(out, 0, 2), QStringLiteral("铅笔"));
    EXPECT_EQ(Cell(out, 0, 7), QStringLiteral("2.00"));
    EXPECT_EQ(Cell(out, 0, 9), QStringLiteral("60.00"));
    EXPECT_EQ(Cell(out, 0, 10), QStringLiteral("城南书店"));
    EXPECT_EQ(Cell(out, 0, 12), QStringLiteral("李销售"));
    EXPECT_EQ(Cell(out, 0, 13), QStringLiteral("王审批"));
    EXPECT_EQ(Cell(out, 0, 15), QStringLiteral("1"));
    // Cost and not sales value: 30 × 1.25 = 37.5 and, on the next line, 10 × 0.5 = 5. This column
    // shows six decimal places where the price and amount columns show two.
    EXPECT_EQ(Cell(out, 0, 17), QStringLiteral("37.500000"));  // cost total
    EXPECT_EQ(Cell(out, 1, 17), QStringLiteral("5.000000"));
    EXPECT_EQ(Cell(out, 0, 18), QStringLiteral("武汉市中山路2号"));
    EXPECT_EQ(Cell(out, 2, 2), QStringLiteral("合计"));
    // The totals add sales figures: 30 + 10 pieces, and 60 + 10 in money.
    EXPECT_EQ(Cell(out, 2, 8), QStringLiteral("40.00"));
    EXPECT_EQ(Cell(out, 2, 9), QStringLiteral("70.00"));
    SaveDesktop(QStringLiteral("stockout"));

    // ---- undo the 橡皮 line ---------------------------------------------------------------------
    SelectRow(out, Out::IdList, 1);
    MessageService::ClearShown();
    // The yes is queued before the click because the question is asked during it. The cleared list
    // makes this the one question found below.
    MessageService::QueueAnswer(true);
    Click(out, Out::IdUndo);
    EXPECT_EQ(Questions(),
              QStringList{QStringLiteral(
                  "您确定要撤消“橡皮  单价：1.00 数量：10.00 合计：10.00”的记录吗？")});
    EXPECT_EQ(Status(out), QStringLiteral("撤消成功！"));
    // The undone line is gone, so the totals move up to row 1 and go back to 30 pieces and 60.00.
    ASSERT_EQ(out->ListRowCount(), 2);
    EXPECT_EQ(Cell(out, 0, 2), QStringLiteral("铅笔"));
    EXPECT_EQ(Cell(out, 1, 8), QStringLiteral("30.00"));
    EXPECT_EQ(Cell(out, 1, 9), QStringLiteral("60.00"));
    // The form still has 橡皮 selected and shows its stock after the undo: 40 + 10 = 50, at the same
    // cost price as before.
    EXPECT_EQ(TextOf(out, Out::IdStock), QStringLiteral("50"));
    EXPECT_EQ(TextOf(out, Out::IdCostPrice), QStringLiteral("0.5"));
    Click(out, Out::IdClose);
    RunPosted();
    EXPECT_TRUE(out.isNull());

    // ---- the stock-in voucher loaded back by its number into a new 入库 form -------------------
    QPointer<CStockInDlg> again = OpenModeless<CStockInDlg>(cmd::StockIn);
    ASSERT_TRUE(again);
    // A new form starts with an empty voucher, so the rows found after loading come from the
    // database.
    EXPECT_EQ(again->ListRowCount(), 1);
    SetText(again, In::IdLoadNumber, QStringLiteral("1"));
    MessageService::ClearShown();
    MessageService::QueueAnswer(true);
    Click(again, In::IdLoad);
    EXPECT_EQ(Questions(), QStringList{QStringLiteral("你确实要导入单号为：1 的记录吗？")});
    // The message counts the three stored lines, without the totals row that the list adds.
    EXPECT_EQ(Status(again), QStringLiteral("已导入单号为 1 的记录 3 条。"));
    EXPECT_TRUE(again->HoldsLoadedVoucher());
    EXPECT_EQ(TextOf(again, In::IdVoucher), QStringLiteral("1"));
    // The sizes must match before the rows are compared, as the loop uses the same index for both
    // lists.
    ASSERT_EQ(again->ListRowCount(), int(postedIn.size()));
    for (int r = 0; r < again->ListRowCount(); ++r)
        EXPECT_EQ(RowTexts(again, r), postedIn[size_t(r)]) << "row " << r;
    SaveDesktop(QStringLiteral("stockin_loaded"));
    EXPECT_EQ(frame_->statusBar()->currentMessage(), QStringLiteral("就绪"));

    // ---- 退出 with the form still open: the form closes with the main window -------------------
    Run(cmd::Exit);
    RunPosted();
    EXPECT_FALSE(frame_->isVisible());
    // The open form still held the loaded voucher; it is deleted with the main window and doesn't
    // keep it from closing.
    EXPECT_TRUE(again.isNull());

    // ---- the database afterwards, over a connection of its own ---------------------------------
    frame_.reset();
    // Opened after the window is gone, so the checks below read what was stored and not what a
    // form displays.
    open_ = std::make_unique<OpenDatabase>(path_);
    // Compares the journals with the stock table. Two journals exist, one for each direction. They
    // hold 3 + 1 = 4 lines, because the undone stock-out line was removed, and the stock has one
    // line for each goods.
    const LedgerCheckReport check = CheckLedger(open_->db, open_->catalog);
    EXPECT_TRUE(check.Agrees()) << (check.problems.empty() ? "" : check.problems.front());
    EXPECT_EQ(check.journalTables, 2);
    EXPECT_EQ(check.journalLines, 4);
    EXPECT_EQ(check.stockLines, 2);

    EXPECT_EQ(Rows("warehouse"), 2);
    const StockLine pencil = Stock("文具", "铅笔");
    EXPECT_EQ(pencil.rows, 1);
    // 120 received less 30 issued gives 90 pieces, and 150 less the cost of 37.5 gives a value of
    // 112.5.
    EXPECT_DOUBLE_EQ(pencil.amount, 90);
    EXPECT_DOUBLE_EQ(pencil.total, 112.5);
    const StockLine eraser = Stock("文具", "橡皮");
    EXPECT_EQ(eraser.rows, 1);
    // The undo restored quantity and value in full: 50 pieces worth 25, as right after the
    // receipt.
    EXPECT_DOUBLE_EQ(eraser.amount, 50);
    EXPECT_DOUBLE_EQ(eraser.total, 25);

    {
        // Every stock-in line carries the voucher's number, partner and staff.
        CADORecordset rs(open_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + Month(StockDirection::In)));
        ASSERT_EQ(rs.RowCount(), 3);
        double quantity = 0, value = 0;
        for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
            std::string paper, client, person, person1, taster, mode;
            double amount = 0, total = 0;
            // The column names differ from the form's labels: person holds the operator, person1
            // the purchaser and taster the approver. In a journal amount is the quantity and total
            // is the money.
            rs.ReadField("paper", paper);
            rs.ReadField("client", client);
            rs.ReadField("person", person);
            rs.ReadField("person1", person1);
            rs.ReadField("taster", taster);
            rs.ReadField("mode", mode);
            rs.ReadField("amount", amount);
            rs.ReadField("total", total);
            EXPECT_EQ(paper, "1");
            EXPECT_EQ(client, "华北文具厂");
            EXPECT_EQ(person, "小王");
            EXPECT_EQ(person1, "赵采购");
            EXPECT_EQ(taster, "王审批");
            EXPECT_EQ(mode, "采购入库");
            quantity += amount;
            value += total;
        }
        // The stored lines add up to the totals row that the form showed.
        EXPECT_DOUBLE_EQ(quantity, 170);
        EXPECT_DOUBLE_EQ(value, 175);
    }
    ASSERT_EQ(Rows(Month(StockDirection::Out)), 1);
    {
        CADORecordset rs(open_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + Month(StockDirection::Out)));
        rs.ToFirst();
        std::string goods, client, paper, person1;
        double amount = 0, total = 0, inprice = 0, intotal = 0;
        rs.ReadField("goods", goods);
        rs.ReadField("client", client);
        rs.ReadField("paper", paper);
        // In the stock-out journal this column holds the seller, while stock-in lines keep the
        // purchaser in it.
        rs.ReadField("person1", person1);
        rs.ReadField("amount", amount);
        rs.ReadField("total", total);
        rs.ReadField("inprice", inprice);
        rs.ReadField("intotal", intotal);
        EXPECT_EQ(goods, "铅笔");
        EXPECT_EQ(client, "城南书店");
        EXPECT_EQ(paper, "1");
        EXPECT_EQ(person1, "李销售");
        EXPECT_DOUBLE_EQ(amount, 30);
        EXPECT_DOUBLE_EQ(total, 60);
        // Both prices are stored with the line: total is the sale of 30 × 2 = 60, while inprice
        // and intotal keep the cost at the time of issue, 1.25 and 37.5.
        EXPECT_DOUBLE_EQ(inprice, 1.25);
        EXPECT_DOUBLE_EQ(intotal, 37.5);
    }
    {
        // The counters: one voucher each way, two goods ids and one partner of each kind taken.
        CADORecordset rs(open_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        ASSERT_EQ(rs.RowCount(), 1);
        rs.ToFirst();
        // Each counter holds the next number to give out, so one voucher taken leaves 2 and two
        // goods leave 3. Three lines on one voucher used a single number, and loading voucher 1
        // into another form used none.
        const std::pair<const char*, long> counters[] = {
            {"input", 2}, {"output", 2}, {"clientin", 2}, {"clientout", 2}, {"goodsid", 3}};
        for (const auto& [column, expected] : counters) {
            long n = 0;
            EXPECT_TRUE(rs.ReadField(column, n)) << column;
            EXPECT_EQ(n, expected) << column;
        }
    }
    EXPECT_EQ(Rows("goodsimage"), 1);
    EXPECT_EQ(Rows("clientin"), 1);
    EXPECT_EQ(Rows("clientout"), 1);
    // Approver, seller and purchaser share this table, which makes three rows.
    EXPECT_EQ(Rows("taster"), 3);
    EXPECT_EQ(Rows("modein"), 2);
    EXPECT_EQ(Rows("modeout"), 1);

    // The state outlives the main window, so the profile is checked here in memory and then once
    // more in its database row.
    EXPECT_EQ(state_.company.name, "鹰隼文具商行");
    EXPECT_EQ(state_.company.address, "江城路18号");
    EXPECT_EQ(state_.company.zip, "430000");
    EXPECT_EQ(state_.company.phone, "027-8888");
    {
        CADORecordset rs(open_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM name"));
        // The profile is a single row; saving it must not leave a second one behind.
        ASSERT_EQ(rs.RowCount(), 1);
        rs.ToFirst();
        std::string name, zip;
        rs.ReadField("name", name);
        rs.ReadField("zip", zip);
        EXPECT_EQ(name, "鹰隼文具商行");
        EXPECT_EQ(zip, "430000");
    }
}

}  // namespace
}  // namespace kestrel::test
