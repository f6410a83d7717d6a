// The database files as an administrator's tools see them: the stock sqlite3 shell, given the
// text collation as a loadable extension, checks every file of a demo site and orders and compares
// texts exactly as the programs do.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "db/db.h"
#include "make_site/make_site.h"
#include "support/support.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status = -1;
    std::string output;  // standard output and error together
};

// The stock shell on a file, started without a shell, with exactly these arguments.
Ran Sqlite3(std::vector<std::string> args) {
    args.insert(args.begin(), KORV_SQLITE3_SHELL);
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, KORV_SQLITE3_SHELL, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    Ran r;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    if (started != 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// The shell with the collation loaded, running one statement on a file.
Ran WithCollation(const fs::path& file, const std::string& sql) {
    return Sqlite3({"-bail", "-cmd", std::string(".load ") + KORV_JETTEXT, file.string(), sql});
}

TEST(SqliteTools, TheShellChecksEveryFileOfADemoSite) {
    support::TempDir dir("sqlite_tools");
    make_site::Options options;
    options.dir = dir.path() / "site";
    options.today = db::Date::FromYmd(2024, 6, 14);
    const make_site::Site site = make_site::MakeSite(options);

    // Without the collation the shell cannot even count the rows.
    const Ran bare = Sqlite3({"-bail", site.productionDb.string(), "SELECT count(*) FROM THEU"});
    EXPECT_NE(bare.status, 0);
    EXPECT_NE(bare.output.find("no such collation sequence: JETTEXT"), std::string::npos) << bare.output;

    for (const fs::path& file : {site.pathsDb, site.productionDb, site.commercialDb, site.stockDb, site.purchasingDb,
                                 site.translationDb, site.releaseNotesDb, site.archiveDb}) {
        const Ran check = WithCollation(file, "PRAGMA integrity_check");
        EXPECT_EQ(check.status, 0) << file << "\n" << check.output;
        EXPECT_EQ(check.output, "ok\n") << file;
    }
    const Ran count = WithCollation(site.productionDb, "SELECT count(*) FROM THEU");
    EXPECT_EQ(count.output, std::to_string(site.hoursRows) + "\n");
}

TEST(SqliteTools, TheShellOrdersAndComparesTextsAsThePrograms) {
    support::TempDir dir("sqlite_tools");
    const fs::path file = dir.path() / "TEXTES.MDB";
    const std::vector<std::string> texts = {
        "", " ", "  ", "a", "A", "a ", "à", "À", "â", "b", "e", "E", "é", "É", "è", "ê", "ë", "z", "Z", "0", "9",
        "10", "*", "-", "_", "'", "œ", "Œ", "oe", "ß", "ss", "ñ", "Ñ", "n", "ÿ", "Ÿ", "zèbre", "Zebre", "€", "日本",
        "\xff", "a\xe9" "b", "a\xc3", "Ł", "ł", "ő", "Ø", "ø",
    };
    {
        auto d = db::Database::Create(file);
        db::TableDef t;
        t.name = "T";
        db::FieldDef id, txt;
        id.name = "ID";
        id.type = db::FieldType::Long;
        txt.name = "TXT";
        txt.size = 20;
        txt.allowZeroLength = true;
        t.fields = {id, txt};
        t.indexes = {{.name = "PrimaryKey", .fields = {"ID"}, .primary = true},
                     {.name = "TXT", .fields = {"TXT"}}};
        d.CreateTable(t);
        d.BeginTrans();
        for (std::size_t i = 0; i < texts.size(); ++i)
            d.Execute("INSERT INTO T (ID, TXT) VALUES (?, ?)", {static_cast<long>(i), texts[i]});
        d.CommitTrans();
    }
    // What the layer says.
    std::string order, compared;
    {
        auto d = db::Database::Open(file);
        auto rs = d.OpenRecordset("SELECT ID FROM T ORDER BY TXT, ID", db::RecordsetType::Snapshot);
        for (; !rs.EOF(); rs.MoveNext()) order += rs.Get("ID").AsText() + "\n";
        auto pairs = d.OpenRecordset("SELECT a.ID AS A, b.ID AS B, IIf(a.TXT < b.TXT, -1, IIf(a.TXT = b.TXT, 0, 1)) AS C "
                                     "FROM T AS a, T AS b ORDER BY a.ID, b.ID",
                                     db::RecordsetType::Snapshot);
        for (; !pairs.EOF(); pairs.MoveNext())
            compared += pairs.Get("A").AsText() + "|" + pairs.Get("B").AsText() + "|" + pairs.Get("C").AsText() + "\n";
    }
    // The layer's collation is no byte order: letter case set aside, accents kept.
    EXPECT_NE(compared.find("3|4|0\n"), std::string::npos);    // a = A
    EXPECT_NE(compared.find("10|12|-1\n"), std::string::npos);  // e < é
    EXPECT_NE(compared.find("12|13|0\n"), std::string::npos);  // é = É

    // What the shell says, the collation loaded: the same order, the same answer for each pair,
    // and the index the layer built found in order.
    const Ran shellOrder = WithCollation(file, "SELECT ID FROM T ORDER BY TXT, ID");
    EXPECT_EQ(shellOrder.output, order);
    const Ran shellCompared =
        WithCollation(file, "SELECT a.ID, b.ID, CASE WHEN a.TXT < b.TXT THEN -1 WHEN a.TXT = b.TXT THEN 0 ELSE 1 END "
                            "FROM T AS a, T AS b ORDER BY a.ID, b.ID");
    EXPECT_EQ(shellCompared.output, compared);
    const Ran check = WithCollation(file, "PRAGMA integrity_check");
    EXPECT_EQ(check.output, "ok\n");
}

}  // namespace
