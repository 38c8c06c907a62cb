// Printing from the windows: a stock form's 预览 and 打印 through the report view, the PDF
// export of the report shown, and the print format dialog saving and reading back its choice.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>
#include <QTreeWidget>

#include "core/app/CommandTable.h"
#include "core/app/Settings.h"
#include "core/print/PdfText.h"
#include "gui/app/CMainFrame.h"
#include "gui/charts/CGraphView.h"
#include "gui/master/CClientDlg.h"
#include "gui/print/CPrintFormatDlg.h"
#include "gui/print/CPrintPreviewDlg.h"
#include "gui/print/PrintCommands.h"
#include "gui/reports/CDepotView.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/StockFormFixture.h"

namespace kestrel::test {
namespace {

using D = CStockInDlg;

class PrintCommandsTest : public StockFormTest {
protected:
    // Runs `action`, which opens the print preview; reads the preview's page count, saves a
    // screenshot of it, and closes it. -1 when no preview opened.
    int PreviewPages(const std::function<void()>& action, const QString& screenshot) {
        int pages = -1;
        QTimer timer;
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CPrintPreviewDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer.stop();
            pages = dialog->PageCount();
            dialog->resize(900, 700);
            EXPECT_TRUE(test::SaveScreenshot(dialog, screenshot));
            dialog->reject();
        });
        timer.start();
        QTimer::singleShot(10000, [&] { timer.stop(); });
        action();
        return pages;
    }

    std::unique_ptr<CStockInDlg> OpenWithLines(CDepotView* view, int lines) {
        auto form = std::make_unique<CStockInDlg>(state_, view, nullptr);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        for (int i = 0; i < lines; ++i) {
            Choose(form.get(), D::IdCategory, QStringLiteral("五金"));
            Choose(form.get(), D::IdGoodsName, QStringLiteral("螺丝"));
            SetText(form.get(), D::IdQuantity, QStringLiteral("10"));
            Click(form.get(), D::IdPost);
        }
        return form;
    }
};

TEST_F(PrintCommandsTest, ThePreviewButtonShowsTheVoucherPages) {
    CDepotView view(state_);
    view.show();
    auto form = OpenWithLines(&view, 40);
    ASSERT_EQ(form->ListRowCount(), 41);
    const int pages = PreviewPages([&] { Click(form.get(), D::IdPreview); },
                                   QStringLiteral("print_preview_voucher.png"));
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(view.PrintMode(), 0);
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
    // The menu commands print what the form asked for as long as the mode says so.
    const PrintJob job = JobOfView(view, state_);
    EXPECT_EQ(job.mode, 0);
    ASSERT_EQ(job.voucher.rows.size(), 41u);
    EXPECT_EQ(job.voucher.rows[0][voucher_col::Goods], "螺丝");
    EXPECT_EQ(job.voucher.rows[0][voucher_col::InAddress], "上海路9号");
}

TEST_F(PrintCommandsTest, AVoucherPreviewedWhileTheChartIsShownLeavesTheChartShown) {
    state_.configPath = dir_.File("setup.ini");
    IniFile ini(state_.configPath);
    CMainFrame frame(state_, ini);
    frame.show();
    auto form = OpenWithLines(nullptr, 3);
    frame.OnCommand(cmd::StockQuantityChart);
    ASSERT_EQ(frame.RightPaneType(), CMainFrame::kChartPane);
    ASSERT_TRUE(frame.ChartView()->ChartBuilt());
    EXPECT_EQ(PreviewPages([&] { Click(form.get(), D::IdPreview); }, QString()), 1);
    QApplication::processEvents();
    // The chart the user was looking at is still there.
    EXPECT_EQ(frame.RightPaneType(), CMainFrame::kChartPane);
    ASSERT_NE(frame.ChartView(), nullptr);
    EXPECT_TRUE(frame.ChartView()->ChartBuilt());
}

TEST_F(PrintCommandsTest, PrintingWithoutAPrinterSaysSoButThePreviewStillWorks) {
    if (HasPrinter())
        GTEST_SKIP() << "a printer is installed here";
    CDepotView view(state_);
    view.show();
    auto form = OpenWithLines(&view, 2);
    Click(form.get(), D::IdPrint);
    EXPECT_EQ(MessageService::LastText(), QString::fromUtf8(kNoPrinterText));
    EXPECT_EQ(PreviewPages([&] { Click(form.get(), D::IdPreview); }, QString()), 1);
}

TEST_F(PrintCommandsTest, WithoutThePrintFormatTableAskForTheUpgradeAndPrintAllColumns) {
    {
        CADOXCatalog& catalog = open_->catalog;
        for (long i = 0; i < catalog.TableCount(); ++i) {
            std::string name;
            catalog.TableNameAt(i, name);
            if (name == "print_input") {
                ASSERT_TRUE(catalog.DropTableAt(i));
            }
        }
    }
    CDepotView view(state_);
    view.show();
    auto form = OpenWithLines(&view, 1);
    form->printFlags.category = false;
    EXPECT_EQ(PreviewPages([&] { Click(form.get(), D::IdPreview); }, QString()), 1);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("请先升级数据库！"));
    EXPECT_FALSE(form->printFlags.category);  // the flags as they were
}

