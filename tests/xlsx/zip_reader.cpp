/*
 * Loads the whole file into memory and lets the zip's central directory drive the reading: the end
 * record gives the entry count and the directory's offset, and each entry leads to its local
 * header and packed bytes. Stored parts are copied, deflated ones go through Inflate. A failed
 * check gives nullopt for the whole file, not a partial map.
 */
#include "zip_reader.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace testzip {

namespace {

// Little-endian: bytes 34 12 give 0x1234. The casts stop bytes from 0x80 up being sign-extended.
// Bounds are the caller's to check.
std::uint32_t U16(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
std::uint32_t U32(const std::string& s, std::size_t at) { return U16(s, at) | U16(s, at + 2) << 16; }

std::optional<std::string> Inflate(const std::string& in, std::size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    // Negative window bits select raw deflate, as zip entries carry no zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // The stream must end and fill exactly the size the directory announced.
    if (rc != Z_STREAM_END || z.total_out != size) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::map<std::string, std::string>> Read_Parts(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return std::nullopt;
    std::string z((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The end-of-central-directory record, then each entry of the directory.
    std::size_t end = z.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > z.size()) return std::nullopt;
    std::uint32_t count = U16(z, end + 10), at = U32(z, end + 16);
    std::map<std::string, std::string> parts;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 46 > z.size() || U32(z, at) != 0x02014b50) return std::nullopt;
        std::uint32_t method = U16(z, at + 10), packed = U32(z, at + 20), size = U32(z, at + 24);
        std::uint32_t nameLen = U16(z, at + 28), extra = U16(z, at + 30), comment = U16(z, at + 32);
        std::uint32_t local = U32(z, at + 42);
        std::string name = z.substr(at + 46, nameLen);
        if (local + 30 > z.size()) return std::nullopt;
        // The local header has its own name and extra lengths; its extra field may differ from the
        // directory's, so those lengths cannot be reused here.
        std::size_t data = local + 30 + U16(z, local + 26) + U16(z, local + 28);
        if (data + packed > z.size()) return std::nullopt;
        std::string raw = z.substr(data, packed);
        if (method == 0) {
            parts[name] = raw;
        } else if (method == 8) {
            auto out = Inflate(raw, size);
            if (!out) return std::nullopt;
            parts[name] = *out;
        } else {
            return std::nullopt;
        }
        at += 46 + nameLen + extra + comment;
    }
    return parts;
}

}  // namespace testzip
