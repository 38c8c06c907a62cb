// Printing from the windows: a stock form's 预览 and 打印, the PDF export of the report shown, the
// main window's commands over the source the user worked in last, and the print format dialog
// saving and reading back its choice.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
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
#include "gui/reports/CDepotView.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/CStockOutDlg.h"
#include "gui/stock/StockFormFixture.h"

namespace kestrel::test {
namespace {

using D = CStockInDlg;

// Drives printing, preview and PDF export through the real windows and checks what job each of
// them hands over. The helpers fill stock-in forms, open and close the modal preview, and answer
// the file chooser, so that a test can run from start to end without a user. MessageService takes
// the answers queued before a command and records what was shown, which the tests read afterwards.
// The main window tests also move the focus between forms and panes, because the frame's active
// source decides what its commands print.
class PrintCommandsTest : public StockFormTest {
protected:
    // Runs `action`, which opens the print preview; reads the preview's page count (and its job's
    // print mode), saves a screenshot of it, and closes it. -1 when no preview opened.
    int PreviewPages(const std::function<void()>& action, const QString& screenshot,
                     int* mode = nullptr) {
        int pages = -1;
        // The preview is modal, so `action` does not return while it is open. A timer running
        // inside the dialog's own event loop is what gets to read it and close it.
        QTimer timer;
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CPrintPreviewDlg*>(QApplication::activeModalWidget());
            // The preview may not be up yet at this tick; the next one, 50 ms later, looks again.
            if (!dialog)
                return;
            // Stopped before the dialog is used, so that no later tick reads or rejects it a
            // second time.
            timer.stop();
            pages = dialog->PageCount();
            if (mode)
                *mode = dialog->Job().mode;
            dialog->resize(900, 700);
            EXPECT_TRUE(test::SaveScreenshot(dialog, screenshot));
            // Ends the modal loop, which lets `action` return with `pages` and `mode` already
            // filled in.
            dialog->reject();
        });
        timer.start();
        QTimer::singleShot(10000, [&] { timer.stop(); });
        action();
        return pages;
    }

    // Each pass fills the entry fields again and posts one line of quantity 10. The form ends up
    // with one row more than the lines posted: 40 lines give 41 rows.
    static void PostLines(CStockInDlg* form, int lines) {
        for (int i = 0; i < lines; ++i) {
            Choose(form, D::IdCategory, QStringLiteral("五金"));
            Choose(form, D::IdGoodsName, QStringLiteral("螺丝"));
            SetText(form, D::IdQuantity, QStringLiteral("10"));
            Click(form, D::IdPost);
        }
    }
    std::unique_ptr<CStockInDlg> OpenWithLines(int lines) {
        auto form = std::make_unique<CStockInDlg>(state_, nullptr);
        // The unique_ptr owns the form; if closing deleted it as well, it would be freed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        PostLines(form.get(), lines);
        return form;
    }
    // The text of the PDF file 导出为PDF of the main window writes.
    std::string PdfOfCommand(CMainFrame& frame, const std::string& name) {
        const QString path = QString::fromStdString(dir_.File(name));
        // The path has to be queued before the command runs, as it is the answer to the file
        // chooser that the command opens.
        MessageService::QueuePath(path);
        frame.OnCommand(cmd::ExportPdf);
        EXPECT_TRUE(QFile::exists(path)) << MessageService::LastText().toStdString();
        // Without the poppler tools the text is empty and callers skip their text checks, but the
        // file's existence has been checked by then.
        return HavePdfTools() ? PdfText(path.toStdString()) : std::string();
    }
    // Makes the window active, as a click on it does, and waits until it has the focus.
    static bool Activate(QWidget* window) {
        window->activateWindow();
        // Activation goes through the window system and arrives later, so events are processed
        // until a widget of this window has the focus. Gives false if that does not happen in
        // time.
        return QTest::qWaitFor([window] {
            const QWidget* focus = QApplication::focusWidget();
            return focus && focus->window() == window;
        });
    }
    // The title does not contain 入库单, the text looked for in the voucher, so the PDF text tells
    // the two apart. The print mode 14 comes back as the mode of the job when this report is
    // previewed.
    static ReportTable StockInReport() {
        ReportTable table;
        table.title = "入库流水帐";
        table.printMode = 14;
        table.columns = {{"货品名称", Align::Left, 200}, {"数量", Align::Right, 80}};
        table.rows = {{"螺丝", "10.00"}};
        table.AddTotalRow({"合计", "10.00"});
        return table;
    }
};

