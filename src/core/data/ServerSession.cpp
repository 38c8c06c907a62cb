#include "core/data/ServerSession.h"

namespace kestrel {

namespace {

ServerSessionSettings& Current() {
    static ServerSessionSettings settings;
    return settings;
}

std::string Ms(int seconds) {
    return std::to_string(static_cast<long long>(seconds) * 1000);
}

}  // namespace

void SetServerSessionSettings(const ServerSessionSettings& settings) {
    Current() = settings;
}

const ServerSessionSettings& CurrentServerSessionSettings() {
    return Current();
}

std::string SessionOptions(const ServerSessionSettings& s, const std::string& userOptions) {
    // synchronous_commit: a commit is durable before it returns. The rest: how values are
    // exchanged (all digits of a double, UTF-8, our schema, standard quoting).
    std::string options =
        "-c lock_timeout=" + Ms(s.lockWaitSeconds) +
        " -c idle_in_transaction_session_timeout=" + Ms(s.idleInTransactionSeconds) +
        " -c statement_timeout=" + Ms(s.statementSeconds) +
        " -c synchronous_commit=on -c extra_float_digits=1 "
        "-c client_encoding=UTF8 -c search_path=public "
        "-c standard_conforming_strings=on";
    if (!userOptions.empty())
        options += " " + userOptions;
    return options;
}

}  // namespace kestrel
