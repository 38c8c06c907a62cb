// A database file's path goes into the connection text and comes out as it was given: spaces at
// its ends, ';', the ";Jet OLEDB:" key's own text and quotes included; the password setting is
// found after it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/data/CADODataBase.h"
#include "core/data/Schema.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

TEST(ConnectionText, APathComesBackAsItWasGiven) {
    const std::string paths[] = {
        "/srv/shop/Depot.mdb", "shop.mdb ",      " shop.mdb",
        "\tshop.mdb\t",        "/a;b/Depot.mdb", "x;Jet OLEDB:Database Password=y.mdb",
        "say \"hi\".mdb",      "\"quoted\"",     "a;Jet OLEDB:b;\".mdb",
        "店铺 数据.mdb",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string text = MakeConnectionText(path, "p;w");
        EXPECT_EQ(DataSourceOf(text), path) << text;
        EXPECT_EQ(DatabasePasswordOf(text), "p;w") << text;
        EXPECT_EQ(DatabasePasswordOf(MakeConnectionText(path, "")), "");
        EXPECT_FALSE(IsServerSource(text));
        EXPECT_EQ(WithoutPassword(text).find("p;w"), std::string::npos) << WithoutPassword(text);
        EXPECT_EQ(DataSourceOf(WithoutPassword(text)), path) << WithoutPassword(text);
    }
    // Texts written by hand in the plain form read as before.
    EXPECT_EQ(DataSourceOf("Provider=X;Data Source = /srv/Depot.mdb ;Jet OLEDB:Database "
                           "Password=s"),
              "/srv/Depot.mdb");
}

TEST(ConnectionText, TheFileOpenedIsTheOneNamed) {
    test::TempDir dir;
    const std::string spaced = dir.File("shop.mdb "), keyed = dir.File("x;Jet OLEDB:y.mdb");
    for (const std::string& path : {spaced, keyed}) {
        SCOPED_TRACE(path);
        std::string error;
        ASSERT_TRUE(CreateNewDatabase(path, &error)) << error;
        CADODataBase db;
        EXPECT_TRUE(db.Connect(MakeConnectionText(path, ""))) << db.LastErrorText();
    }
    // Nothing was made under a trimmed or cut name.
    EXPECT_FALSE(std::filesystem::exists(dir.File("shop.mdb")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("x")));
    CADODataBase trimmed;
    EXPECT_FALSE(trimmed.Connect(MakeConnectionText(dir.File("shop.mdb"), "")));
}

}  // namespace
}  // namespace kestrel