TEST_F(PrintCommandsTest, ThePreviewButtonShowsTheVoucherPages) {
    auto form = OpenWithLines(40);
    ASSERT_EQ(form->ListRowCount(), 41);
    int mode = -1;
    const int pages = PreviewPages([&] { Click(form.get(), D::IdPreview); },
                                   QStringLiteral("print_preview_voucher.png"), &mode);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(mode, printmode::StockIn);
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
    // The voucher as it prints: the posted lines, the partner's address on them.
    const PrintJob job = form->SourcePrintJob();
    EXPECT_EQ(job.mode, printmode::StockIn);
    ASSERT_EQ(job.voucher.rows.size(), 41u);
    EXPECT_EQ(job.voucher.rows[0][voucher_col::Goods], "螺丝");
    // PostLines enters no partner, so the address on the row comes from the form and its data, not
    // from the test's input.
    EXPECT_EQ(job.voucher.rows[0][voucher_col::InAddress], "上海路9号");
}

TEST_F(PrintCommandsTest, AVoucherPreviewedWhileTheChartIsShownLeavesTheChartShown) {
    // The path is set before the IniFile is made from it, so the frame and its state use the same
    // file in the test's own folder.
    state_.configPath = dir_.File("setup.ini");
    IniFile ini(state_.configPath);
    CMainFrame frame(state_, ini);
    frame.show();
    auto form = OpenWithLines(3);
    frame.OnCommand(cmd::StockQuantityChart);
    ASSERT_EQ(frame.RightPaneType(), CMainFrame::kChartPane);
    ASSERT_TRUE(frame.ChartView()->ChartBuilt());
    EXPECT_EQ(PreviewPages([&] { Click(form.get(), D::IdPreview); }, QString()), 1);
    // Lets events posted during the preview run first; a change of pane that came late would
    // otherwise go unnoticed by the checks below.
    QApplication::processEvents();
    // The chart the user was looking at is still there.
    EXPECT_EQ(frame.RightPaneType(), CMainFrame::kChartPane);
    // The chart view is asked for again instead of kept from before, so a view replaced or removed
    // by the preview is noticed.
    ASSERT_NE(frame.ChartView(), nullptr);
    EXPECT_TRUE(frame.ChartView()->ChartBuilt());
}

TEST_F(PrintCommandsTest, PrintingWithoutAPrinterSaysSoButThePreviewStillWorks) {
    // With a printer present the button would not end in this message, so the test only makes
    // sense on a machine without one.
    if (HasPrinter())
        GTEST_SKIP() << "a printer is installed here";
    auto form = OpenWithLines(2);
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
            // The table is dropped before the form is opened, so the form works without it from
            // the start.
            if (name == "print_input") {
                ASSERT_TRUE(catalog.DropTableAt(i));
            }
        }
    }
    auto form = OpenWithLines(1);
    // Printing all columns needs this flag on. Turning it off beforehand shows whether the preview
    // changes the form's own flags or only what it prints.
    form->printFlags.category = false;
    EXPECT_EQ(PreviewPages([&] { Click(form.get(), D::IdPreview); }, QString()), 1);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("请先升级数据库！"));
    EXPECT_FALSE(form->printFlags.category);  // the flags as they were
}

TEST_F(PrintCommandsTest, TheShownReportExportsAsPdf) {
    CDepotView view(state_);
    view.ShowReport(StockInReport());

    const QString path = QString::fromStdString(dir_.File("report"));  // .pdf is added
    MessageService::QueuePath(path);
    ExportJobAsPdf(view.SourcePrintJob(), nullptr);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".pdf")))
        << MessageService::LastText().toStdString();
    // Only the start is compared, as the rest of the message depends on the temporary folder.
    EXPECT_TRUE(MessageService::LastText().startsWith(QStringLiteral("已导出到")));
    if (HavePdfTools()) {
        const std::string text = PdfText(dir_.File("report.pdf"));
        EXPECT_NE(text.find("入库流水帐"), std::string::npos);
        EXPECT_NE(text.find("合计"), std::string::npos);
    }
    // Cancelled: nothing written, nothing said.
    MessageService::ClearShown();
    // The first export used up the queued path. With none left the chooser counts as cancelled,
    // and its own entry is the one message recorded.
    ExportJobAsPdf(view.SourcePrintJob(), nullptr);
    EXPECT_EQ(MessageService::Shown().size(), 1u);  // only the chooser
    EXPECT_EQ(MessageService::Shown().front().kind, ui::ShownMessage::SaveFile);
}

TEST_F(PrintCommandsTest, TheBrowsedPartnerListPrintsAsCardsAndTheStartPageAfterAReset) {
    CDepotView view(state_);
    InstallPartnerListReport(view, state_);
    // The argument picks the list: 0 gives the suppliers here, while the main window test passes 1
    // and gets the customers, 客户清单.
    ASSERT_TRUE(view.SendRequest(CDepotView::RequestPartnerList, 0));
    PrintJob job = view.SourcePrintJob();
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
    // The job is a copy made when it was asked for, so it has to be fetched again to see the
    // reset.
    job = view.SourcePrintJob();
    EXPECT_EQ(job.mode, printmode::StartPage);
}

