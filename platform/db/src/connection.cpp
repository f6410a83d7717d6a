#include "connection.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "jet/jet_sql.h"
#include "messages.h"

namespace fs = std::filesystem;

namespace db::detail {

using engine::QuoteId;
using engine::QuoteText;
using engine::StmtRun;

// ---------------------------------------------------------------------------------------------
// Table information
// ---------------------------------------------------------------------------------------------

int TableInfo::ColumnIndex(std::string_view n) const {
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (EqualNoCase(cols[i].name, n)) return static_cast<int>(i);
    return -1;
}

const IndexInfo* TableInfo::FindIndex(std::string_view n) const {
    for (const auto& i : indexes)
        if (EqualNoCase(i.name, n) || EqualNoCase(i.sqlName, n)) return &i;
    return nullptr;
}

const IndexInfo* TableInfo::Primary() const {
    for (const auto& i : indexes)
        if (i.primary) return &i;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Locks
// ---------------------------------------------------------------------------------------------

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

FileLock& FileLock::operator=(FileLock&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

FileLock::Result FileLock::Take(const std::string& lockFile, bool exclusive) {
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result::Unavailable;
    int rc;
    do {
        rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::Refused : Result::Unavailable;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::Taken;
}

bool FileLock::Share() {
    if (fd_ < 0) return false;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_SH | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return true;
    ::close(fd_);
    fd_ = -1;
    return false;
}

std::string LockPathOf(const fs::path& dbFile) { return dbFile.native() + "-lock"; }

// ---------------------------------------------------------------------------------------------
// Kept copies of database files
// ---------------------------------------------------------------------------------------------

namespace {

inline void Mix(std::uint64_t& a, std::uint64_t& b, std::uint64_t w) {
    a = std::rotl((a ^ w) * 0x9E3779B97F4A7C15ull, 29);
    b = std::rotl((b + w) * 0xC2B2AE3D27D4EB4Full, 31) ^ a;
}

}  // namespace

void Digest::Word(std::uint64_t w) {
    Mix(a_, b_, w);
    ++words_;
}

void Digest::Add(std::string_view bytes) {
    // Mixed in registers, the state written back once.
    std::uint64_t a = a_, b = b_;
    const std::size_t n = bytes.size();
    Mix(a, b, n);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        Mix(a, b, w);
    }
    if (i < n) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i, n - i);
        Mix(a, b, w);
    }
    a_ = a;
    b_ = b;
    words_ += 1 + (n + 7) / 8;
}

void Digest::Add(std::int64_t value) { Word(static_cast<std::uint64_t>(value)); }

std::string Digest::Hex() const {
    const auto mix = [](std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    char out[33];
    std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(mix(a_ ^ mix(words_))),
                  static_cast<unsigned long long>(mix(b_ + a_)));
    return out;
}

namespace {

// A kept copy: the mark, the key's length and the key, the image's length, the structure's length,
// the digest of the key, the structure and the image, the structure, the image.
constexpr std::string_view kKeptMark = "KORVCOP2";

void PutNumber(std::string& out, std::uint64_t n) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>(n >> (8 * i) & 0xff);
}

std::optional<std::uint64_t> TakeNumber(std::string_view& in) {
    if (in.size() < 8) return std::nullopt;
    std::uint64_t n = 0;
    for (int i = 0; i < 8; ++i) n |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(8);
    return n;
}

std::string KeptDigest(std::string_view key, std::string_view structure, std::string_view image) {
    Digest d;
    d.Add(key);
    d.Add(structure);
    d.Add(image);
    return d.Hex();
}

// Writes the bytes to a new file beside `path`, then gives it that name.
bool WriteWhole(const fs::path& path, std::string_view head, std::string_view body) {
    fs::path part = path;
    part += ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool written = true;
    for (std::string_view bytes : {head, body}) {
        while (written && !bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) written = false;
            else bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    if (::close(fd) != 0) written = false;
    if (written && ::rename(part.c_str(), path.c_str()) == 0) return true;
    ::unlink(part.c_str());
    return false;
}

// A kept copy as read: the file's bytes, and the image and the structure inside them.
struct KeptImage {
    std::unique_ptr<char[]> bytes;
    std::string_view image;
    std::string_view structure;
};

// The image kept in `copy` under `key`; NotADatabase (naming the copy) when there is none sound.
// The file is read once into memory that is not filled first, and the image is not copied out.
KeptImage ReadKeptCopy(const fs::path& copy, std::string_view key) {
    const auto refuse = [&copy]() { Raise(Msg::NotADatabase, {copy.string()}); };
    const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) refuse();
    struct stat st {};
    KeptImage kept;
    std::size_t done = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        kept.bytes = std::make_unique_for_overwrite<char[]>(size);
        while (done < size) {
            const ssize_t n = ::read(fd, kept.bytes.get() + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    std::string_view in(kept.bytes.get(), done);
    if (!in.starts_with(kKeptMark)) refuse();
    in.remove_prefix(kKeptMark.size());
    const auto keySize = TakeNumber(in);
    if (!keySize || *keySize > in.size() || in.substr(0, *keySize) != key) refuse();
    in.remove_prefix(*keySize);
    const auto imageSize = TakeNumber(in);
    const auto structureSize = TakeNumber(in);
    if (!imageSize || !structureSize || in.size() < 32 || *structureSize > in.size() - 32 ||
        in.size() - 32 - *structureSize != *imageSize)
        refuse();
    const std::string_view digest = in.substr(0, 32), structure = in.substr(32, *structureSize),
                           image = in.substr(32 + *structureSize);
    // The image as a database file of the layer's: a sound header in rollback mode (no write-ahead
    // file to go with it), whole pages, as many as the header says.
    if (image.size() < 100 || !image.starts_with(std::string_view("SQLite format 3\0", 16))) refuse();
    const auto byte = [&image](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(image[i])); };
    const unsigned pageSize = byte(16) << 8 | byte(17);
    const std::uint64_t size = pageSize == 1 ? 65536u : pageSize;
    const std::uint64_t pages = byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31);
    if (size < 512 || (size & (size - 1)) != 0 || byte(18) != 1 || byte(19) != 1 || pages == 0 ||
        pages * size != image.size())
        refuse();
    if (KeptDigest(key, structure, image) != digest) refuse();
    kept.image = image;
    kept.structure = structure;
    return kept;
}

}  // namespace

bool WriteKeptCopy(const fs::path& copy, std::string_view key, std::string_view image, std::string_view structure) {
    std::string head(kKeptMark);
    PutNumber(head, key.size());
    head += key;
    PutNumber(head, image.size());
    PutNumber(head, structure.size());
    head += KeptDigest(key, structure, image);
    head += structure;
    return WriteWhole(copy, head, image);
}

// ---------------------------------------------------------------------------------------------
// The structure known of a file, kept beside its image
// ---------------------------------------------------------------------------------------------

