#pragma once
// Stored form of user passwords: Argon2id strings ("$argon2id$..."). A stored value in any
// other form is a legacy plain-text password and is compared as plain text.
#include <string>

namespace kestrel {

std::string HashPassword(const std::string& plain);  // empty result only if hashing failed
bool IsHashedPassword(const std::string& stored);
bool VerifyPassword(const std::string& stored, const std::string& typed);

}  // namespace kestrel