TEST_F(PrintCommandsTest, TheMainWindowsCommandsPrintWhatTheViewShows) {
    state_.configPath = dir_.File("setup.ini");
    IniFile ini(state_.configPath);
    CMainFrame frame(state_, ini);
    frame.show();
    // The commands are available as soon as the frame is shown, before a report has been
    // requested.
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
    // Run only where no printer is installed, so that the test never sends a page to a real one.
    if (!HasPrinter()) {
        frame.OnCommand(cmd::Print);
        EXPECT_EQ(MessageService::LastText(), QString::fromUtf8(kNoPrinterText));
    }
}

TEST_F(PrintCommandsTest, TheMainWindowsCommandsPrintTheSourceTheUserWorkedInLast) {
    state_.configPath = dir_.File("setup.ini");
    IniFile ini(state_.configPath);
    CMainFrame frame(state_, ini);
    frame.show();
    ASSERT_TRUE(Activate(&frame));
    CDepotView* view = frame.ReportView();
    view->ShowReport(StockInReport());
    ASSERT_EQ(frame.ActiveSource(), view);
    // Previews through the main window's command and gives the mode of the job shown. It stays -1
    // when no preview opened, so the comparison with an expected mode fails.
    const auto previewMode = [&](const QString& screenshot) {
        int mode = -1;
        PreviewPages([&] { frame.OnCommand(cmd::PrintPreview); }, screenshot, &mode);
        return mode;
    };
    const auto holds = [](const std::string& text, const char* what) {
        return text.find(what) != std::string::npos;
    };

    // A stock-in form made active: the commands print its voucher, not the report behind it,
    // also once the main window is active again (its toolbar clicked).
    frame.OnCommand(cmd::StockIn);
    // The form opened by the command is a child of the frame. QPointer turns null when the form is
    // destroyed, so the test is not left holding a dead pointer after the delete further down.
    QPointer<CStockInDlg> form = frame.findChild<CStockInDlg*>();
    ASSERT_TRUE(form);
    PostLines(form, 2);
    ASSERT_TRUE(Activate(form));
    // The cast gives the address of the form's PrintableSource part, which need not be the address
    // of the form itself.
    EXPECT_EQ(frame.ActiveSource(), static_cast<PrintableSource*>(form.data()));
    // Giving the focus back to the main window must not change the source: the form stays the one
    // worked in last.
    ASSERT_TRUE(Activate(&frame));
    EXPECT_EQ(previewMode(QStringLiteral("print_preview_voucher_by_command.png")),
              printmode::StockIn);
    if (const std::string pdf = PdfOfCommand(frame, "by_command.pdf"); !pdf.empty()) {
        EXPECT_TRUE(holds(pdf, "入库单"));
        EXPECT_FALSE(holds(pdf, "入库流水帐"));
    }
    // The commands are there as with the view active; a voucher has nothing to export, so
    // 导出到Excel exports the report shown.
    for (int id : {cmd::Print, cmd::PrintPreview, cmd::ExportPdf, cmd::ExportExcel})
        EXPECT_TRUE(frame.Action(id)->isEnabled()) << id;
    // The source is chosen for each command. Print and preview still go to the form here, while
    // this command falls back to the view.
    EXPECT_EQ(frame.SourceFor(cmd::ExportExcel), view);

    // A click in the report view makes the report what prints.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(frame.ActiveSource(), view);
    EXPECT_EQ(previewMode(QString()), 14);
    if (const std::string pdf = PdfOfCommand(frame, "report_by_command.pdf"); !pdf.empty()) {
        EXPECT_TRUE(holds(pdf, "入库流水帐"));
        EXPECT_FALSE(holds(pdf, "入库单"));
    }

    // The partner form made active prints the card of its edits.
    frame.OnCommand(cmd::Partners);
    QPointer<CClientDlg> partners = frame.findChild<CClientDlg*>();
    ASSERT_TRUE(partners);
    // The name is typed but not saved; finding it in the PDF shows that the card is made from the
    // form's current text.
    FindControl<QLineEdit>(partners.data(), CClientDlg::IdName)
        ->setText(QStringLiteral("名片公司"));
    ASSERT_TRUE(Activate(partners));
    EXPECT_EQ(previewMode(QStringLiteral("print_preview_partner_by_command.png")),
              printmode::PartnerCard);
    if (const std::string pdf = PdfOfCommand(frame, "card_by_command.pdf"); !pdf.empty()) {
        EXPECT_TRUE(holds(pdf, "往来客户资料"));
        EXPECT_TRUE(holds(pdf, "名片公司"));
    }

    // A stock-out form prints its own voucher.
    frame.OnCommand(cmd::StockOut);
    QPointer<CStockOutDlg> out = frame.findChild<CStockOutDlg*>();
    ASSERT_TRUE(out);
    ASSERT_TRUE(Activate(out));
    EXPECT_EQ(previewMode(QString()), printmode::StockOut);
    out->close();

    // The source closed, or even destroyed while it has the focus: the view of the pane shown.
    partners->close();
    ASSERT_TRUE(Activate(form));
    EXPECT_EQ(frame.ActiveSource(), static_cast<PrintableSource*>(form.data()));
    // The form is destroyed while it is the active source, and the source is asked for at once,
    // with no events processed in between. The frame has to have let go of the form by then, or it
    // would return a dangling pointer.
    delete form.data();
    EXPECT_EQ(frame.ActiveSource(), view);
    // UpdateCommandStates is not called here, so the actions have to be right without the test's
    // help.
    for (int id : {cmd::Print, cmd::PrintPreview, cmd::ExportPdf, cmd::ExportExcel})
        EXPECT_TRUE(frame.Action(id)->isEnabled()) << id;

    // The chart pane shown: the chart is the source.
    frame.OnCommand(cmd::StockQuantityChart);
    EXPECT_EQ(frame.ActiveSource(), frame.ChartView());
    EXPECT_EQ(previewMode(QString()), printmode::Drawing);
}