namespace {

// The schema version an image's header gives (bytes 40-43, most significant first).
std::int64_t CookieOfImage(std::string_view image) {
    if (image.size() < 44) return -1;
    std::uint32_t v = 0;
    for (std::size_t i = 40; i < 44; ++i) v = v << 8 | static_cast<unsigned char>(image[i]);
    return static_cast<std::int64_t>(v);
}

// Numbers seven bits a byte, texts as their length and bytes.
class StructureWriter {
public:
    void Number(std::uint64_t n) {
        while (n >= 0x80) {
            out_ += static_cast<char>((n & 0x7f) | 0x80);
            n >>= 7;
        }
        out_ += static_cast<char>(n);
    }
    void Signed(std::int64_t n) {
        Number(n < 0 ? (~static_cast<std::uint64_t>(n) << 1 | 1) : static_cast<std::uint64_t>(n) << 1);
    }
    void Text(std::string_view t) {
        Number(t.size());
        out_ += t;
    }
    void Val(const std::optional<Value>& v) {
        if (!v) {
            Number(0);
            return;
        }
        Number(1 + static_cast<unsigned>(v->kind()));
        switch (v->kind()) {
            case Value::Kind::Null: break;
            case Value::Kind::Boolean: Number(v->AsBool() ? 1 : 0); break;
            case Value::Kind::Integer: Signed(v->AsInt()); break;
            case Value::Kind::Double: Number(std::bit_cast<std::uint64_t>(v->AsDouble())); break;
            case Value::Kind::Text: Text(v->AsText()); break;
            case Value::Kind::Date: {
                const Date d = v->AsDate();
                Signed(d.days);
                Signed(d.seconds);
                break;
            }
        }
    }
    std::string& Out() { return out_; }

private:
    std::string out_;
};

// Reads what StructureWriter wrote; anything out of place makes it fail (and stay failed).
class StructureReader {
public:
    explicit StructureReader(std::string_view in) : in_(in) {}
    bool Failed() const { return failed_; }
    bool AtEnd() const { return in_.empty(); }
    std::uint64_t Number() {
        std::uint64_t n = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (in_.empty()) break;
            const auto b = static_cast<unsigned char>(in_.front());
            in_.remove_prefix(1);
            n |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return n;
        }
        failed_ = true;
        return 0;
    }
    std::int64_t Signed() {
        const std::uint64_t n = Number();
        return (n & 1) ? static_cast<std::int64_t>(~(n >> 1)) : static_cast<std::int64_t>(n >> 1);
    }
    int Int() {
        const std::int64_t n = Signed();
        if (n < INT32_MIN || n > INT32_MAX) failed_ = true;
        return static_cast<int>(n);
    }
    // A count of items that each take one byte at least.
    std::size_t Count() {
        const std::uint64_t n = Number();
        if (n > in_.size()) failed_ = true;
        return failed_ ? 0 : static_cast<std::size_t>(n);
    }
    std::string Text() {
        const std::uint64_t n = Number();
        if (failed_ || n > in_.size()) {
            failed_ = true;
            return {};
        }
        std::string t(in_.substr(0, static_cast<std::size_t>(n)));
        in_.remove_prefix(static_cast<std::size_t>(n));
        return t;
    }
    std::optional<Value> Val() {
        const std::uint64_t kind = Number();
        switch (kind) {
            case 0: return std::nullopt;
            case 1 + static_cast<unsigned>(Value::Kind::Null): return Value();
            case 1 + static_cast<unsigned>(Value::Kind::Boolean): return Value(Number() != 0);
            case 1 + static_cast<unsigned>(Value::Kind::Integer): return Value(static_cast<long long>(Signed()));
            case 1 + static_cast<unsigned>(Value::Kind::Double): return Value(std::bit_cast<double>(Number()));
            case 1 + static_cast<unsigned>(Value::Kind::Text): return Value(Text());
            case 1 + static_cast<unsigned>(Value::Kind::Date): {
                Date d;
                d.days = Int();
                d.seconds = Int();
                return Value(d);
            }
            default: failed_ = true; return std::nullopt;
        }
    }

private:
    std::string_view in_;
    bool failed_ = false;
};

void PutField(StructureWriter& w, const FieldDef& f) {
    w.Text(f.name);
    w.Signed(static_cast<int>(f.type));
    w.Signed(f.size);
    w.Number((f.allowZeroLength ? 1 : 0) | (f.required ? 2 : 0) | (f.autoIncrement ? 4 : 0));
    w.Val(f.defaultValue);
}

FieldDef TakeField(StructureReader& r) {
    FieldDef f;
    f.name = r.Text();
    f.type = static_cast<FieldType>(r.Int());
    f.size = r.Int();
    const std::uint64_t flags = r.Number();
    f.allowZeroLength = flags & 1;
    f.required = flags & 2;
    f.autoIncrement = flags & 4;
    f.defaultValue = r.Val();
    return f;
}

}  // namespace

std::string Connection::KeptStructure(std::string_view image) {
    // Only a structure known to be the image's: outside any transaction (nothing that is not
    // written yet), and of the very version the image's header gives.
    if (eng_->InTransaction()) return {};
    CheckSchemaCookie();
    const std::int64_t cookie = CookieOfImage(image);
    if (cookie < 0 || cookie != schemaCookie_) return {};
    StructureWriter w;
    w.Number(static_cast<std::uint64_t>(cookie));
    auto main = schemas_.find("main");
    if (main == schemas_.end() || !main->second.listed) {
        w.Number(0);
    } else {
        const SchemaInfo& info = main->second;
        w.Number(1 | (info.catalog.fields ? 2 : 0) | (info.catalog.indexes ? 4 : 0) | (info.catalog.info ? 8 : 0));
        w.Number(info.tables.size());
        for (const auto& [lower, stored] : info.tables) {
            w.Text(lower);
            w.Text(stored);
        }
    }
    std::vector<const std::pair<const std::string, std::shared_ptr<TableInfo>>*> known;
    for (const auto& entry : tables_)
        if (entry.second && entry.first.starts_with("main\x1f")) known.push_back(&entry);
    w.Number(known.size());
    for (const auto* entry : known) {
        const TableInfo& t = *entry->second;
        w.Text(entry->first);
        w.Text(t.schema);
        w.Text(t.name);
        w.Text(t.qualified);
        w.Number(t.cols.size());
        for (const ColumnInfo& c : t.cols) {
            w.Text(c.name);
            w.Signed(static_cast<int>(c.type));
            w.Signed(c.size);
            w.Val(c.defaultValue);
            w.Number((c.inPrimaryKey ? 1 : 0) | (c.autoIncrement ? 2 : 0) | (c.catalog ? 4 : 0));
            if (c.catalog) PutField(w, *c.catalog);
        }
        w.Number(t.indexes.size());
        for (const IndexInfo& ix : t.indexes) {
            w.Text(ix.name);
            w.Text(ix.sqlName);
            w.Number(ix.fields.size());
            for (const std::string& f : ix.fields) w.Text(f);
            w.Number(ix.cols.size());
            for (int ci : ix.cols) w.Signed(ci);
            w.Number((ix.primary ? 1 : 0) | (ix.unique ? 2 : 0) | (ix.native ? 4 : 0));
        }
    }
    return std::move(w.Out());
}

