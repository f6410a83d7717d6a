/*
 * Finds, reads, writes and deletes files whose names may be stored in another letter case than on
 * disk. Most functions try the name as written first and turn to ResolveNoCase only when it is not
 * there, since that search reads folders. Text files are Windows-1252 on disk and UTF-8 in memory,
 * converted line by line on the way in and out. Failures come back as false, an empty result or no
 * value, so an absent file and an unreadable one often look the same to the caller.
 */
#include "korvsys/files.h"

#include "korvsys/encoding.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <system_error>

namespace sys {

namespace {

// Compared byte by byte, so names of different byte length never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// With the error code given, a path that cannot be examined counts as absent instead of throwing.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// The entry of `folder` named `name` without regard to case; the name as stored, or empty.
std::string FindEntryNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // An empty folder stands for the current one, as happens at the first part of a relative path.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) return {};
    for (const auto& entry : it) {
        std::string entryName = entry.path().filename().string();
        if (EqualNoCase(entryName, name)) return entryName;
    }
    return {};
}

}  // namespace

// Gives the path as it is spelled on disk, or no value as soon as one part cannot be found in any
// letter case.
std::optional<fs::path> ResolveNoCase(const fs::path& path) {
    if (path.empty()) return std::nullopt;
    if (Exists(path)) return path;
    // Most often the folder is there as written and only the last name differs or is missing:
    // that folder alone is searched.
    const fs::path parent = path.parent_path();
    const std::string last = path.filename().string();
    // For "/data/REPORT.TXT" with "/data" present, only "/data" is read. A path that ends in a
    // separator has an empty last name and takes the part-by-part walk below.
    if (!parent.empty() && !last.empty() && last != "." && last != ".." && Exists(parent)) {
        std::string found = FindEntryNoCase(parent, last);
        // The walk below would reach this same folder and fail there too, so the answer is final.
        if (found.empty()) return std::nullopt;
        return parent / found;
    }
    fs::path result = path.root_path();
    for (const auto& part : path.relative_path()) {
        std::string name = part.string();
        // These are not entries to search for; they are added as they stand.
        if (name.empty() || name == "." || name == "..") {
            result /= part;
            continue;
        }
        fs::path exact = result / part;
        // The exact spelling wins when a folder holds several names that differ only in case.
        if (Exists(exact)) {
            result = exact;
            continue;
        }
        std::string found = FindEntryNoCase(result, name);
        if (found.empty()) return std::nullopt;
        result /= found;
    }
    return result;
}

// The name as written is most often there: its kind is told by the look-up that finds it.
bool FileExists(const fs::path& path) {
    std::error_code ec;
    // Something of another kind under the exact name settles the answer: a folder called "a.txt"
    // gives false, even with a file "A.TXT" beside it.
    if (const fs::file_status st = fs::status(path, ec); fs::exists(st)) return fs::is_regular_file(st);
    auto p = ResolveNoCase(path);
    return p && fs::is_regular_file(*p, ec);
}

bool FolderExists(const fs::path& path) {
    std::error_code ec;
    if (const fs::file_status st = fs::status(path, ec); fs::exists(st)) return fs::is_directory(st);
    auto p = ResolveNoCase(path);
    return p && fs::is_directory(*p, ec);
}

bool DeleteFile(const fs::path& path) {
    auto p = ResolveNoCase(path);
    if (!p) return false;
    std::error_code ec;
    // fs::remove also takes an empty folder, and returns false without an error when nothing was
    // there.
    return fs::remove(*p, ec) && !ec;
}

// No search in another letter case: a name that differs only in case is left alone.
bool DeleteFileAsWritten(const fs::path& path) { return ::unlink(path.c_str()) == 0; }

bool CreateFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that was already there, so success is judged
    // by whether the folder exists afterwards.
    return fs::is_directory(path, ec);
}

std::string WorkingFolder() {
    // Asked of the system straight, without a path split into its parts.
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    std::error_code ec;
    auto p = fs::current_path(ec);
    return ec ? std::string() : p.string();
}

