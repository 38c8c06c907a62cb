/*
 * Prepares a fresh database for each test, fills it with a small set of master data and lets the
 * test work a stock form the way a user does. SetUp opens the database, points the application
 * state at it, adds the rows and then starts the message script. A test builds its form over
 * state_, drives it with the static helpers by control id, and checks the result in two ways: in
 * the form's own status and list texts, and in the tables, which Rows and Stock read directly.
 */
#pragma once
// A real database file with goods, partners, modes and staff, an application state over it, and
// helpers that drive the stock forms through their controls by id.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <memory>
#include <string>

#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/stock/StockVoucherForm.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel::test {

using ui::FindControl;
using ui::MessageService;

// state_ holds plain pointers into open_, so a form built over it must not be used after open_ is
// replaced or reset.
class StockFormTest : public ::testing::Test {
protected:
    // The database the form works on: a file, or what a test of the server gives.
    virtual std::string NewDatabase() {
        const std::string file = dir_.File("Depot.mdb");
        MakeDatabase(file);
        return file;
    }
    void SetUp() override {
        path_ = NewDatabase();
        // A skip or a fatal failure inside NewDatabase leaves that function only, so SetUp has to
        // ask for it here before it opens a path that may be unusable.
        if (IsSkipped() || HasFatalFailure())
            return;
        open_ = std::make_unique<OpenDatabase>(path_);
        state_.database = &open_->db;
        state_.catalog = &open_->catalog;
        state_.databaseOpen = true;
        state_.connectionText = open_->connectionText;
        state_.databasePath = path_;
        state_.loginName = "张三";
        state_.rights.fill(true);

        AddGoods("五金", "螺丝", "A001", "个", 0.5, 0.8);
        AddGoods("五金", "螺纹", "A002", "个", 0.3, 0.45);
        AddGoods("五金", "垫片", "A003", "片", 0.1, 0.2);
        AddGoods("线材", "电线", "B001", "米", 2.0, 3.0);
        AddPartner("clientin", "甲公司", "北京路1号", "010-1111", "010-2222");
        AddPartner("clientin", "丙工厂", "上海路9号", "021-3333", "");
        AddPartner("clientout", "乙商店", "广州路2号", "020-5555", "020-6666");
        AddName("modein", "采购入库");
        AddName("modein", "退货入库");
        AddName("modeout", "销售出库");
        AddStaff(0, "王审批");
        AddStaff(1, "李销售");
        AddStaff(2, "赵采购");
        // Starts after the filling, so a test sees the messages of its own steps.
        MessageService::BeginScript();
    }
    void TearDown() override { MessageService::EndScript(); }