void Connection::SeedStructure(std::string_view structure, std::string_view image) {
    StructureReader r(structure);
    const std::int64_t cookie = CookieOfImage(image);
    if (structure.empty() || cookie < 0 || static_cast<std::int64_t>(r.Number()) != cookie) return;
    std::optional<SchemaInfo> main;
    if (const std::uint64_t flags = r.Number(); flags & 1) {
        main.emplace();
        main->listed = true;
        main->catalog.fields = flags & 2;
        main->catalog.indexes = flags & 4;
        main->catalog.info = flags & 8;
        for (std::size_t n = r.Count(); n > 0 && !r.Failed(); --n) {
            std::string lower = r.Text();
            main->tables.emplace(std::move(lower), r.Text());
        }
    }
    std::unordered_map<std::string, std::shared_ptr<TableInfo>> tables;
    for (std::size_t n = r.Count(); n > 0 && !r.Failed(); --n) {
        std::string key = r.Text();
        auto t = std::make_shared<TableInfo>();
        t->schema = r.Text();
        t->name = r.Text();
        t->qualified = r.Text();
        for (std::size_t k = r.Count(); k > 0 && !r.Failed(); --k) {
            ColumnInfo c;
            c.name = r.Text();
            c.type = static_cast<FieldType>(r.Int());
            c.size = r.Int();
            c.defaultValue = r.Val();
            const std::uint64_t flags = r.Number();
            c.inPrimaryKey = flags & 1;
            c.autoIncrement = flags & 2;
            if (flags & 4) c.catalog = TakeField(r);
            t->cols.push_back(std::move(c));
        }
        for (std::size_t k = r.Count(); k > 0 && !r.Failed(); --k) {
            IndexInfo ix;
            ix.name = r.Text();
            ix.sqlName = r.Text();
            for (std::size_t f = r.Count(); f > 0 && !r.Failed(); --f) ix.fields.push_back(r.Text());
            for (std::size_t f = r.Count(); f > 0 && !r.Failed(); --f) ix.cols.push_back(r.Int());
            for (int ci : ix.cols)
                if (ci < -1 || ci >= static_cast<int>(t->cols.size())) return;
            const std::uint64_t flags = r.Number();
            ix.primary = flags & 1;
            ix.unique = flags & 2;
            ix.native = flags & 4;
            t->indexes.push_back(std::move(ix));
        }
        tables.emplace(std::move(key), std::move(t));
    }
    // A structure not read whole is not used: the tables are learnt from the file as usual.
    if (r.Failed() || !r.AtEnd()) return;
    schemaCookie_ = cookie;
    if (main) schemas_["main"] = std::move(*main);
    tables_ = std::move(tables);
}

// ---------------------------------------------------------------------------------------------
// Registry of the connections of this process
// ---------------------------------------------------------------------------------------------

namespace {

struct Registry {
    std::recursive_mutex mutex;
    std::map<std::string, std::weak_ptr<Connection>> open;
    std::map<std::string, int> attached;  // files attached to connections, by path: how many times
};

Registry& Reg() {
    static Registry r;
    return r;
}

// Whether the engine has the file open in this process, through a connection or an attachment.
// Nothing else may then open and close the file: closing any handle on a file drops every lock
// the process holds on it, and another program would take itself for the file's last user.
bool EngineHolds(Registry& reg, const std::string& path) {
    for (const char* k : {"|r", "|w"})
        if (auto it = reg.open.find(path + k); it != reg.open.end() && !it->second.expired()) return true;
    auto it = reg.attached.find(path);
    return it != reg.attached.end() && it->second > 0;
}

void Attached_Count(Registry& reg, const std::string& path, int change) {
    std::lock_guard guard(reg.mutex);
    if ((reg.attached[path] += change) <= 0) reg.attached.erase(path);
}

// What the first bytes of a file say of it.
struct FileHeader {
    bool database = false;  // it begins as a database file does
    // A sound header of a file in write-ahead mode: the engine opens it in that mode by itself.
    bool wal = false;
};

// What the first `n` bytes of a file (read as many as asked, fewer when the file is shorter, -1 when
// it cannot be read) say of it.
FileHeader JudgeHeader(const unsigned char (&head)[100], ssize_t n) {
    FileHeader h;
    if (n < 16 || std::memcmp(head, "SQLite format 3", 16) != 0) return h;
    h.database = true;
    if (n < static_cast<ssize_t>(sizeof head)) return h;
    // The checks the engine makes of the header as it reads the first page: a page size that is a
    // power of two from 512 to 65536 (1 standing for 65536), room enough for the data once the
    // reserved bytes are set aside, the fixed payload fractions.
    const unsigned pageSize = head[16] << 8 | head[17];
    const unsigned size = pageSize == 1 ? 65536u : pageSize;
    const bool sound = size >= 512 && size <= 65536 && (size & (size - 1)) == 0 && size - head[20] >= 480 &&
                       head[21] == 64 && head[22] == 32 && head[23] == 32;
    h.wal = sound && head[18] == 2 && head[19] == 2;
    return h;
}

// Read only while the engine does not hold the file (see EngineHolds): closing a handle of the
// file drops every lock the process holds on it.
FileHeader ReadHeader(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    unsigned char head[100] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return JudgeHeader(head, n);
}

// The same, read through the engine's own handle of a file it has just opened.
FileHeader ReadHeader(engine::Conn& conn) {
    unsigned char head[100] = {};
    return JudgeHeader(head, conn.ReadHead(head, sizeof head));
}

bool HasDatabaseHeader(const fs::path& p) { return ReadHeader(p).database; }

// An existing file's or folder's path with every link resolved, as the system resolves it: the
// path is looked up once (opened without being read, its name asked back) rather than one
// component after the other. A plain absolute path that reaches the file through no link at all
// is already that path: one look-up that refuses every link proves it, without asking the name
// back.
fs::path CanonicalPath(const fs::path& p, std::error_code& ec) {
    ec.clear();
    if (engine::PlainAbsolute(p.native())) {
        open_how how{};
        how.flags = O_PATH | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS;
        const long fd = ::syscall(SYS_openat2, AT_FDCWD, p.c_str(), &how, sizeof how);
        if (fd >= 0) {
            ::close(static_cast<int>(fd));
            return p;
        }
    }
    const int fd = ::open(p.c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
        char buf[4096], link[32];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, buf, sizeof buf);
        ::close(fd);
        if (n > 0 && n < static_cast<ssize_t>(sizeof buf) && buf[0] == '/') return fs::path(std::string(buf, static_cast<std::size_t>(n)));
    }
    return fs::canonical(p, ec);
}

fs::path CanonicalPath(const fs::path& p) {
    std::error_code ec;
    fs::path c = CanonicalPath(p, ec);
    if (ec) throw fs::filesystem_error("canonical", p, ec);
    return c;
}

[[noreturn]] void InUse(const fs::path& p, bool exclusive) {
    Raise(exclusive ? Msg::InUseByOthers : Msg::InUseExclusively, {p.string()});
}

std::string Unquote(std::string s) {
    auto trim = [](std::string& t) {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.erase(t.begin());
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    };
    trim(s);
    if (s.size() >= 2 && ((s.front() == '\'' && s.back() == '\'') || (s.front() == '"' && s.back() == '"') ||
                          (s.front() == '[' && s.back() == ']'))) {
        s = s.substr(1, s.size() - 2);
        trim(s);
    }
    return s;
}

// A file name as a program of the original platform writes it: backslashes, a drive letter.
fs::path FromWrittenPath(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
        s = s.substr(2);
    fs::path p(s);
    if (p.is_relative()) p = fs::current_path() / p;
    return p;
}

}  // namespace

