// kestrel-admin import/export partners: refused lines with their line numbers, the lines after
// them going on, the exit status, and a round trip of names and fields with commas, quotes and
// line breaks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/master/Partners.h"
#include "fixtures/AdminRun.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

TEST(PartnerAdmin, ImportExportRoundTrip) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    test::MakeDatabase(dir.File("b.mdb"));
    // Columns in another order and some left out; line 3 is a record over two lines.
    std::ofstream(dir.File("in.csv"), std::ios::binary)
        << "\xEF\xBB\xBFname,type,contact,address,email1\n"
           "\"Acme, Ltd.\",supplier,\"Wu \"\"Jr.\"\"\",\"Road 1,\nGate 2\",a@b.c\n"
           "Bad\"Name,supplier,,,\n"
           "Acme,customer,,,\n"
           "\"Acme, Ltd.\",supplier,,,\n"
           "[X],customer,,,\n"
           "北方公司,customer,王,北京,\n";
    // The last run's outputs, as the tool wrote them.
    test::AdminOutcome last;
    auto run = [&](const std::vector<std::string>& args) {
        last = test::RunAdmin(args, dir);
        return last.status;
    };
    const std::string a = dir.File("a.mdb");
    EXPECT_EQ(run({"import", "partners", dir.File("in.csv"), "--db", a}), 1);
    EXPECT_EQ(last.err, dir.File("in.csv") + ":4: " + partner_text::kForbidden +
                            " (supplier / Bad\"Name)\n" + dir.File("in.csv") +
                            ":6: " + partner_text::kDuplicate + " (supplier / Acme, Ltd.)\n" +
                            dir.File("in.csv") + ":7: " + partner_text::kForbidden +
                            " (customer / [X])\n");
    EXPECT_EQ(last.out, "partners added: 3, refused: 3\n");

    EXPECT_EQ(run({"export", "partners", dir.File("one.csv"), "--db", a}), 0);
    const std::string one = Read(dir.File("one.csv"));
    EXPECT_EQ(one,
              "type,name,contact,duty,phone1,phone2,mobile1,mobile2,call,fax,zip,address,bank,"
              "account,tax,site,email1,email2\n"
              "supplier,\"Acme, Ltd.\",\"Wu \"\"Jr.\"\"\",,,,,,,,,\"Road 1,\nGate 2\",,,,,a@b.c,\n"
              "customer,Acme,,,,,,,,,,,,,,,,\n"
              "customer,北方公司,王,,,,,,,,,北京,,,,,,\n");
    // Importing the export again refuses every line as a duplicate.
    EXPECT_EQ(run({"import", "partners", dir.File("one.csv"), "--db", a}), 1);

    const std::string b = dir.File("b.mdb");
    EXPECT_EQ(run({"import", "partners", dir.File("one.csv"), "--db", b}), 0);
    EXPECT_EQ(run({"export", "partners", dir.File("two.csv"), "--db", b}), 0);
    EXPECT_EQ(Read(dir.File("two.csv")), one);

    // A database that does not exist is not created; a missing file is an error.
    EXPECT_EQ(run({"export", "partners", dir.File("x.csv"), "--db", dir.File("none.mdb")}), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.mdb")));
    EXPECT_EQ(run({"import", "partners", dir.File("missing.csv"), "--db", a}), 2);
}

}  // namespace
}  // namespace kestrel