    // Appends one row, with text and numeric values passed apart so that numbers are written as
    // numbers. A failed ASSERT ends this helper but not the test that called it.
    void Append(const std::string& table,
                const std::vector<std::pair<std::string, std::string>>& texts,
                const std::vector<std::pair<std::string, double>>& numbers = {}) {
        CADORecordset rs(open_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + table)) << rs.LastErrorText();
        ASSERT_TRUE(rs.BeginAppend());
        for (const auto& [c, v] : texts) rs.WriteField(c, v);
        for (const auto& [c, v] : numbers) rs.WriteField(c, v);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }
    void AddGoods(const std::string& category, const std::string& name, const std::string& code,
                  const std::string& unit, double inPrice, double outPrice) {
        Append("goods", {{"group", category}, {"name", name}, {"number", code}, {"unit", unit}},
               {{"inprice", inPrice}, {"outprice", outPrice}});
    }
    void AddPartner(const std::string& table, const std::string& name, const std::string& address,
                    const std::string& phone1, const std::string& phone2) {
        Append(table,
               {{"name", name}, {"address", address}, {"phone1", phone1}, {"phone2", phone2}});
    }
    void AddName(const std::string& table, const std::string& name) {
        Append(table, {{"name", name}});
    }
    // Writes the role as an integer, which Append, with its text and double values, does not
    // offer.
    void AddStaff(int role, const std::string& name) {
        CADORecordset rs(open_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM taster"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("person", role);
        rs.WriteField("name", name);
        ASSERT_TRUE(rs.SaveRow());
    }

    // Rows of a table (-1 when it does not exist).
    long Rows(const std::string& table) {
        // Journal tables are named by month and may not exist yet. -1 keeps that case, and a
        // failed query, apart from a table with 0 rows.
        if (!open_->catalog.HasTable(table))
            return -1;
        CADORecordset rs(open_->db);
        if (!rs.OpenQuery("SELECT * FROM " + table))
            return -1;
        return rs.RowCount();
    }
    // Quantity and value of a stock line; rows = 0 when there is none.
    struct StockLine {
        double amount = 0, total = 0;
        int rows = 0;
    };
    // Walks the whole warehouse table and compares category, goods and batch, the batch being the
    // spec column. Quantity and value come from the first match, while rows counts them all, so a
    // line wrongly stored twice shows as 2. Without a batch, a line that has one does not match.
    StockLine Stock(const std::string& category, const std::string& goods,
                    const std::string& batch = "") {
        StockLine s;
        CADORecordset rs(open_->db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
            // Declared inside the loop, so a field that is not read cannot keep the value of the
            // row before.
            std::string c, g, b;
            rs.ReadField("group", c);
            rs.ReadField("goods", g);
            rs.ReadField("spec", b);
            if (c == category && g == goods && b == batch) {
                if (s.rows == 0) {
                    rs.ReadField("amount", s.amount);
                    rs.ReadField("total", s.total);
                }
                ++s.rows;
            }
        }
        return s;
    }
    static std::string Month(StockDirection d, int monthsBack = 0) {
        // addMonths shortens the day where needed, so one month back from 31 March is the last day
        // of February and not a day in March.
        QDate date = QDate::currentDate().addMonths(-monthsBack);
        return StockLedger::JournalTableName(d, DateTime::Make(date.year(), date.month(), 1));
    }

    // Driving a form. A control that is not there fails the test (and the step does nothing).
    template <typename T = QWidget>
    static T* Control(QWidget* form, int id) {
        // EXPECT is used because ASSERT cannot return from a function with a result. Callers
        // therefore have to test the pointer for null.
        T* w = FindControl<T>(form, id);
        EXPECT_NE(w, nullptr) << "no control " << id;
        return w;
    }
    static void Choose(QWidget* form, int id, const QString& text) {
        auto* combo = Control<QComboBox>(form, id);
        if (!combo)
            return;
        const int index = combo->findText(text, Qt::MatchExactly);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so it is sent by
        // hand. It also goes out when the entry was already the current one.
        Q_EMIT combo->activated(index);
    }
    static void SetText(QWidget* form, int id, const QString& text) {
        if (auto* edit = Control<QLineEdit>(form, id))
            edit->setText(text);
    }
    static QString TextOf(QWidget* form, int id) {
        auto* edit = Control<QLineEdit>(form, id);
        return edit ? edit->text() : QString();
    }
    static QString Status(StockVoucherForm* form) { return form->StatusText(); }
    static void Click(QWidget* form, int id) {
        // click() does nothing on a disabled button, so a test that relies on the click should
        // check its effect.
        if (auto* button = Control<QPushButton>(form, id))
            button->click();
    }
    static QString Cell(StockVoucherForm* form, int row, int column) {
        return form->ListText(row, column);
    }
    static void SelectRow(QWidget* form, int listId, int row) {
        auto* list = Control<QTableView>(form, listId);
        if (!list)
            return;
        // Drops earlier rows first, so a list that allows several selected rows ends up with this
        // one alone.
        list->clearSelection();
        list->selectRow(row);
    }
    // Types text into a widget as key events that carry the text (any script).
    static void Type(QWidget* w, const QString& text) {
        for (const QChar c : text) {
            // The key code is 0, so the widget has just the text to go by. sendEvent delivers at
            // once, and each character is handled before the next is sent.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
    static QStringList Questions() {
        QStringList out;
        for (const ui::ShownMessage& m : MessageService::Shown())
            if (m.kind == ui::ShownMessage::Question)
                out << m.text;
        return out;
    }

    // The directory comes first and is therefore destroyed last, after the open database whose
    // file may lie in it.
    TempDir dir_;
    std::string path_;
    std::unique_ptr<OpenDatabase> open_;
    AppState state_;
};

}  // namespace kestrel::test