std::shared_ptr<Connection> Connection::Acquire(const fs::path& file, const OpenOptions& options,
                                                const CreateOptions* create) {
    fs::path path;
    if (file.empty()) Raise(Msg::NoFileName);
    bool replacing = false;  // a file there is replaced by the new one
    if (create) {
        bool folder = false;
        auto existing = LocateFileNoCase(file, folder);
        if (existing && create->replace) {
            // As DeleteDatabaseFile finds it: only a database file is replaced.
            std::error_code ec;
            path = CanonicalPath(*existing, ec);
            if (ec) path = *existing;
            if (folder) Raise(Msg::DeleteNotAFile, {path.string()});
            replacing = true;
        } else if (existing) {
            Raise(Msg::DatabaseExists, {existing->string()});
        }
    }
    if (create && !replacing) {
        path = fs::absolute(file).lexically_normal();
        bool folder = false;
        auto parent = LocateFileNoCase(path.parent_path(), folder);
        if (!parent || !folder) Raise(Msg::PathNotFound, {path.parent_path().string()});
        path = CanonicalPath(*parent) / path.filename();
    } else if (!create) {
        bool folder = false;
        auto found = LocateFileNoCase(file, folder);
        if (!found || folder) Raise(Msg::FileNotFound, {file.string()});
        path = CanonicalPath(*found);
    }

    // A new file made from a kept copy: the copy is read and checked before anything is made.
    KeptImage kept;
    if (create && !create->copyOf.empty()) kept = ReadKeptCopy(create->copyOf, create->copyKey);
    const std::string_view image = kept.image;

    const bool readOnly = options.readOnly && !create;
    const std::string base = path.string();
    const std::string key = base + (readOnly ? "|r" : "|w");
    auto& reg = Reg();
    std::lock_guard guard(reg.mutex);
    // A file the engine does not hold yet is judged by its header once the engine has opened it
    // (below), before anything of it is read as a database or written.
    const bool judge = !create && !EngineHolds(reg, base);
    FileHeader header;
    if (!create) {
        std::shared_ptr<Connection> same, other;
        if (auto it = reg.open.find(key); it != reg.open.end()) same = it->second.lock();
        if (auto it = reg.open.find(base + (readOnly ? "|w" : "|r")); it != reg.open.end())
            other = it->second.lock();
        if (options.exclusive) {
            if (same && same->exclusive_ && !other) return same;
            if (same || other) InUse(path, true);
        } else {
            if (same) return same;
            if (other && other->exclusive_) return other;
        }
    }

    std::shared_ptr<Connection> c(new Connection());
    c->file_ = path;
    c->readOnly_ = readOnly;
    c->exclusive_ = options.exclusive;
    c->registryKey_ = key;
    const auto takeLock = [&] {
        if (c->lock_.Take(LockPathOf(path), options.exclusive) == FileLock::Result::Refused)
            InUse(path, options.exclusive);
    };
    // A new file is made under the lock. An existing one is refused when it is no database before
    // the lock is asked for, as when the lock is refused.
    if (replacing) {
        // The file replaced is taken as DeleteDatabaseFile takes it (refused while this program
        // or another has it open), and its lock is kept until the new file is there.
        for (const char* k : {"|r", "|w"})
            if (auto it = reg.open.find(base + k); it != reg.open.end() && !it->second.expired()) InUse(path, true);
        if (c->lock_.Take(LockPathOf(path), true) == FileLock::Result::Refused) InUse(path, true);
        // Removed first: a file renamed over another one is written out to the disk at once by
        // some file systems (ext4), which the scratch file's writes never wait for.
        RemoveUnderLock(path);
    } else if (create) {
        takeLock();
    }
    const engine::OnOpen opened = [&](engine::Conn& conn, engine::OpenFlags& flags) {
        if (judge) {
            header = ReadHeader(conn);
            if (!header.database) Raise(Msg::NotADatabase, {base});
            flags.wal = header.wal;
        }
        if (!create) takeLock();
    };
    // A file whose header shows it sound and in write-ahead mode is not read until it is used: its
    // structure is read with its first statement, and its version when it is asked for. Any
    // other file is read now, and refused now when the engine cannot read it.
    if (!image.empty() && !WriteWhole(path, {}, image)) Raise(Msg::CannotOpen);
    try {
        try {
            c->eng_ = engine::OpenSqlite(path,
                                         engine::OpenFlags{readOnly, create != nullptr, create && create->scratch,
                                                           create && create->bulk, false},
                                         opened);
        } catch (const Error& e) {
            // A file the system lets no one read has no header to show.
            if (judge && e.Number() == err::FileNotFound) Raise(Msg::NotADatabase, {base});
            throw;
        }
        if (!image.empty()) {
            c->Version();  // the first reading of the structure: a sound file
            // The tables known when the copy was kept are known at once, while the file's
            // structure is the image's (its version is read again at the first look-up).
            c->SeedStructure(kept.structure, image);
        }
    } catch (...) {
        if (!image.empty()) {
            c.reset();
            std::error_code ec;
            fs::remove(path, ec);
        }
        throw;
    }
    if (create && image.empty()) {
        // The catalogue of a new file is written in one commit.
        c->Exec("BEGIN IMMEDIATE");
        try {
            c->MakeCatalog("main");
            auto& s = *c->Cached(std::string("INSERT OR REPLACE INTO ") + kCatInfo + "(key, value) VALUES (?1, ?2)");
            for (auto [k, v] : {std::pair<std::string, std::string>{"version", create->oldFormat ? "3.0" : "4.0"},
                                {"locale", create->locale}}) {
                StmtRun run(s);
                s.BindText(1, k);
                s.BindText(2, v);
                s.Step();
            }
            c->Exec("COMMIT");
        } catch (...) {
            c->Exec("ROLLBACK");
            throw;
        }
    }
    if (create && image.empty()) {
        c->version_ = create->oldFormat ? "3.0" : "4.0";
        c->versionRead_ = true;
    } else if (!header.wal && image.empty()) {
        c->Version();  // the first reading of the structure
    }
    // The lock of the file replaced, held alone while the new one was made, is shared from now
    // on as any new file's.
    if (replacing && !options.exclusive && !c->lock_.Share()) InUse(path, true);
    reg.open[key] = c;
    return c;
}

const std::string& Connection::Version() {
    if (versionRead_) return version_;
    try {
        LoadInfo();
    } catch (const Error& e) {
        if (e.Number() == err::NotADatabase) Raise(Msg::NotADatabase, {file_.string()});
        throw;
    }
    versionRead_ = true;
    return version_;
}

Connection::~Connection() {
    stmts_.clear();
    std::vector<std::string> files;
    for (const auto& a : attached_) files.push_back(a.file.string());
    eng_.reset();  // closes the engine (and the files attached to it) before the locks go
    attached_.clear();
    auto& reg = Reg();
    std::lock_guard guard(reg.mutex);
    for (const auto& f : files) Attached_Count(reg, f, -1);
    if (auto it = reg.open.find(registryKey_); it != reg.open.end() && it->second.expired())
        reg.open.erase(it);
}

void Connection::LoadInfo() {
    // A file made by another program has no catalogue: its version stays the default.
    std::shared_ptr<engine::Stmt> s;
    try {
        s = Cached(std::string("SELECT value FROM ") + kCatInfo + " WHERE key='version'");
    } catch (const Error& e) {
        if (e.Number() == err::TableNotFound) return;
        throw;
    }
    StmtRun run(*s);
    if (s->Step()) version_ = std::string(s->ColumnText(0));
}

