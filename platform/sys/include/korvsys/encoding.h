// Text is UTF-8 inside the programs; files exchanged in the Windows code page are converted here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Windows-1252 bytes to UTF-8. The five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 controls of the same value, as Windows itself does.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252. A character the code page cannot hold, or a malformed UTF-8 sequence,
// becomes '?'.
std::string Utf8ToCp1252(std::string_view text);

// Converts between UTF-8 and a single-byte character set named as iconv names it ("windows-1250",
// "ISO-8859-2", ...). Characters the target cannot hold become '?'. nullopt when the character
// set is unknown.
std::optional<std::string> Utf8ToCharset(std::string_view text, const std::string& charset);
std::optional<std::string> CharsetToUtf8(std::string_view bytes, const std::string& charset);

}  // namespace sys
