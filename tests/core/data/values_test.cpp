// The read conversions of every kind of engine value, dates, stored passwords and CSV.
#include <gtest/gtest.h>

#include <sstream>

#include "core/data/Csv.h"
#include "core/data/EngineValue.h"
#include "core/data/PasswordHash.h"

using namespace kestrel;

namespace {

// The value is low / 10^scale with the sign kept apart: 12345 with scale 2 and negative is
// -123.45.
EngineValue Decimal(uint32_t low, uint8_t scale, bool negative) {
    EngineValue v{ValueKind::Decimal};
    v.decimalLow = low;
    v.decimalScale = scale;
    v.decimalNegative = negative;
    return v;
}

// One row of the table: the `has` flags say whether a conversion must succeed. `asDouble` and
// `asLong` count only when it does, while `asText` is compared in either case.
struct ConversionCase {
    const char* what;
    EngineValue value;
    bool hasDouble;
    double asDouble;
    bool hasLong;
    long asLong;
    bool hasText;
    const char* asText;
};

}  // namespace

TEST(Values, ConversionTable) {
    // Points the rows pin down: empty and null read as 0 and as an empty text, true is -1 as a
    // number but "T" as text, and reals lose their fraction towards zero (-123.45 gives -123).
    // Text is not parsed as a number. The uint32 row needs a long of 8 bytes, since 4000000000 is
    // above 2147483647. The decimal's long tail shows that its text is made from a double.
    const ConversionCase cases[] = {
        {"empty", EngineValue::Empty(), true, 0, true, 0, true, ""},
        {"null", EngineValue::Null(), true, 0, true, 0, true, ""},
        {"int16", EngineValue::OfInt16(-12), true, -12, true, -12, true, "-12"},
        {"int32", EngineValue::OfInt32(70000), true, 70000, true, 70000, true, "70000"},
        {"machine int", {ValueKind::MachineInt, 5}, true, 5, true, 5, true, "5"},
        {"uint8", {ValueKind::UInt8, 200}, true, 200, true, 200, true, "200"},
        {"uint32",
         {ValueKind::UInt32, 4000000000LL},
         true,
         4e9,
         true,
         4000000000L,
         true,
         "4000000000"},
        {"real32", {ValueKind::Real32, 0, 0.5}, true, 0.5, true, 0, true, "0.5"},
        {"real64", EngineValue::OfReal64(1.25), true, 1.25, true, 1, true, "1.25"},
        {"decimal", Decimal(12345, 2, true), true, -123.45, true, -123, true,
         "-123.45000000000000284"},
        {"bool true", EngineValue::OfBool(true), true, -1, true, -1, true, "T"},
        {"bool false", EngineValue::OfBool(false), true, 0, true, 0, true, "F"},
        {"text", EngineValue::OfText("abc"), false, 0, false, 0, true, "abc"},
        {"bytes", {ValueKind::Bytes, 0, 0, "\x01\x02"}, false, 0, false, 0, false, ""},
    };
    for (const auto& c : cases) {
        // Start values that the expected results do not contain, so a conversion that reports
        // success without writing its result is caught.
        double d = 99;
        long l = 99;
        std::string t = "unchanged";
        EXPECT_EQ(ConvertToDouble(c.value, d), c.hasDouble) << c.what;
        if (c.hasDouble) {
            EXPECT_DOUBLE_EQ(d, c.asDouble) << c.what;
        }
        EXPECT_EQ(ConvertToLong(c.value, l), c.hasLong) << c.what;
        if (c.hasLong) {
            EXPECT_EQ(l, c.asLong) << c.what;
        }
        EXPECT_EQ(ConvertToText(c.value, t), c.hasText) << c.what;
        // Compared after a failure too: the bytes row expects an empty text, so a failed
        // conversion clears "unchanged".
        EXPECT_EQ(t, c.asText) << c.what;
    }
    // Reals in text use the general form with 10 (4-byte) or 20 (8-byte) significant digits.
    std::string t;
    ConvertToText(EngineValue::OfReal64(0.1), t);
    // Twenty significant digits show the nearest double to 0.1, not 0.1 itself.
    EXPECT_EQ(t, "0.10000000000000000555");
    ConvertToText(EngineValue{ValueKind::Real32, 0, 1e-12}, t);
    EXPECT_EQ(t, "1e-12");
}

