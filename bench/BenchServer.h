#pragma once
// A database server for the benchmarks: a throwaway cluster (initdb into a temporary folder,
// started on a Unix socket there with the server's default, durable settings, stopped and
// removed at the end; as root it runs as user postgres), or a server named by a URI.
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrel::bench {

[[noreturn]] inline void Die(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

inline void Exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        Die(sql.substr(0, 80) + ": " + PQerrorMessage(c));
    PQclear(r);
}

inline PGconn* Connect(const std::string& uri) {
    PGconn* c = PQconnectdb(uri.c_str());
    if (PQstatus(c) != CONNECTION_OK)
        Die("cannot connect to " + uri + ": " + PQerrorMessage(c));
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    return c;
}

// A throwaway cluster with the server's default (durable) settings.
struct Cluster {
    // Starts the cluster; its URI of database postgres.
    std::string folder, bin, prefix;
    bool started = false;
    std::string Run(const std::string& command) const { return prefix + command; }
    std::string Uri() const { return "postgresql://kestrel@/postgres?host=" + folder; }
    void Start() {
        namespace fs = std::filesystem;
        bin = "/usr/lib/postgresql/15/bin";
        if (FILE* p = ::popen("pg_config --bindir 2>/dev/null", "r")) {
            char line[512];
            if (std::fgets(line, sizeof line, p)) {
                std::string b = line;
                while (!b.empty() && (b.back() == '\n' || b.back() == ' ')) b.pop_back();
                if (std::filesystem::exists(b + "/initdb"))
                    bin = b;
            }
            ::pclose(p);
        }
        folder = (std::filesystem::temp_directory_path() / "kestrel-bench-pg-XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            Die("cannot make a temporary folder");
        if (::geteuid() == 0) {
            prefix = "runuser -u postgres -- ";
            if (std::system(("chown postgres: '" + folder + "'").c_str()) != 0)
                Die("cannot give the folder to user postgres");
        }
        const std::string data = folder + "/data";
        if (std::system(Run(bin + "/initdb -D '" + data +
                            "' -U kestrel -A trust -E UTF8 --locale=C >/dev/null")
                            .c_str()) != 0)
            Die("initdb failed");
        if (std::system(Run(bin + "/pg_ctl -D '" + data + "' -l '" + folder +
                            "/server.log' -w -o \"-k " + folder +
                            " -c listen_addresses=''\" start >/dev/null")
                            .c_str()) != 0)
            Die("pg_ctl start failed (see " + folder + "/server.log)");
        started = true;
    }
    ~Cluster() {
        if (started)
            (void)std::system(
                Run(bin + "/pg_ctl -D '" + folder + "/data' -m fast -w stop >/dev/null").c_str());
        if (!folder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }
};

// The URI of database name on the server of base (a URI naming any database).
inline std::string WithDatabase(const std::string& base, const std::string& name) {
    const size_t scheme = base.find("://") + 3;
    const size_t slash = base.find('/', scheme);
    const size_t query = base.find('?', scheme);
    const std::string head = base.substr(0, slash == std::string::npos ? query : slash);
    const std::string tail = query == std::string::npos ? std::string() : base.substr(query);
    return head + "/" + name + tail;
}

// A fresh, empty database name on the server of base (dropped first if it exists); its URI.
inline std::string FreshDatabase(const std::string& base, const std::string& name) {
    PGconn* admin = Connect(WithDatabase(base, "postgres"));
    Exec(admin, "DROP DATABASE IF EXISTS " + name);
    Exec(admin, "CREATE DATABASE " + name);
    PQfinish(admin);
    return WithDatabase(base, name);
}

}  // namespace kestrel::bench