std::string ProgramFileIdentity() {
    char exe[PATH_MAX];
    // readlink writes no closing zero; one byte is held back for the one added below.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    exe[n] = '\0';
    struct stat st {};
    if (::stat(exe, &st) != 0) return {};
    // Path, size and modification time to the nanosecond: replacing the program by another build
    // changes the text without its contents being read.
    return std::string(exe, static_cast<std::size_t>(n)) + " " + std::to_string(st.st_size) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

std::string ProgramFolder() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return WorkingFolder();
    return exe.parent_path().string();
}

// No value means that the file could not be opened or read; an empty file gives an empty list.
std::optional<std::vector<std::string>> ReadLinesCp1252(const fs::path& path) {
    // The name as written is most often there: looked for in another letter case only when not.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing name is worth a search. Any other failure, such as refused access, is
        // final.
        if (errno != ENOENT) return std::nullopt;
        auto p = ResolveNoCase(path);
        if (!p) return std::nullopt;
        fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
    }
    // Read whole in a few calls rather than through a stream, a character at a time.
    std::string bytes;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The size only serves to reserve memory; the reads below decide how much there is.
    if (regular && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the call before anything was read: ask again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        // A file read short has nothing more: no further call to be told so.
        if (regular && static_cast<std::size_t>(n) < sizeof buf) break;
    }
    ::close(fd);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one line end, and a lone CR or LF is one as well: "a\r\n\nb" gives "a", ""
            // and "b".
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.push_back(Cp1252ToUtf8(line));
            line.clear();
        } else {
            line += c;
        }
    }
    // A last line without a line end is kept, while a closing line end adds no empty line.
    if (!line.empty()) lines.push_back(Cp1252ToUtf8(line));
    return lines;
}

bool WriteLinesCp1252(const fs::path& path, const std::vector<std::string>& lines) {
    // An existing file in another letter case is written over, rather than a second one made
    // beside it. When there is none, the path is used as given.
    return WriteLinesCp1252As(ResolveNoCase(path).value_or(path), lines);
}

bool WriteLinesCp1252As(const fs::path& path, const std::vector<std::string>& lines) {
    // The text made whole, then written in one call.
    std::string text;
    for (const auto& line : lines) {
        // Characters outside Windows-1252 are written as '?'. The last line gets its line end too,
        // so reading the file back gives the same number of lines.
        text += Utf8ToCp1252(line);
        text += "\r\n";
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::string_view rest(text);
    bool written = true;
    // write may take only a part; what is left is offered again until nothing remains or a call
    // fails.
    while (written && !rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) written = false;
        else rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // The file is closed even after a failed write, and an error from close counts, since some
    // file systems report a failed write only then.
    return ::close(fd) == 0 && written;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative match with back-tracking on the last "*".
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        // '?' stands for one byte, not for one UTF-8 character. A '*' in the pattern is kept out
        // of this branch, so that it acts as a wildcard even where the name holds a '*'.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            // The star first stands for nothing; mark is where the name goes on after what it has
            // taken.
            mark = n;
        } else if (star != std::string_view::npos) {
            // A mismatch after a star lets that star take one byte more. For "abcb" and "*b" the
            // first "b" matches too early, so the star grows until it holds "abc".
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up; only stars, passed over just above, may remain in the pattern.
    return p == pattern.size();
}

// Gives bare names without the folder. A pattern "*.*" asks for a dot in the name, so "README"
// does not match it.
std::vector<std::string> FindFiles(const fs::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    auto dir = ResolveNoCase(folder.empty() ? fs::path(".") : folder);
    if (!dir) return names;
    // readdir gives the folder's own order.
    DIR* d = opendir(dir->c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::error_code ec;
        // Links are followed, so a link to a file counts; an entry that cannot be examined is
        // passed over.
        if (!fs::is_regular_file(*dir / name, ec)) continue;
        if (MatchesPattern(name, pattern)) names.push_back(name);
    }
    closedir(d);
    return names;
}

}  // namespace sys
