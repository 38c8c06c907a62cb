// The server connection text: what the path dialog writes to setup.ini from its fields and what
// kestrel-admin --db reads, with the texts it refuses and why.
#include <gtest/gtest.h>

#include "core/app/ServerAddress.h"

namespace kestrel {
namespace {

using E = ServerAddressError;

TEST(ServerAddressTest, FieldsMakeTheTextAndTheTextGivesThemBack) {
    struct Case {
        const char *host, *port, *database, *user, *text;
    };
    const Case cases[] = {
        {"shop-server", "5432", "kestrel", "clerk", "postgresql://clerk@shop-server:5432/kestrel"},
        {" 192.168.1.20 ", " 5433 ", "kestrel", "clerk",
         "postgresql://clerk@192.168.1.20:5433/kestrel"},
        {"shop", "", "kestrel", "clerk", "postgresql://clerk@shop:5432/kestrel"},  // default port
        {"::1", "5432", "kestrel", "clerk", "postgresql://clerk@[::1]:5432/kestrel"},
        // A Unix socket folder goes into the query, '/' left readable, a space escaped.
        {"/tmp/pg run", "5433", "kestrel", "clerk",
         "postgresql://clerk@:5433/kestrel?host=/tmp/pg%20run"},
        // Names that need escaping: '@', '/', ':', '?', a space, Chinese text.
        {"shop", "5432", "库 存/2024?", "a@b:c",
         "postgresql://a%40b%3Ac@shop:5432/%E5%BA%93%20%E5%AD%98%2F2024%3F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ServerAddress address;
        ASSERT_EQ(MakeServerAddress(c.host, c.port, c.database, c.user, &address), E::None);
        EXPECT_EQ(ServerText(address), c.text);
        ServerAddress back;
        ASSERT_EQ(ParseServerText(c.text, &back), E::None);
        EXPECT_EQ(back.host, address.host);
        EXPECT_EQ(back.port, address.port);
        EXPECT_EQ(back.database, c.database);
        EXPECT_EQ(back.user, c.user);
        EXPECT_TRUE(IsServerText(c.text));
    }
}

TEST(ServerAddressTest, TextsWrittenByHandAreRead) {
    ServerAddress a;
    // The socket folder %-escaped in the host part, the other spelling of the scheme.
    ASSERT_EQ(ParseServerText("postgres://clerk@%2Fvar%2Frun%2Fpostgresql/kestrel", &a), E::None);
    EXPECT_EQ(a.host, "/var/run/postgresql");
    EXPECT_TRUE(a.SocketFolder());
    EXPECT_EQ(a.port, kDefaultServerPort);
    // Settings in the query override the URI's parts; others are kept, in order, and written
    // back, so the path dialog does not drop them.
    ASSERT_EQ(ParseServerText("postgresql://x@h:1/d?host=/s&port=7000&user=clerk&dbname=shop&"
                              "sslmode=disable&connect_timeout=5",
                              &a),
              E::None);
    EXPECT_EQ(a.host, "/s");
    EXPECT_EQ(a.port, 7000);
    EXPECT_EQ(a.user, "clerk");
    EXPECT_EQ(a.database, "shop");
    ASSERT_EQ(a.options.size(), 2u);
    EXPECT_EQ(ServerText(a),
              "postgresql://clerk@:7000/shop?host=/s&sslmode=disable&connect_timeout=5");
    ASSERT_EQ(MakeServerAddress("db1", "5432", "shop", "clerk", &a), E::None);
    EXPECT_EQ(ServerText(a), "postgresql://clerk@db1:5432/shop?sslmode=disable&connect_timeout=5");
}

TEST(ServerAddressTest, BadTextsAreRefusedWithTheirReason) {
    struct Case {
        const char* text;
        E error;
    };
    const Case cases[] = {
        {"/srv/shop/Depot.mdb", E::NotServerText},
        {"PostgreSQL://clerk@h:5432/d", E::NotServerText},  // libpq reads lower case only
        {"postgresql://clerk:secret@h:5432/d", E::PasswordInText},
        {"postgresql://clerk:@h:5432/d", E::PasswordInText},
        {"postgresql://clerk@h:5432/d?password=secret", E::PasswordInText},
        {"postgresql://clerk@h:0/d", E::BadPort},
        {"postgresql://clerk@h:65536/d", E::BadPort},
        {"postgresql://clerk@h:54x/d", E::BadPort},
        {"postgresql://clerk@h:/d", E::BadPort},
        {"postgresql://clerk@h/d?port=-1", E::BadPort},
        {"postgresql://clerk@/d", E::EmptyHost},
        {"postgresql://clerk@h1:5432,h2:5432/d", E::BadPort},
        {"postgresql://clerk@h1,h2/d", E::BadHost},
        {"postgresql://clerk@h:5432", E::EmptyDatabase},
        {"postgresql://clerk@h:5432/", E::EmptyDatabase},
        {"postgresql://h:5432/d", E::EmptyUser},
        {"postgresql://clerk@h:5432/d%zz", E::Malformed},
        {"postgresql://clerk@h:5432/d%4", E::Malformed},
        {"postgresql://clerk@[::1:5432/d", E::Malformed},
        {"postgresql://clerk@h:5432/d?=x", E::Malformed},
        {"postgresql://clerk@h:5432/d?sslmode", E::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ServerAddress a;
        a.host = "unchanged";
        EXPECT_EQ(ParseServerText(c.text, &a), c.error);
        EXPECT_EQ(a.host, "unchanged");
        // Neither message repeats the text, so a password in it is not shown or logged.
        EXPECT_EQ(ServerAddressMessage(c.error).find("secret"), std::string::npos);
        EXPECT_FALSE(ServerAddressMessage(c.error).empty());
        EXPECT_FALSE(ServerAddressReason(c.error).empty());
    }
}

TEST(ServerAddressTest, DialogFieldsAreCheckedInOrder) {
    struct Case {
        const char *host, *port, *database, *user;
        E error;
    };
    const Case cases[] = {
        {"  ", "x", "", "", E::EmptyHost},         {"srv:5432", "5432", "d", "u", E::BadHost},
        {"srv one", "5432", "d", "u", E::BadHost}, {"srv", "0", "", "", E::BadPort},
        {"srv", "5432.0", "d", "u", E::BadPort},   {"srv", "-5432", "d", "u", E::BadPort},
        {"srv", "123456", "d", "u", E::BadPort},   {"srv", "5432", "", "", E::EmptyDatabase},
        {"srv", "5432", "d", "", E::EmptyUser},    {"/run/postgresql", "5432", "d", "u", E::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + "|" + c.port + "|" + c.database + "|" + c.user);
        ServerAddress a;
        EXPECT_EQ(MakeServerAddress(c.host, c.port, c.database, c.user, &a), c.error);
    }
    EXPECT_EQ(ServerAddressMessage(E::BadPort), "端口号有误，应为 1 到 65535 之间的整数！");
}

}  // namespace
}  // namespace kestrel