std::shared_ptr<engine::Stmt> Connection::Cached(const std::string& sql) {
    if (auto it = stmts_.find(sql); it != stmts_.end()) return it->second;
    if (stmts_.size() > 500) stmts_.clear();
    std::shared_ptr<engine::Stmt> s = eng_->Prepare(sql);
    stmts_.emplace(sql, s);
    return s;
}

Connection::SchemaInfo& Connection::Schema(std::string_view schema) {
    CheckSchemaCookie();
    const std::string key = Lower(schema);
    if (auto it = schemas_.find(key); it != schemas_.end()) return it->second;
    SchemaInfo found;
    // The files attached for a statement are not watched for changes: only their catalogue
    // tables are noted, and their tables are looked for each time.
    found.listed = key == "main";
    auto& s = *Cached(found.listed ? std::string("SELECT name, type = 'table' FROM main.sqlite_schema WHERE type IN "
                                                 "('table','view')")
                                   : "SELECT name, 1 FROM " + QuoteId(schema) +
                                         ".sqlite_schema WHERE type='table' AND name IN ('" + kCatFields + "','" +
                                         kCatIndexes + "','" + kCatInfo + "')");
    StmtRun run(s);
    while (s.Step()) {
        const std::string_view n = s.ColumnText(0);
        if (s.ColumnInt(1) != 0) {
            if (n == kCatFields) found.catalog.fields = true;
            else if (n == kCatIndexes) found.catalog.indexes = true;
            else if (n == kCatInfo) found.catalog.info = true;
        }
        if (found.listed) found.tables.emplace(Lower(n), std::string(n));
    }
    return schemas_[key] = std::move(found);
}

void Connection::ForgetStatementsNaming(std::string_view schema) {
    auto names = [&](const std::string& sql) {
        for (std::size_t at = sql.find(schema); at != std::string::npos; at = sql.find(schema, at + 1)) {
            const std::size_t end = at + schema.size();
            const auto part = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
            if ((at == 0 || !part(sql[at - 1])) && (end == sql.size() || !part(sql[end]))) return true;
        }
        return false;
    };
    std::erase_if(stmts_, [&](const auto& entry) { return names(entry.first); });
    for (auto it = exec_.begin(); it != exec_.end();) {
        if (it->second.stmt && names(it->second.stmt->Sql())) {
            if (lastExec_ == &*it) lastExec_ = nullptr;
            it = exec_.erase(it);
        } else {
            ++it;
        }
    }
}

void Connection::EnsureCatalog(std::string_view schema) {
    // Known to be there (till a rollback or another program's change is seen): nothing to read.
    auto it = schemas_.find(Lower(schema));
    const CatalogTables known = it != schemas_.end() ? it->second.catalog : Catalog(schema);
    if (known.fields && known.indexes && known.info) return;
    MakeCatalog(schema);
}

void Connection::MakeCatalog(std::string_view schema) {
    std::string q = QuoteId(schema) + ".";
    Exec("CREATE TABLE IF NOT EXISTS " + q + kCatFields +
         "(tbl TEXT NOT NULL COLLATE NOCASE, pos INTEGER, name TEXT NOT NULL COLLATE NOCASE, type INTEGER, "
         "size INTEGER, zerolen INTEGER, required INTEGER, autoinc INTEGER, defval TEXT, "
         "PRIMARY KEY(tbl, name))");
    Exec("CREATE TABLE IF NOT EXISTS " + q + kCatIndexes +
         "(tbl TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, sqlname TEXT, fields TEXT, "
         "isprimary INTEGER, isunique INTEGER, PRIMARY KEY(tbl, name))");
    Exec("CREATE TABLE IF NOT EXISTS " + q + kCatInfo + "(key TEXT PRIMARY KEY, value TEXT)");
    // Looked for again when next needed.
    schemas_.erase(Lower(schema));
    SchemaChanged();
}

std::int64_t Connection::ReadCookie() {
    auto& s = *Cached("PRAGMA main.schema_version");
    StmtRun run(s);
    return s.Step() ? s.ColumnInt(0) : 0;
}

void Connection::CheckSchemaCookie() {
    if (cookieFresh_) return;
    const std::int64_t v = ReadCookie();
    if (v != schemaCookie_) {
        ForgetTables();
        schemas_.clear();
        schemaCookie_ = v;
    }
    if (transDepth_ > 0 || together_ != 0) cookieFresh_ = true;
}

void Connection::SchemaChanged() {
    ForgetTables();
    if (eng_->InTransaction()) {
        // Nobody else can change the structure before this transaction ends.
        schemaCookie_ = ReadCookie();
    } else {
        schemas_.clear();
        schemaCookie_ = -1;
    }
}

void Connection::TableAdded(std::string_view schema, const std::string& name) {
    auto it = schemas_.find(Lower(schema));
    if (it != schemas_.end() && it->second.listed) it->second.tables.emplace(Lower(name), name);
}

void Connection::TableDropped(std::string_view schema, std::string_view name) {
    auto it = schemas_.find(Lower(schema));
    if (it != schemas_.end()) it->second.tables.erase(Lower(name));
}

void Connection::IndexAdded(const TableInfo& table, IndexInfo index) {
    auto t = std::make_shared<TableInfo>(table);
    if (index.primary)
        for (int ci : index.cols)
            if (ci >= 0) t->cols[static_cast<std::size_t>(ci)].inPrimaryKey = true;
    // The catalogue's indexes come first, in the order they were made, then the engine's others.
    auto at = std::find_if(t->indexes.begin(), t->indexes.end(), [](const IndexInfo& i) { return i.native; });
    t->indexes.insert(at, std::move(index));
    tables_[Lower(t->schema) + '\x1f' + Lower(t->name)] = std::move(t);
}

void Connection::ForgetStructure() {
    ForgetTables();
    schemas_.clear();
    schemaCookie_ = -1;
    cookieFresh_ = false;
}

void Connection::ForgetTablesOf(std::string_view schema) {
    const std::string prefix = Lower(schema) + '\x1f';
    std::erase_if(tables_, [&](const auto& entry) { return entry.first.starts_with(prefix); });
    plans_.clear();
}

std::shared_ptr<const TableInfo> Connection::FindTable(std::string_view name, std::string_view schema) {
    std::string key = Lower(schema) + '\x1f' + Lower(name);
    // A table not known yet is read in the same read transaction as the structure's version.
    std::optional<ReadTogether> together;
    if (!tables_.contains(key)) together.emplace(*this);
    CheckSchemaCookie();
    if (auto it = tables_.find(key); it != tables_.end()) return it->second;
    // Not in the schema's list, known as it is: not there, and nothing to read.
    if (auto it = schemas_.find(Lower(schema));
        it != schemas_.end() && it->second.listed && !it->second.tables.contains(Lower(name)))
        return nullptr;
    if (!together) together.emplace(*this, true);
    const SchemaInfo& info = Schema(schema);
    std::shared_ptr<TableInfo> t;
    if (info.listed) {
        auto it = info.tables.find(Lower(name));
        if (it == info.tables.end()) return nullptr;
        t = LoadTable(it->second, schema, true);
    } else {
        t = LoadTable(name, schema, false);
    }
    if (t) tables_.emplace(key, t);
    return t;
}

