// Passwords of the profiles: four capital letters typed by the user, kept in TZPR_MDP as a salted,
// slow hash (Argon2id) so that the stored value gives nothing back. No code turns a stored value
// into letters, shows one or compares typed letters with anything but through the hash.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Size of the TZPR_MDP text field: the longest hash the coding writes.
inline constexpr int Password_Hash_Size = 128;

// True for exactly four characters, each a capital letter "A" to "Z".
bool Is_Password_Text(std::string_view text);

// The stored form of a password: a fresh salted hash, different at every call. Empty when the
// text is not four capital letters (callers upper-case what the user typed first). Throws
// std::runtime_error when the hashing library cannot run (out of memory).
std::string Encode_Password(std::string_view text);

// True when the typed text is the password a stored value was made from. A stored value that is
// not a hash of this coding (empty, the old numeric codes) never matches.
bool Password_Matches(std::string_view stored, std::string_view typed);

}  // namespace core
