// Passwords, session tokens and identities: argon2id password hashes, random
// bearer tokens and their stored hashes, random GUIDs and generated
// passwords, all from libsodium.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Initialises libsodium; call once before anything below. Throws when the
// library cannot be initialised.
void InitialiseSecrets();

// libsodium's argon2id string for the password (interactive limits).
std::string HashPassword(std::string_view password);
// True when the password matches the stored argon2id string.
bool VerifyPassword(const std::string& hash, std::string_view password);

// 32 random bytes as 64 lower-case hexadecimal digits.
std::string NewSessionToken();
// BLAKE2b hash of a token in hexadecimal: what the store keeps.
std::string TokenHash(std::string_view token);

// A random (version 4) GUID in the upper-case "{…}" form.
std::string NewGuidText();

// A password of `length` characters drawn uniformly from letters and digits,
// leaving out look-alikes (0, O, 1, l, I).
std::string NewPassword(size_t length);

} // namespace ostrel
