// The stock-in form of a till whose network freezes while it posts (tests/fixtures/FaultProxy.h):
// the window shows that it waits, and what the clerk clicked meanwhile is not done afterwards.
#include <QEventLoop>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

#include "fixtures/FaultProxy.h"
#include "fixtures/ServerCluster.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/StockFormFixture.h"
#include "gui/ui/ServerWaitIndicator.h"

namespace kestrel::test {
namespace {

using D = CStockInDlg;
using ui::ServerWaitIndicator;

class ServerWaitTest : public StockFormTest {
protected:
    std::string NewDatabase() override {
        [] { SKIP_WITHOUT_SERVER(Engine::Server); }();
        if (IsSkipped() || HasFatalFailure())
            return {};
        server_ = std::make_unique<TestDatabase>(Engine::Server);
        proxy_ = std::make_unique<FaultProxy>(ServerCluster::Get().SocketFolder());
        EXPECT_TRUE(proxy_->Listening());
        return proxy_->Uri(server_->Source());
    }
    // Lets the event loop run as the program's does, until it would wait for more.
    static void RunLoop() {
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A click as the window system delivers it, stamped (milliseconds of the monotonic clock) when
    // it was made: posted, or sent at once.
    static void WindowClick(QWidget* target, quint64 stamp, bool post) {
        const QPointF at = QRectF(target->rect()).center();
        const QPointF global = target->mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            auto* click = new QMouseEvent(
                type, at, global, Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            click->setTimestamp(stamp);
            if (post) {
                QCoreApplication::postEvent(target, click);
            } else {
                QApplication::sendEvent(target, click);
                delete click;
            }
        }
    }
    static quint64 Now() {
        return static_cast<quint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    }

    std::unique_ptr<TestDatabase> server_;
    std::unique_ptr<FaultProxy> proxy_;
};

TEST_F(ServerWaitTest, AFrozenNetworkShowsTheWaitAndTheClicksMadeMeanwhileAreNotReplayed) {
    QMainWindow main;
    main.resize(900, 600);
    main.statusBar()->showMessage(QStringLiteral("就绪"));
    main.show();
    ServerWaitIndicator indicator;
    CStockInDlg form(state_, nullptr, nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    Choose(&form, D::IdCategory, QStringLiteral("五金"));
    Choose(&form, D::IdGoodsName, QStringLiteral("螺丝"));
    SetText(&form, D::IdQuantity, QStringLiteral("5"));

    // While the window hangs, the clerk clicks 入库 again and then 关闭; the window then shows
    // the busy cursor and, in the status line, what it waits for.
    auto* post = Control<QPushButton>(&form, D::IdPost);
    auto* close = Control<QPushButton>(&form, D::IdClose);
    QString shown, statusLine;
    bool busyCursor = false;
    quint64 during = 0;
    QObject::connect(&indicator, &ServerWaitIndicator::waitShown, [&](const QString& text) {
        shown = text;
        statusLine = main.statusBar()->currentMessage();
        busyCursor = QGuiApplication::overrideCursor() &&
                     QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // (grabbed as it is: the event loop must not run inside the wait)
        EXPECT_TRUE(SaveScreenshot(main.grab(), "server_wait_status"));
        during = Now();
        WindowClick(post, during, true);
        WindowClick(close, during, true);
    });
    proxy_->Freeze();
    std::thread thaw([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        proxy_->Thaw();
    });
    post->click();
    thaw.join();

    EXPECT_TRUE(shown.startsWith(QStringLiteral("正在等待"))) << shown.toStdString();
    EXPECT_EQ(statusLine, shown);
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Status(&form), QStringLiteral("入库操作成功！")) << Status(&form).toStdString();
    EXPECT_EQ(main.statusBar()->currentMessage(), QStringLiteral("就绪"));

    // The clicks queued during the wait reach the event loop now, and are thrown away: one line
    // posted, the form still open.
    RunLoop();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Rows(Month(StockDirection::In)), 1);
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝").amount, 5);
    // The window system's events of the wait that come later still are (by their stamps); a
    // click made since is a click.
    EXPECT_FALSE(indicator.Discarding());
    WindowClick(close, during, false);
    EXPECT_TRUE(form.isVisible());
    WindowClick(close, Now(), false);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ServerWaitTest, AnOutageIsShownWholeNotCutByTheStatusLine) {
    CStockInDlg form(state_, nullptr, nullptr);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    const int width = form.width();
    Choose(&form, D::IdCategory, QStringLiteral("五金"));
    Choose(&form, D::IdGoodsName, QStringLiteral("螺丝"));
    SetText(&form, D::IdQuantity, QStringLiteral("5"));
    proxy_.reset();  // the way to the server is gone
    MessageService::ClearShown();
    Click(&form, D::IdPost);

    const QString status = Status(&form);
    EXPECT_TRUE(status.startsWith(QStringLiteral("入库操作失败！数据库服务器没有在运行")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("（the connection to the database server was lost")))
        << status.toStdString();
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown().front().kind, ui::ShownMessage::Warning);
    EXPECT_EQ(MessageService::Shown().front().text, status);
    EXPECT_EQ(form.width(), width);  // the long text does not stretch the form either
}

}  // namespace
}  // namespace kestrel::test
