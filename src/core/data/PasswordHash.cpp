/*
 * Hashes passwords into Argon2id strings with libsodium and checks typed ones, the stored value's
 * prefix choosing hash verification or plain comparison.
 */
#include "core/data/PasswordHash.h"

#include <sodium.h>

namespace kestrel {

namespace {
bool SodiumReady() {
    // Runs once; a failure is remembered too, and 1 means already initialized.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

std::string HashPassword(const std::string& plain) {
    if (!SodiumReady())
        return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return {};
    }
    // The string carries its own random salt and limits, so equal passwords give different
    // strings.
    return out;
}

bool IsHashedPassword(const std::string& stored) {
    return stored.rfind("$argon2id$", 0) == 0;
}

bool VerifyPassword(const std::string& stored, const std::string& typed) {
    if (!IsHashedPassword(stored))
        return stored == typed;  // legacy plain text, exact
    if (!SodiumReady())
        return false;
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
}

}  // namespace kestrel
