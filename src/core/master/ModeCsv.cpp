#include "core/master/ModeCsv.h"

#include <ostream>
#include <vector>

#include "core/data/Csv.h"
#include "core/master/Modes.h"

namespace kestrel {

ModeImportSummary ImportModesCsv(CADODataBase& database, std::istream& in,
                                 const std::string& fileName, std::ostream& report) {
    ModeImportSummary summary;
    CsvReader reader(in, {CsvColumn{"direction"}, CsvColumn{"name"}});
    if (!reader.ReadHeader()) {
        report << fileName << ":" << reader.LineNumber() << ": " << reader.Error() << "\n";
        summary.malformed = true;
        return summary;
    }
    for (const char* column : {"direction", "name"}) {
        if (!reader.HasColumn(column)) {
            report << fileName << ":" << reader.LineNumber() << ": the header has no column \""
                   << column << "\"\n";
            summary.malformed = true;
            return summary;
        }
    }
    // The names each table holds, as the form's list shows them; the names added here join
    // them, so a name repeated in the file is refused as the form refuses it.
    std::vector<std::string> shown[2] = {ListModes(database, ModeTable::StockIn),
                                         ListModes(database, ModeTable::StockOut)};
    while (true) {
        const CsvReader::Status status = reader.Next();
        if (status == CsvReader::Status::End)
            break;
        if (status == CsvReader::Status::Refused) {
            ++summary.refused;
            summary.malformed = summary.malformed || reader.Stopped();
            report << fileName << ":" << reader.LineNumber() << ": " << reader.Error() << "\n";
            continue;
        }
        const std::string direction = reader.Field("direction");
        const std::string name = reader.Field("name");
        if (direction.empty() && name.empty())
            continue;
        std::string text;
        bool ok = false;
        if (direction != "in" && direction != "out") {
            text = "direction 必须是 in 或 out：\"" + ShownText(direction) + "\"";
        } else {
            const ModeTable table = direction == "out" ? ModeTable::StockOut : ModeTable::StockIn;
            std::vector<std::string>& names = shown[static_cast<int>(table)];
            const ModeResult r = AddMode(database, table, name, names);
            ok = r.ok;
            text = r.text;
            if (ok)
                names.push_back(name);
        }
        if (ok) {
            ++summary.added;
        } else {
            ++summary.refused;
            report << fileName << ":" << reader.LineNumber() << ": " << text << " ("
                   << ShownText(direction) << " / " << ShownText(name) << ")\n";
        }
    }
    return summary;
}

}  // namespace kestrel
