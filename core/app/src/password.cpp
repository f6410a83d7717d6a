/*
 * Hashes a four-letter capital password with libsodium's Argon2id and checks typed text against a
 * stored hash. Both ways test the typed text's form before starting the library, so malformed
 * input costs no hashing.
 */
#include "app/password.h"

#include <sodium.h>

#include <stdexcept>

namespace core {

namespace {

void Ensure_Sodium() {
    // The static runs the initialisation once and keeps its outcome, so after a failure each later
    // call throws too. sodium_init gives 1 when already initialised, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("password hashing library unavailable");
}

}  // namespace

bool Is_Password_Text(std::string_view text) {
    if (text.size() != 4) return false;
    for (char c : text)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

std::string Encode_Password(std::string_view text) {
    if (!Is_Password_Text(text)) return {};
    Ensure_Sodium();
    char out[crypto_pwhash_STRBYTES];
    static_assert(crypto_pwhash_STRBYTES <= Password_Hash_Size);
    if (crypto_pwhash_str_alg(out, text.data(), text.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing failed (out of memory)");
    std::string hash(out);
    sodium_memzero(out, sizeof out);
    return hash;
}

bool Password_Matches(std::string_view stored, std::string_view typed) {
    if (!Is_Password_Text(typed)) return false;
    // crypto_pwhash_STRBYTES counts the terminating zero, so a stored text of that length or more
    // cannot be a valid hash.
    if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    Ensure_Sodium();
    std::string hash(stored);  // the library wants a terminated text
    return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
}

}  // namespace core
