// Reading a voucher file through the strict CSV reader (quoting, field counts, UTF-8, column
// sizes) against a bare split on commas and line breaks, over the same text in memory, so that
// the reader's checks can be seen against what reading alone costs.
// Usage: bench_csv [lines] [repeats]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/data/Csv.h"
#include "core/stock/VoucherImport.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {

// The header comes from VoucherCsvColumns, so the values below must keep that order and number.
std::string MakeFile(long lines) {
    std::ostringstream out;
    std::vector<std::string> header;
    for (const CsvColumn& c : VoucherCsvColumns()) header.push_back(c.name);
    WriteCsvRecord(out, header);
    for (long i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        WriteCsvRecord(
            out, {i % 2 ? "out" : "in", "2025-03-01", "RK" + std::to_string(i / 4),
                  i % 2 ? "销售出库" : "采购入库", "北方贸易有限公司" + std::to_string(i % 50),
                  "饮料", "可口可乐 " + std::to_string(i % 500), "G" + n, "B1", "瓶", "2.50", "12",
                  "30.00", "张三", "李四", "王五", i % 20 ? "" : "到货验收, 包装 \"完好\""});
    }
    return out.str();
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 200000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string text = MakeFile(lines);
    // Starts far above any real time, so the first repeat replaces it; the fastest repeat counts,
    // being the least disturbed by other work.
    double bestReader = 1e9, bestSplit = 1e9;
    long records = 0, fields = 0;
    for (int r = 0; r < repeats; ++r) {
        std::istringstream in(text);
        auto t0 = Clock::now();
        CsvReader reader(in, VoucherCsvColumns());
        reader.ReadHeader();
        // Set back for each repeat, so the last one's count is reported. The loop also stops at a
        // bad record, which then shows as a short count.
        records = 0;
        while (reader.Next() == CsvReader::Status::Record) ++records;
        auto t1 = Clock::now();
        bestReader = std::min(bestReader, Seconds(t0, t1));

        std::istringstream raw(text);
        t0 = Clock::now();
        std::string line;
        fields = 0;
        // Knows nothing of quotes, so the comma inside a quoted remark splits it and adds to the
        // field count.
        while (std::getline(raw, line)) {
            std::string field;
            for (char ch : line) {
                if (ch == ',') {
                    ++fields;
                    field.clear();
                } else {
                    field += ch;
                }
            }
            // Counts the last field, which no comma follows: two commas make three fields.
            ++fields;
        }
        t1 = Clock::now();
        bestSplit = std::min(bestSplit, Seconds(t0, t1));
    }
    const double mb = text.size() / 1e6;
    std::printf("%ld records, %.1f MB, best of %d\n", records, mb, repeats);
    std::printf("strict reader: %.3f s (%.0f MB/s, %.0f records/s)\n", bestReader, mb / bestReader,
                records / bestReader);
    std::printf("bare split:    %.3f s (%.0f MB/s), %ld fields\n", bestSplit, mb / bestSplit,
                fields);
    // The header is not a record, so a full read gives exactly the requested lines; any other
    // count makes the run fail.
    return records == lines ? 0 : 1;
}