TEST_F(PrintCommandsTest, WithoutASourceThePrintAndExportCommandsAreDisabled) {
    state_.configPath = dir_.File("setup.ini");
    IniFile ini(state_.configPath);
    CMainFrame frame(state_, ini);
    frame.show();
    // With both panes deleted and no form opened, nothing is left that the frame could fall back
    // to.
    delete frame.ReportView();
    delete frame.ChartView();
    frame.UpdateCommandStates();
    EXPECT_EQ(frame.ActiveSource(), nullptr);
    const int commands[] = {cmd::Print, cmd::PrintDirect, cmd::PrintPreview, cmd::ExportPdf,
                            cmd::ExportExcel};
    for (int id : commands) {
        EXPECT_FALSE(frame.IsCommandAvailable(id)) << id;
        // A command may have no action in the window; then only its availability is checked.
        if (QAction* action = frame.Action(id)) {
            EXPECT_FALSE(action->isEnabled()) << id;
        }
    }
    // Run anyway (by a shortcut), they do nothing but say so in the status bar.
    MessageService::ClearShown();
    // Calling OnCommand directly goes past the disabled actions, so the handlers themselves have
    // to cope with having no source.
    for (int id : commands) frame.OnCommand(id);
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
    // Setting up the printer needs no source, so this command stays enabled.
    EXPECT_TRUE(frame.Action(cmd::PrintSetup)->isEnabled());
}

TEST_F(PrintCommandsTest, ThePrintFormatDialogSavesAndReadsBackItsChoice) {
    {
        CPrintFormatDlg dialog(state_);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打印格式设置"));
        dialog.OnSave();  // no kind chosen: nothing happens
        EXPECT_TRUE(MessageService::Shown().empty());
        // Kind 1 is the stock-out choice: the last check reads the same settings back with
        // StockDirection::Out.
        dialog.ChooseKind(1);
        ASSERT_EQ(dialog.ItemList()->topLevelItemCount(), kPrintItemCount);
        EXPECT_EQ(dialog.ItemList()->topLevelItem(2)->text(0), QStringLiteral("货品编码"));
        // Nothing has been saved yet, so the checks match a default PrintItems.
        EXPECT_EQ(dialog.CheckedItems(), PrintItems{});
        dialog.SetChecked(ItemCode, false);
        dialog.SetChecked(ItemRemark, false);
        dialog.OnSave();
        EXPECT_EQ(MessageService::LastText(), QStringLiteral("保存成功！"));
        EXPECT_TRUE(test::SaveScreenshot(&dialog, QStringLiteral("print_format_dialog.png")));
    }
    // A second dialog, made after the first is gone, can only know the choice from what was saved.
    CPrintFormatDlg again(state_);
    again.ChooseKind(1);
    PrintItems expected;
    expected.on[ItemCode] = false;
    expected.on[ItemRemark] = false;
    EXPECT_EQ(again.CheckedItems(), expected);
    // The choice is kept for each kind separately: saving kind 1 leaves kind 0 at the defaults.
    again.ChooseKind(0);
    EXPECT_EQ(again.CheckedItems(), PrintItems{});
    // The stock-out form prints with what was saved.
    EXPECT_EQ(LoadPrintItems(open_->db, open_->catalog, StockDirection::Out).items, expected);
}

}  // namespace
}  // namespace kestrel::test
