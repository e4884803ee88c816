#pragma once
// Random ids and tokens, token hashes and password hashes (libsodium).

#include <string>
#include <string_view>

namespace server {

/// Initialises libsodium; call once before any other function here. Throws when it cannot.
void initCrypto();
/// 20 random characters of [A-Za-z0-9]: account ids and fresh document ids.
std::string randomId();
/// 256 random bits, URL-safe Base64 without padding (43 characters): session and reset tokens.
std::string randomToken();
/// The hex BLAKE2b-256 hash of a token; the database keeps only this.
std::string tokenHash(std::string_view token);
/// An argon2id hash string of `password` (libsodium's interactive limits). At most a few hashes
/// run at once so a burst of sign-ins cannot exhaust memory.
std::string hashPassword(std::string_view password);
/// Whether `password` matches the stored `hash` (same bound on concurrent work).
bool verifyPassword(std::string_view password, const std::string& hash);

}  // namespace server