std::shared_ptr<const TableInfo> Connection::Table(std::string_view name, std::string_view schema) {
    auto t = FindTable(name, schema);
    if (!t) Raise(Msg::TableNotFound, {name});
    return t;
}

namespace {

// A DEFAULT clause as the engine gives it back: a quoted text or a number, as AddNew shows it.
std::optional<Value> DefaultOfClause(std::string_view d, const ColumnInfo& c) {
    std::optional<Value> v;
    if (d.size() >= 2 && d.front() == '\'' && d.back() == '\'') {
        std::string t;
        for (std::size_t i = 1; i + 1 < d.size(); ++i) {
            t += d[i];
            if (d[i] == '\'' && d[i + 1] == '\'') ++i;
        }
        v = Value(std::move(t));
    } else if (!d.empty() && d != "NULL") {
        try {
            v = Value(Value(d).AsDouble());
            if (d.find('.') == std::string_view::npos) v = Value(Value(d).AsInt());
        } catch (const Error&) {
        }
    }
    if (v) {
        try {
            v = ToStorage(*v, c.type, c.name);
        } catch (const Error&) {
            v.reset();
        }
    }
    return v;
}

// Default values are kept in the catalogue with their kind: "B1", "I12", "D2.5", "T...", "A<iso>".
std::optional<Value> DecodeDefault(std::string_view t) {
    if (t.empty()) return std::nullopt;
    std::string_view rest = t.substr(1);
    switch (t[0]) {
        case 'B': return Value(rest == "1");
        case 'I': return Value(Value(rest).AsInt());
        case 'D': return Value(Value(rest).AsDouble());
        case 'T': return Value(rest);
        case 'A':
            if (auto d = Date::ParseIso(rest)) return Value(*d);
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<TableInfo> Connection::LoadTable(std::string_view name, std::string_view schema, bool stored) {
    const std::string qs = QuoteId(schema);
    const CatalogTables cat = Catalog(schema);
    auto t = std::make_shared<TableInfo>();
    if (stored) {
        t->name = std::string(name);
    } else {
        auto& find = *Cached("SELECT name FROM " + qs +
                             ".sqlite_schema WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE");
        StmtRun run(find);
        find.BindText(1, name);
        if (!find.Step()) return nullptr;
        t->name = std::string(find.ColumnText(0));
    }
    if (EqualNoCase(t->name, kCatFields) || EqualNoCase(t->name, kCatIndexes) || EqualNoCase(t->name, kCatInfo))
        return nullptr;
    t->schema = std::string(schema);
    t->qualified = qs + "." + QuoteId(t->name);
    // The engine's lists of a table's columns and indexes are read by the pragmas themselves, the
    // table named in them as a text: their table-valued form makes that same statement at every
    // run, on top of its own.
    {
        // One row a column, in the columns' order: cid, name, type, notnull, dflt_value, pk.
        auto cols = eng_->PrepareOnce("PRAGMA " + qs + ".table_info(" + QuoteText(t->name) + ")");
        StmtRun run(*cols);
        while (cols->Step()) {
            ColumnInfo c;
            c.name = std::string(cols->ColumnText(1));
            c.type = TypeFromDeclared(cols->ColumnText(2), &c.size);
            c.autoIncrement = EqualNoCase(cols->ColumnText(2), "COUNTER_INT");
            if (cols->ColumnStorage(4) == engine::Storage::Text) c.defaultValue = DefaultOfClause(cols->ColumnText(4), c);
            t->cols.push_back(std::move(c));
        }
    }
    if (t->cols.empty()) return nullptr;  // gone meanwhile
    if (cat.fields) {
        // The fields as they were defined, where the catalogue has them.
        auto& s = *Cached("SELECT name, type, size, zerolen, required, autoinc, defval FROM " + qs + "." + kCatFields +
                          " WHERE tbl = ?1");
        StmtRun run(s);
        s.BindText(1, t->name);
        while (s.Step()) {
            const std::string_view n = s.ColumnText(0);
            for (auto& c : t->cols) {
                if (!EqualNoCase(c.name, n)) continue;
                FieldDef f;
                f.name = c.name;
                f.type = static_cast<FieldType>(s.ColumnInt(1));
                f.size = static_cast<int>(s.ColumnInt(2));
                f.allowZeroLength = s.ColumnInt(3) != 0;
                f.required = s.ColumnInt(4) != 0;
                f.autoIncrement = s.ColumnInt(5) != 0;
                if (s.ColumnStorage(6) == engine::Storage::Text) f.defaultValue = DecodeDefault(s.ColumnText(6));
                c.catalog = std::move(f);
            }
        }
    }
    auto resolve = [&](IndexInfo& ix) {
        for (auto& f : ix.fields) {
            int c = t->ColumnIndex(f);
            ix.cols.push_back(c);
            if (c >= 0) f = t->cols[static_cast<std::size_t>(c)].name;
        }
    };
    if (cat.indexes) {
        auto& ixs = *Cached("SELECT name, sqlname, fields, isprimary, isunique FROM " + qs + "." +
                            kCatIndexes + " WHERE tbl = ?1 ORDER BY rowid");
        StmtRun run(ixs);
        ixs.BindText(1, t->name);
        while (ixs.Step()) {
            IndexInfo ix;
            ix.name = std::string(ixs.ColumnText(0));
            ix.sqlName = std::string(ixs.ColumnText(1));
            std::string_view fields = ixs.ColumnText(2);
            while (!fields.empty()) {
                auto cut = fields.find('\x1f');
                ix.fields.emplace_back(fields.substr(0, cut));
                if (cut == std::string_view::npos) break;
                fields.remove_prefix(cut + 1);
            }
            ix.primary = ixs.ColumnInt(3) != 0;
            ix.unique = ix.primary || ixs.ColumnInt(4) != 0;
            resolve(ix);
            t->indexes.push_back(std::move(ix));
        }
    }
    // Indexes made by plain SQL are usable too, under the engine's name; not those of some rows
    // only (the condition indexes among them), which cannot order or find every row.
    std::vector<IndexInfo> native;
    {
        // seq, name, unique, origin, partial
        auto list = eng_->PrepareOnce("PRAGMA " + qs + ".index_list(" + QuoteText(t->name) + ")");
        StmtRun run(*list);
        while (list->Step()) {
            if (list->ColumnInt(4) != 0) continue;
            std::string n(list->ColumnText(1));
            bool known = false;
            for (const auto& ix : t->indexes)
                if (EqualNoCase(ix.sqlName, n)) known = true;
            if (known) continue;
            IndexInfo ix;
            ix.name = ix.sqlName = n;
            ix.unique = list->ColumnInt(2) != 0;
            ix.primary = list->ColumnText(3) == "pk";
            ix.native = true;
            native.push_back(std::move(ix));
        }
    }
    for (auto& ix : native) {
        // seqno, cid, name: in the key's order
        auto info = eng_->PrepareOnce("PRAGMA " + qs + ".index_info(" + QuoteText(ix.sqlName) + ")");
        StmtRun run(*info);
        while (info->Step()) ix.fields.emplace_back(info->ColumnText(2));
        resolve(ix);
        t->indexes.push_back(std::move(ix));
    }
    if (const IndexInfo* pk = t->Primary())
        for (int ci : pk->cols)
            if (ci >= 0) t->cols[static_cast<std::size_t>(ci)].inPrimaryKey = true;
    return t;
}

std::uint64_t Connection::StartTogether(bool cookieChecked) {
    if (eng_->InTransaction()) return 0;
    Exec("BEGIN");
    cookieFresh_ = cookieChecked;
    together_ = ++lastTogether_;
    return together_;
}

void Connection::EndTogether(std::uint64_t id) noexcept {
    if (id == 0 || id != together_) return;
    together_ = 0;
    if (transDepth_ == 0) cookieFresh_ = false;
    try {
        Exec("COMMIT");
    } catch (...) {
        try {
            Exec("ROLLBACK");
        } catch (...) {
        }
    }
}

Connection::ReadTogether::ReadTogether(Connection& c, bool cookieChecked)
    : c_(&c), id_(c.StartTogether(cookieChecked)) {}

Connection::ReadTogether::~ReadTogether() { c_->EndTogether(id_); }

// ---------------------------------------------------------------------------------------------
// Files named in statements
// ---------------------------------------------------------------------------------------------

std::string Connection::AttachFile(const fs::path& file) {
    auto found = ResolveFileNoCase(file);
    if (!found || fs::is_directory(*found)) Raise(Msg::FileNotFound, {file.string()});
    fs::path path = CanonicalPath(*found);
    if (path == file_) return "main";
    for (const auto& a : attached_)
        if (a.file == path) return a.schema;
    auto& reg = Reg();
    {
        std::lock_guard guard(reg.mutex);
        if (!EngineHolds(reg, path.string()) && !HasDatabaseHeader(path)) Raise(Msg::NotADatabase, {path.string()});
    }
    Attached a;
    if (a.lock.Take(LockPathOf(path), false) == FileLock::Result::Refused) InUse(path, false);
    a.schema = "korvf" + std::to_string(nextAttach_++);
    a.file = path;
    BeforeWrite();  // the engine attaches no file inside a transaction
    eng_->Attach(path, a.schema);
    Attached_Count(reg, path.string(), +1);
    attached_.push_back(std::move(a));
    ForgetTablesOf(attached_.back().schema);
    return attached_.back().schema;
}

std::string Connection::SchemaForWrittenFile(const std::string& written) {
    std::string name = Unquote(written);
    for (const auto& a : attached_)
        if (EqualNoCase(a.schema, name)) return a.schema;
    if (EqualNoCase(name, "main")) return "main";
    if (name.empty()) Raise(Msg::NoFileName);
    return AttachFile(FromWrittenPath(name));
}

void Connection::DetachName(std::string_view name) {
    for (auto it = attached_.begin(); it != attached_.end(); ++it) {
        if (EqualNoCase(it->schema, name)) {
            ForgetStatementsNaming(it->schema);  // they could not be made again
            BeforeWrite();                       // nor detaches one inside a transaction
            eng_->Detach(it->schema);
            Attached_Count(Reg(), it->file.string(), -1);
            schemas_.erase(Lower(it->schema));
            ForgetTablesOf(it->schema);
            attached_.erase(it);
            return;
        }
    }
    Raise(Msg::ItemNotFoundAttached, {name});
}

// ---------------------------------------------------------------------------------------------
// Transactions
// ---------------------------------------------------------------------------------------------

void Connection::Begin() {
    failedEnd_ = false;
    if (transDepth_ == 0) {
        BeforeWrite();
        Exec(readOnly_ ? "BEGIN" : "BEGIN IMMEDIATE");
        cookieFresh_ = false;
    } else {
        SettleAll();
        Exec("SAVEPOINT korv_t" + std::to_string(transDepth_));
    }
    ++transDepth_;
}

void Connection::Commit() {
    if (transDepth_ == 0) Raise(Msg::NoTransaction);
    if (!eng_->LostTransaction().empty()) {
        // The engine rolled the transaction back after a failed statement: this level ends with it.
        std::string reason = eng_->LostTransaction();
        if (!reason.empty() && reason.back() == '.') reason.pop_back();  // it goes between brackets
        EndLevel(false);
        failedEnd_ = true;
        Raise(Msg::TransactionCancelled, {reason});
    }
    try {
        if (transDepth_ == 1)
            Exec("COMMIT");
        else
            Exec("RELEASE korv_t" + std::to_string(transDepth_ - 1));
    } catch (...) {
        // A level whose commit fails is ended all the same, undone: the depth stays the engine's.
        EndLevel(true);
        failedEnd_ = true;
        throw;
    }
    --transDepth_;
    failedEnd_ = false;
    if (transDepth_ == 0) cookieFresh_ = false;
}

void Connection::Rollback() {
    if (transDepth_ == 0 && failedEnd_) {
        // The caller's clean-up after a commit that failed (and ended the transaction).
        failedEnd_ = false;
        return;
    }
    if (transDepth_ == 0) Raise(Msg::NoTransaction);
    if (!eng_->LostTransaction().empty()) return EndLevel(false);  // already undone by the engine
    try {
        if (transDepth_ == 1) {
            Exec("ROLLBACK");
        } else {
            std::string n = "korv_t" + std::to_string(transDepth_ - 1);
            Exec("ROLLBACK TO " + n + "; RELEASE " + n);
        }
    } catch (...) {
        EndLevel(true);
        failedEnd_ = true;
        throw;
    }
    --transDepth_;
    ++writeSeq_;
    ForgetStructure();
}

void Connection::EndLevel(bool undo) noexcept {
    const bool lost = !eng_->LostTransaction().empty();
    --transDepth_;
    try {
        if (transDepth_ == 0) {
            // The outer level: whatever the engine still holds open is rolled back (the
            // transaction opened again after its own rollback, or one whose COMMIT failed).
            if (eng_->InTransaction()) Exec("ROLLBACK");
        } else if (undo && !lost) {
            const std::string n = "korv_t" + std::to_string(transDepth_);
            Exec("ROLLBACK TO " + n + "; RELEASE " + n);
        }
    } catch (...) {
        // The engine refuses even that: nothing more can be done here.
    }
    cookieFresh_ = false;
    ++writeSeq_;
    ForgetStructure();
}

}  // namespace db::detail

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------
namespace db {

namespace {

// The entry of a folder named `want` without regard to case, as the engine compares texts.
// The folder's entries are read as the system gives them, without a path made for each.
std::optional<fs::path> FindInFolderNoCase(const fs::path& folder, const std::string& want) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<fs::path> found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view have = e->d_name;
        if (have == "." || have == "..") continue;
        if (detail::EqualNoCase(have, want) || db::jet::CompareText(have, want) == 0) {
            found = folder / have;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The file as found; when its name is there as written, `st` is its status from that look-up.
std::optional<fs::path> FindFileNoCase(const fs::path& file, fs::file_status& st) {
    std::error_code ec;
    st = fs::file_status{};
    if (file.empty()) return std::nullopt;
    st = fs::status(file, ec);
    if (fs::exists(st)) return fs::absolute(file, ec);
    fs::path abs = fs::absolute(file, ec).lexically_normal();
    // Most often the folder is there as written and only the file's name differs or is missing:
    // that folder alone is searched.
    if (const fs::path name = abs.filename(), parent = abs.parent_path();
        !name.empty() && name != "." && name != ".." && fs::is_directory(parent, ec))
        return FindInFolderNoCase(parent, name.string());
    fs::path cur = abs.root_path();
    for (const auto& part : abs.relative_path()) {
        if (part.empty() || part == ".") continue;
        fs::path next = cur / part;
        if (fs::exists(next, ec)) {
            cur = next;
            continue;
        }
        if (part == "..") {
            cur = cur.parent_path();
            continue;
        }
        auto found = FindInFolderNoCase(cur, part.string());
        if (!found) return std::nullopt;
        cur = std::move(*found);
    }
    return cur;
}

}  // namespace

std::optional<fs::path> ResolveFileNoCase(const fs::path& file) {
    fs::file_status st;
    return FindFileNoCase(file, st);
}

std::optional<fs::path> detail::LocateFileNoCase(const fs::path& file, bool& folder) {
    fs::file_status st;
    auto found = FindFileNoCase(file, st);
    std::error_code ec;
    folder = found && (fs::exists(st) ? fs::is_directory(st) : fs::is_directory(*found, ec));
    return found;
}

namespace {

// Why the system refused a change of a file, in words.
std::string SystemCause(const std::error_code& ec) {
    using detail::Describe;
    using detail::Msg;
    switch (ec.value()) {
        case EACCES:
        case EPERM: return Describe(Msg::CauseRights);
        case EROFS: return Describe(Msg::CauseReadOnlyMedium);
        case EBUSY: return Describe(Msg::CauseBusy);
        case ENOENT: return Describe(Msg::CauseMissing);
        case EISDIR:
        case ENOTEMPTY: return Describe(Msg::CauseFolder);
        case EIO: return Describe(Msg::CauseDisk);
        default: return Describe(Msg::CauseSystem, {std::to_string(ec.value())});
    }
}

}  // namespace

std::string DatabaseFileState(const fs::path& file) {
    auto found = ResolveFileNoCase(file);
    if (!found) return {};
    std::error_code ec;
    fs::path path = detail::CanonicalPath(*found, ec);
    if (ec) path = *found;
    auto& reg = detail::Reg();
    std::lock_guard guard(reg.mutex);
    if (detail::EngineHolds(reg, path.string())) return {};
    std::string state;
    // The file, then its write-ahead file: a commit there changes its size or its header (a new
    // generation of frames), a commit without it the change counter of the file's header.
    for (const auto& [suffix, headSize] : {std::pair<const char*, std::size_t>{"", 100}, {"-wal", 32}}) {
        fs::path p = path;
        p += suffix;
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (*suffix && errno == ENOENT) {
                state += "|none";
                continue;
            }
            return {};
        }
        struct stat st {};
        unsigned char head[100] = {};
        const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, head, headSize, 0) >= 0;
        ::close(fd);
        if (!read) return {};
        char line[200];
        std::snprintf(line, sizeof line, "|%llu:%llu:%lld:%lld.%09ld:%lld.%09ld:",
                      static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                      static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                      st.st_mtim.tv_nsec, static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec);
        state += line;
        static constexpr char kDigits[] = "0123456789abcdef";
        for (std::size_t i = 0; i < headSize; ++i) {
            state += kDigits[head[i] >> 4];
            state += kDigits[head[i] & 0xf];
        }
    }
    return state;
}

void detail::RemoveUnderLock(const fs::path& path) {
    std::error_code ec;
    if (!fs::remove(path, ec) || ec) {
        if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
        const bool refused = ec.value() == EACCES || ec.value() == EPERM || ec.value() == EROFS;
        detail::Raise(refused ? detail::Msg::DeleteRefused : detail::Msg::DeleteFailed, {path.string(), SystemCause(ec)});
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = path;
        side += suffix;
        fs::remove(side, ec);
    }
}

void DeleteDatabaseFile(const fs::path& file) {
    bool folder = false;
    auto found = detail::LocateFileNoCase(file, folder);
    if (!found) detail::Raise(detail::Msg::FileNotFound, {file.string()});
    std::error_code ec;
    fs::path path = detail::CanonicalPath(*found, ec);
    if (ec) path = *found;
    // Only a database file is deleted: a folder of that name stays, and says so.
    if (folder) detail::Raise(detail::Msg::DeleteNotAFile, {path.string()});
    {
        auto& reg = detail::Reg();
        std::lock_guard guard(reg.mutex);
        for (const char* k : {"|r", "|w"}) {
            auto it = reg.open.find(path.string() + k);
            if (it != reg.open.end() && !it->second.expired()) detail::InUse(path, true);
        }
        // A program that has the file open holds its lock: the one case of a file in use.
        detail::FileLock lock;
        if (lock.Take(detail::LockPathOf(path), true) == detail::FileLock::Result::Refused)
            detail::InUse(path, true);
        detail::RemoveUnderLock(path);
        fs::remove(detail::LockPathOf(path), ec);
    }
}

namespace {

// The file a name leads to, letter case and links followed; the name itself when there is none.
fs::path Resolved(const fs::path& file) {
    std::error_code ec;
    auto found = ResolveFileNoCase(file);
    if (!found) return file;
    fs::path path = fs::canonical(*found, ec);
    return ec ? *found : path;
}

// Raises FileInUse when this process or another program has the file open.
void RefuseInUse(const fs::path& path, detail::FileLock& lock) {
    auto& reg = detail::Reg();
    for (const char* k : {"|r", "|w"}) {
        auto it = reg.open.find(path.string() + k);
        if (it != reg.open.end() && !it->second.expired()) detail::InUse(path, true);
    }
    if (lock.Take(detail::LockPathOf(path), true) == detail::FileLock::Result::Refused) detail::InUse(path, true);
}

}  // namespace

void RenameDatabaseFile(const fs::path& from, const fs::path& to) {
    auto found = ResolveFileNoCase(from);
    if (!found) detail::Raise(detail::Msg::FileNotFound, {from.string()});
    const fs::path source = Resolved(from);
    std::error_code ec;
    if (fs::is_directory(source, ec)) detail::Raise(detail::Msg::DeleteNotAFile, {source.string()});
    const fs::path target = Resolved(to);
    if (fs::is_directory(target, ec)) detail::Raise(detail::Msg::DeleteNotAFile, {target.string()});
    auto& reg = detail::Reg();
    std::lock_guard guard(reg.mutex);
    detail::FileLock sourceLock, targetLock;
    RefuseInUse(source, sourceLock);
    if (fs::exists(target, ec) && target != source) RefuseInUse(target, targetLock);
    if (target == source) return;
    // What the engine keeps beside a file goes with it; a target's own is dropped first, so that
    // it cannot be read as the renamed file's.
    const char* const sides[] = {"-wal", "-shm", "-journal"};
    for (const char* suffix : sides) {
        fs::path side = target;
        side += suffix;
        fs::remove(side, ec);
    }
    fs::rename(source, target, ec);
    if (ec) detail::Raise(detail::Msg::RenameFailed, {source.string(), target.string(), SystemCause(ec)});
    for (const char* suffix : sides) {
        fs::path a = source, b = target;
        a += suffix;
        b += suffix;
        if (fs::exists(a, ec)) fs::rename(a, b, ec);
    }
    sourceLock = {};
    targetLock = {};
    fs::remove(detail::LockPathOf(source), ec);
}

bool SameDatabaseFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const fs::path ra = Resolved(a), rb = Resolved(b);
    if (!fs::exists(ra, ec) || !fs::exists(rb, ec)) return false;
    return fs::equivalent(ra, rb, ec) && !ec;
}

}  // namespace db
