#include "core/master/ModeCsv.h"

#include <ostream>
#include <vector>

#include "core/data/CsvImport.h"
#include "core/master/Modes.h"

namespace kestrel {

namespace {

// A mode line: added through the modes form's own check and write, each committed alone.
class ModeImportKind final : public CsvImportKind {
public:
    explicit ModeImportKind(CADODataBase& database) : database_(database) {}

    std::vector<std::string> Begin(const CsvReader& reader) override {
        for (const char* column : {"direction", "name"})
            if (!reader.HasColumn(column))
                return {std::string("the header has no column \"") + column + "\""};
        // The names each table holds, as the form's list shows them; the names added here join
        // them, so a name repeated in the file is refused as the form refuses it.
        shown_[0] = ListModes(database_, ModeTable::StockIn);
        shown_[1] = ListModes(database_, ModeTable::StockOut);
        return {};
    }

    CsvRowResult Row(const CsvReader& reader, CsvImport&) override {
        const std::string direction = reader.Field("direction");
        const std::string name = reader.Field("name");
        if (direction.empty() && name.empty())
            return CsvRowResult::Blank();
        std::string label = " (" + ShownText(direction) + " / " + ShownText(name) + ")";
        if (direction != "in" && direction != "out")
            return CsvRowResult::Refused(
                "direction 必须是 in 或 out：\"" + ShownText(direction) + "\"", std::move(label));
        const ModeTable table = direction == "out" ? ModeTable::StockOut : ModeTable::StockIn;
        std::vector<std::string>& names = shown_[static_cast<int>(table)];
        ModeResult r = AddMode(database_, table, name, names);
        if (!r.ok)
            return CsvRowResult::Refused(std::move(r.text), std::move(label));
        names.push_back(name);
        return CsvRowResult::Added(std::move(label));
    }

    // Each row commits alone: no unit is ever lost.
    LostUnit UnitLost(const std::vector<ImportBatch::Row>&, const std::string& why) override {
        return {false, std::string(mode_text::kAddFailed) + " " + why};
    }

private:
    CADODataBase& database_;
    std::vector<std::string> shown_[2];
};

}  // namespace

ModeImportSummary ImportModesCsv(CADODataBase& database, std::istream& in,
                                 const std::string& fileName, std::ostream& report) {
    ModeImportKind kind(database);
    return CsvImport(database, in, {CsvColumn{"direction"}, CsvColumn{"name"}}, fileName, report,
                     kind)
        .Run();
}

}  // namespace kestrel