TEST_F(PrintCommandsTest, TheShownReportExportsAsPdf) {
    CDepotView view(state_);
    ReportTable table;
    table.title = "入库流水帐";
    table.printMode = 14;
    table.columns = {{"货品名称", Align::Left, 200}, {"数量", Align::Right, 80}};
    table.rows = {{"螺丝", "10.00"}};
    table.AddTotalRow({"合计", "10.00"});
    view.ShowReport(table);

    const QString path = QString::fromStdString(dir_.File("report"));  // .pdf is added
    MessageService::QueuePath(path);
    ExportJobAsPdf(JobOfView(view, state_), nullptr);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".pdf")))
        << MessageService::LastText().toStdString();
    EXPECT_TRUE(MessageService::LastText().startsWith(QStringLiteral("已导出到")));
    if (HavePdfTools()) {
        const std::string text = PdfText(dir_.File("report.pdf"));
        EXPECT_NE(text.find("入库流水帐"), std::string::npos);
        EXPECT_NE(text.find("合计"), std::string::npos);
    }
    // Cancelled: nothing written, nothing said.
    MessageService::ClearShown();
    ExportJobAsPdf(JobOfView(view, state_), nullptr);
    EXPECT_EQ(MessageService::Shown().size(), 1u);  // only the chooser
    EXPECT_EQ(MessageService::Shown().front().kind, ui::ShownMessage::SaveFile);
}

TEST_F(PrintCommandsTest, TheBrowsedPartnerListPrintsAsCardsAndTheStartPageAfterAReset) {
    CDepotView view(state_);
    InstallPartnerListReport(view, state_);
    ASSERT_TRUE(view.SendRequest(CDepotView::RequestPartnerList, 0));
    PrintJob job = JobOfView(view, state_);
    EXPECT_EQ(job.mode, printmode::PartnerList);
    EXPECT_EQ(job.table.title, "供应商清单");
    ASSERT_EQ(job.table.rows.size(), 2u);  // 丙工厂, 甲公司
    if (HavePdfTools()) {
        const std::string path = dir_.File("suppliers.pdf");
        ASSERT_TRUE(WritePdf(job, QString::fromStdString(path), DefaultPageLayout()));
        const std::string text = PdfText(path);
        EXPECT_NE(text.find("供应商清单"), std::string::npos);
        EXPECT_NE(text.find("北京路1号"), std::string::npos);
        EXPECT_NE(text.find("上海路9号"), std::string::npos);
    }
    view.ResetToStart();
    job = JobOfView(view, state_);
    EXPECT_EQ(job.mode, printmode::StartPage);
    // A voucher mode whose form is gone prints the start page rather than nothing.
    view.SetPrintMode(printmode::StockOut);
    EXPECT_EQ(JobOfView(view, state_).mode, printmode::StartPage);
}

TEST_F(PrintCommandsTest, TheMainWindowsCommandsPrintWhatTheViewShows) {
    state_.configPath = dir_.File("setup.ini");
    IniFile ini(state_.configPath);
    CMainFrame frame(state_, ini);
    frame.show();
    for (int id :
         {cmd::Print, cmd::PrintPreview, cmd::ExportPdf, cmd::PrintSetup, cmd::PrintFormat})
        EXPECT_TRUE(frame.IsCommandAvailable(id)) << id;
    ASSERT_NE(frame.ReportView(), nullptr);
    InstallPartnerListReport(*frame.ReportView(), state_);
    ASSERT_TRUE(frame.ReportView()->SendRequest(CDepotView::RequestPartnerList, 1));
    EXPECT_EQ(PreviewPages([&] { frame.OnCommand(cmd::PrintPreview); },
                           QStringLiteral("print_preview_partner_list.png")),
              1);
    const QString path = QString::fromStdString(dir_.File("customers.pdf"));
    MessageService::QueuePath(path);
    frame.OnCommand(cmd::ExportPdf);
    ASSERT_TRUE(QFile::exists(path)) << MessageService::LastText().toStdString();
    if (HavePdfTools()) {
        EXPECT_NE(PdfText(path.toStdString()).find("客户清单"), std::string::npos);
    }
    if (!HasPrinter()) {
        frame.OnCommand(cmd::Print);
        EXPECT_EQ(MessageService::LastText(), QString::fromUtf8(kNoPrinterText));
    }
}

TEST_F(PrintCommandsTest, ThePrintFormatDialogSavesAndReadsBackItsChoice) {
    {
        CPrintFormatDlg dialog(state_);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打印格式设置"));
        dialog.OnSave();  // no kind chosen: nothing happens
        EXPECT_TRUE(MessageService::Shown().empty());
        dialog.ChooseKind(1);
        ASSERT_EQ(dialog.ItemList()->topLevelItemCount(), kPrintItemCount);
        EXPECT_EQ(dialog.ItemList()->topLevelItem(2)->text(0), QStringLiteral("货品编码"));
        EXPECT_EQ(dialog.CheckedItems(), PrintItems{});
        dialog.SetChecked(ItemCode, false);
        dialog.SetChecked(ItemRemark, false);
        dialog.OnSave();
        EXPECT_EQ(MessageService::LastText(), QStringLiteral("保存成功！"));
        EXPECT_TRUE(test::SaveScreenshot(&dialog, QStringLiteral("print_format_dialog.png")));
    }
    CPrintFormatDlg again(state_);
    again.ChooseKind(1);
    PrintItems expected;
    expected.on[ItemCode] = false;
    expected.on[ItemRemark] = false;
    EXPECT_EQ(again.CheckedItems(), expected);
    again.ChooseKind(0);
    EXPECT_EQ(again.CheckedItems(), PrintItems{});
    // The stock-out form prints with what was saved.
    EXPECT_EQ(LoadPrintItems(open_->db, open_->catalog, StockDirection::Out).items, expected);
}

}  // namespace
}  // namespace kestrel::test