TEST(Values, Dates) {
    DateTime d = DateTime::Make(2026, 12, 18, 6, 0, 0);
    // Day 0 is 30 December 1899, which makes 1 January 1900 day 2.
    EXPECT_DOUBLE_EQ(DateTime::Make(1899, 12, 30).ToDays(), 0);
    EXPECT_DOUBLE_EQ(DateTime::Make(1900, 1, 1).ToDays(), 2);
    // The fraction is the time of day: 6 of 24 hours is 0.25.
    EXPECT_DOUBLE_EQ(d.ToDays(), 46374.25);
    EXPECT_EQ(DateTime::FromDays(46374.25), d);
    // Before day 0 the fraction still counts forward from midnight: -1 is 29 December and .25 adds
    // six hours. Plain arithmetic on -1.25 would land on 18:00 of the 28th.
    EXPECT_EQ(DateTime::FromDays(-1.25), DateTime::Make(1899, 12, 29, 6, 0, 0));
    EXPECT_EQ(d.Format("%04d"), "%04d");  // only strftime letters are fields
    EXPECT_EQ(d.Format("%Y/%m/%d %H:%M"), "2026/12/18 06:00");
    // A Friday.
    EXPECT_EQ(d.DayOfWeek(), 5);
    // 2026 is no leap year and 2028 is, so the day is checked against its month and year.
    EXPECT_FALSE(DateTime::FromIso("2026-02-29"));
    EXPECT_TRUE(DateTime::FromIso("2028-02-29"));
    DateTime out = d;
    // Null is a successful read that yields a null date.
    EXPECT_TRUE(ConvertToDate(EngineValue::Null(), out));
    EXPECT_TRUE(out.isNull);
    out = d;
    EXPECT_FALSE(ConvertToDate(EngineValue::OfText("2026-01-01"), out));
    // A text is refused even if it looks like a date, and the caller's value stays as it was,
    // unlike the text conversion, which clears it.
    EXPECT_EQ(out, d);
    std::string text;
    ConvertToText(EngineValue::OfDate(d), text);
    EXPECT_EQ(text, "2026-12-18 06:00:00");
}

TEST(Values, StoredPasswords) {
    const std::string hash = HashPassword("s3cret 密码");
    ASSERT_TRUE(IsHashedPassword(hash));
    EXPECT_TRUE(VerifyPassword(hash, "s3cret 密码"));
    // The part after the space counts as well, so a password is not cut there.
    EXPECT_FALSE(VerifyPassword(hash, "s3cret"));
    EXPECT_NE(HashPassword("s3cret 密码"), hash);  // salted
    // A value not in the hashed form is a legacy plain-text password: exact comparison.
    EXPECT_TRUE(VerifyPassword("Abc", "Abc"));
    EXPECT_FALSE(VerifyPassword("Abc", "abc"));
    EXPECT_TRUE(VerifyPassword("", ""));
    // An empty password can be stored hashed or as an empty legacy value; both accept the empty
    // entry.
    EXPECT_TRUE(VerifyPassword(HashPassword(""), ""));
}

TEST(Values, CsvRoundTrip) {
    const std::vector<std::string> header = {"name", "remark"};
    const std::vector<std::vector<std::string>> rows = {
        {"甲, 乙", "he said \"yes\""}, {"two\nlines", ""}, {"plain", "x"}};
    std::stringstream s;
    // A byte order mark, as spreadsheet programs write it. The reader must drop it, or the first
    // column would not be found under "name".
    s << "\xEF\xBB\xBF";
    WriteCsvRecord(s, header);
    for (const auto& r : rows) WriteCsvRecord(s, r);
    s << "\n";  // a blank line at the end carries no record
    // The wanted columns are given in another order than the file has them, with one the file
    // lacks, so fields must be matched through the header and not by position.
    CsvReader reader(s, {{"remark"}, {"name"}, {"absent"}});
    ASSERT_TRUE(reader.ReadHeader());
    EXPECT_EQ(reader.Header(), header);
    std::vector<long> lines;
    for (const auto& r : rows) {
        ASSERT_EQ(reader.Next(), CsvReader::Status::Record) << reader.Error();
        EXPECT_EQ(reader.Field("name"), r[0]);
        EXPECT_EQ(reader.Field("remark"), r[1]);
        // A column missing from the file reads as empty and does not stop the import.
        EXPECT_EQ(reader.Field("absent"), "");
        lines.push_back(reader.LineNumber());
    }
    EXPECT_EQ(reader.Next(), CsvReader::Status::End);
    EXPECT_EQ(lines, (std::vector<long>{2, 3, 5}));
    EXPECT_FALSE(reader.Stopped());
}
