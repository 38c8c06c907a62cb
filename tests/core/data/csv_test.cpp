// The strict CSV reader on hostile files: what it refuses, on which line and why, where it goes
// on, and where it stops.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "core/data/Csv.h"

using namespace kestrel;

namespace {

using Status = CsvReader::Status;

// name holds at most 5 characters, note 20, qty a text column's 255.
std::vector<CsvColumn> Columns() {
    // The cases below lean on these sizes and this order: six characters overflow name, 21
    // overflow note, and the message for an unknown column lists name,note,qty.
    return {{"name", 5}, {"note", 20}, {"qty"}};
}

struct Outcome {
    long line;
    Status status;
    std::string text;  // the name field of a record, or a part of the refusal's reason
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The file is a std::string because some cases carry NUL bytes.
struct RecordCase {
    const char* name;
    std::string file;
    std::vector<Outcome> expected;
    bool stopped = false;
};

class CsvRecords : public ::testing::TestWithParam<RecordCase> {};

// Reads the whole file first and compares afterwards, so a wrong number of outcomes is reported
// before any single one is looked at.
TEST_P(CsvRecords, RefusesWhatIsMalformedAndGoesOnWhereItCan) {
    const RecordCase& c = GetParam();
    std::istringstream in(c.file);
    CsvReader reader(in, Columns());
    ASSERT_TRUE(reader.ReadHeader()) << reader.Error();
    std::vector<Outcome> got;
    // A refusal does not end the loop; only End does, so the records after a refused one are
    // collected too.
    for (Status s; (s = reader.Next()) != Status::End;) {
        // The text is copied here, before the next call of Next() moves the reader on.
        got.push_back(
            {reader.LineNumber(), s, s == Status::Record ? reader.Field("name") : reader.Error()});
        // Keeps a reader that never reports End from looping for ever; no case expects more than
        // four outcomes.
        ASSERT_LT(got.size(), 20u);
    }
    // Must be an ASSERT: the loop below indexes the expected list by the count of what was read
    // and would run past its end.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("outcome " + std::to_string(i));
        EXPECT_EQ(got[i].line, c.expected[i].line);
        EXPECT_EQ(got[i].status, c.expected[i].status) << got[i].text;
        // A record's name must match whole, while a refusal's reason need only contain the
        // expected part.
        if (c.expected[i].status == Status::Record)
            EXPECT_EQ(got[i].text, c.expected[i].text);
        else
            EXPECT_NE(got[i].text.find(c.expected[i].text), std::string::npos) << got[i].text;
    }
    EXPECT_EQ(reader.Stopped(), c.stopped);
}

// A std::string, so that the cases can join literals and other strings to it with +.
const std::string kHeader = "name,note,qty\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRecords,
    ::testing::Values(
        RecordCase{"UnclosedQuoteStopsAtItsRecord",
                   kHeader + "A,,1\n\"B,,2\nC,,3\nD,,4\n",
                   {{2, Status::Record, "A"},
                    {3, Status::Refused, "a quote opened in this record is not closed"}},
                   true},
        RecordCase{"UnquotedCommaShiftsNothing",
                   kHeader + "A,x,1,5\nB,x\nC,x,2\n",
                   {{2, Status::Refused, "4 fields where the header row has 3 (a comma"},
                    {3, Status::Refused, "2 fields where the header row has 3"},
                    {4, Status::Record, "C"}}},
        RecordCase{
            "CrOnlyLineEnds",
            "name,note,qty\rA,,1\r\"x\ry\",,2\rC,,3",
            {{2, Status::Record, "A"}, {3, Status::Record, "x\ry"}, {5, Status::Record, "C"}}},
        RecordCase{"MixedLineEndsAndBlankLines",
                   "\xEF\xBB\xBF" + kHeader + "A,,1\r\n\r\n\nB,\"two\r\nlines\",2\nC,,3\r",
                   {{2, Status::Record, "A"}, {5, Status::Record, "B"}, {7, Status::Record, "C"}}},
        RecordCase{
            "NulByte",
            kHeader + std::string("\0hid,,1\n", 8) + "A,,2\n",
            {{2, Status::Refused, "column name holds a NUL byte"}, {3, Status::Record, "A"}}},
        RecordCase{"GbkBytesAreNotUtf8",
                   kHeader + "\xC4\xFA\xBA\xC3,,1\n" + "A,\"\xE4\xBD\",2\n" + "您好,,3\n",
                   {{2, Status::Refused, "column name is not UTF-8 text (\\xC4\\xFA\\xBA\\xC3)"},
                    {3, Status::Refused, "column note is not UTF-8 text"},
                    {4, Status::Record, "您好"}}},
        RecordCase{
            "OverlongFormsSurrogatesAndPastTheLastCodePoint",
            kHeader + "\xC0\xAF,,1\n\xED\xA0\x80,,2\n\xF4\x90\x80\x80,,3\n\xF0\x9F\x90\xA6,,4\n",
            {{2, Status::Refused, "not UTF-8"},
             {3, Status::Refused, "not UTF-8"},
             {4, Status::Refused, "not UTF-8"},
             {5, Status::Record, "\xF0\x9F\x90\xA6"}}},
        RecordCase{"FieldsLongerThanTheirColumn",
                   kHeader + "一二三四五六,,1\n一二三四五,,2\nA," + std::string(21, 'n') + ",3\n",
                   {{2, Status::Refused, "column name has 6 characters, more than the 5"},
                    {3, Status::Record, "一二三四五"},
                    {4, Status::Refused, "column note has 21 characters, more than the 20"}}},
        RecordCase{"TextAfterAClosingQuote",
                   kHeader + "\"A\"B,,1\n5\"p,,2\n\"a\"\"b\",,3\n",
                   {{2, Status::Refused, "field 1 (name) has text after its closing quote"},
                    {3, Status::Record, "5\"p"},
                    {4, Status::Record, "a\"b"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a RecordCase, the error here is the complete message and is compared whole.
struct HeaderCase {
    const char* name;
    std::string file;
    const char* error;
};

class CsvHeaders : public ::testing::TestWithParam<HeaderCase> {};

// A bad header is final: no column can be matched to a field, so Next() must give End although
// some of these files have rows below.
TEST_P(CsvHeaders, RefusesTheWholeFile) {
    std::istringstream in(GetParam().file);
    CsvReader reader(in, Columns());
    EXPECT_FALSE(reader.ReadHeader());
    EXPECT_EQ(reader.Error(), GetParam().error);
    EXPECT_EQ(reader.LineNumber(), 1);
    EXPECT_EQ(reader.Next(), Status::End);  // nothing of the file is read as records
}

// BytesShownEscaped gives its length, 7, so that the NUL and what follows it stay in the file; the
// message must show both odd bytes as \x escapes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvHeaders,
    ::testing::Values(
        HeaderCase{"Empty", "", "the file is empty (no header row)"},
        HeaderCase{"Duplicate", "name,qty,name\nA,1,B\n",
                   "column \"name\" appears twice in the header row"},
        HeaderCase{"Unknown", "name,price\nA,1\n",
                   "unknown column \"price\" in the header row (the columns are name,note,qty)"},
        HeaderCase{"TrailingComma", "name,qty,\nA,1,\n",
                   "unknown column \"\" in the header row (the columns are name,note,qty)"},
        HeaderCase{"BytesShownEscaped", std::string("na\xFFm\0e\n", 7),
                   "unknown column \"na\\xFFm\\x00e\" in the header row (the columns are "
                   "name,note,qty)"},
        HeaderCase{"UnclosedQuote", "\"name,qty\nA,1\n",
                   "a quoted name in the header row is not closed by the end of the file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stream that never ends: one header line, then the same byte for ever.
class Endless : public std::streambuf {
public:
    explicit Endless(std::string head, char fill) : head_(std::move(head)), fill_(fill) {}

protected:
    // The stream calls this whenever its current bytes are used up. It hands out the head once and
    // then 4096 fill bytes at a time, and never returns end of file.
    int_type underflow() override {
        // An empty head is passed over: it would leave an empty get area, and *gptr() would return
        // the string's terminator as if it were input.
        if (!headGiven_ && !head_.empty()) {
            headGiven_ = true;
            setg(head_.data(), head_.data(), head_.data() + head_.size());
        } else {
            headGiven_ = true;
            chunk_.assign(4096, fill_);
            setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
        }
        // to_int_type keeps a byte such as 0xFF from being mistaken for end of file.
        return traits_type::to_int_type(*gptr());
    }

private:
    // The get area points into these strings, so they may change only inside underflow().
    std::string head_, chunk_;
    char fill_;
    bool headGiven_ = false;
};

// The fills take different ways through the reader: plain text with no line end, quotes without
// end, and NUL bytes. Each must hit the byte limit instead of reading on until memory runs out.
TEST(CsvLimits, EndlessInputStopsAtTheRecordLimit) {
    for (const char fill : {'x', '"', '\0'}) {
        SCOPED_TRACE(static_cast<int>(fill));
        Endless endless(kHeader + "A,,1\n", fill);
        std::istream in(&endless);
        CsvReader reader(in, Columns());
        ASSERT_TRUE(reader.ReadHeader());
        ASSERT_EQ(reader.Next(), Status::Record);
        ASSERT_EQ(reader.Next(), Status::Refused);
        EXPECT_EQ(reader.LineNumber(), 3);
        EXPECT_NE(reader.Error().find("the record is longer than 1048576 bytes"), std::string::npos)
            << reader.Error();
        // The endless record has no end after which reading could go on, so the reader stops and
        // the next call gives End.
        EXPECT_TRUE(reader.Stopped());
        EXPECT_EQ(reader.Next(), Status::End);
    }
    // An endless header row too.
    Endless endless("", 'n');
    // With an empty head the fill starts at the first byte, which makes the header row itself
    // endless.
    std::istream in(&endless);
    CsvReader reader(in, Columns());
    EXPECT_FALSE(reader.ReadHeader());
    EXPECT_EQ(reader.Error(), "the header row is longer than 1048576 bytes");
}

TEST(CsvLimits, ARecordUnderTheLimitIsReadWhole) {
    // Fields over their column's size but inside the record limit are refused one by one, and
    // the next record is read.
    const std::string big(kMaxCsvRecordBytes - 100, 'n');
    // The long record is "A,", the big field and ",1", so 96 bytes short of the limit before its
    // line end.
    std::istringstream in(kHeader + "A," + big + ",1\nB,,2\n");
    CsvReader reader(in, Columns());
    ASSERT_TRUE(reader.ReadHeader());
    ASSERT_EQ(reader.Next(), Status::Refused);
    // The text is ASCII, so characters equal bytes; the full count in the message shows that the
    // field was read to its end.
    EXPECT_NE(reader.Error().find("column note has " + std::to_string(big.size())),
              std::string::npos);
    ASSERT_EQ(reader.Next(), Status::Record);
    EXPECT_EQ(reader.Field("name"), "B");
    EXPECT_EQ(reader.LineNumber(), 3);
}

}  // namespace
