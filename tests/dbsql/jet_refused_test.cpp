// What the dialect refuses, with the construct named; and the shape of translations the
// database layer relies on (files, parts, bound values, kinds).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "db/db.h"
#include "jet_sql.h"

namespace {

using db::jet::Statement;

struct Refused {
    const char* sql;
    const char* named;  // a piece of the description
};

TEST(JetRefused, ConstructsOutsideTheDialectAreNamed) {
    const std::vector<Refused> cases = {
        {"select * from TOPE where TOPE_NomOpe like 'a*'", "LIKE"},
        {"select * from TOPE where TOPE_NomOpe not like 'a*'", "LIKE"},
        {"TRANSFORM Sum(x) SELECT a FROM T GROUP BY a PIVOT b", "TRANSFORM"},
        {"select a from T union select a from U", "UNION"},
        {"select top 5 a from T", "TOP"},
        {"select a from T where a between 1 and 2", "BETWEEN"},
        {"select a from T where a in (1, 2)", "IN (liste)"},
        {"select a from T where a in (select b from U)", "IN (liste)"},
        {"select a from T where a = (select max(b) from U)", "sous-requête"},
        {"select a from (select b from U)", "sous-requête"},
        {"select Nz(a, 0) from T", "Nz"},
        {"select Format(a, 'x') from T", "Format"},
        {"select Mid(a, 1, 2) from T", "Mid"},
        {"select Right(a, 2) from T", "Right"},
        {"select Val(a) from T", "Val"},
        {"PARAMETERS x Text; select a from T", "PARAMETERS"},
        {"select a mod 2 from T", "MOD"},
        {"select a \\ 2 from T", "division entière"},
        {"select a ^ 2 from T", "puissance"},
        {"select Forms!F!x from T", "!"},
        {"delete * from T; delete * from U", "plusieurs instructions"},
        {"create table T (a text)", "définition de données"},
        {"select a from T full join U on T.a = U.a", "FULL JOIN"},
        {"update T inner join U on T.a = U.a set T.b = 1", "UPDATE d'une jointure"},
        {"delete T.* from T inner join U on T.a = U.a", "DELETE d'une jointure"},
        {"select count(distinct a) from T", "DISTINCT"},
        {"select a from T where exists (select 1 from U)", "EXISTS"},
        {"select a from T IN 'x.mdb' 'dBASE IV;'", "texte de connexion"},
    };
    for (const auto& c : cases) {
        try {
            (void)db::jet::Translate(c.sql);
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::SyntaxError) << c.sql;
            EXPECT_NE(e.Description().find(c.named), std::string::npos) << c.sql << " -> " << e.Description();
        }
    }
}

TEST(JetRefused, MalformedTextsAreSyntaxErrors) {
    const std::vector<const char*> cases = {
        "",
        ";",
        "select",
        "select a from",
        "select a from T where",
        "select 'abc from T",
        "select [abc from T",
        "select a from T where d = #3/15/2024",
        "select a from T where d = #2/30/2024#",   // no such day
        "select a from T where d = #13/1/2024#",   // month first: no month 13
        "select a from T where d = #3/15#",        // no year
        "select a from T where d = #25:00#",
        "select a from T where d = #13:05 PM#",     // no 13 o'clock in the afternoon
        "select a from T where d = #0:05 AM#",
        "select a from T where d = #hello#",
        "select a b from T",                       // alias without AS
        "select a from T left join U",
        "select a from T join U on T.a = U.a",
        "select a from T where (a = 1",
        "select a.b.c from T",
        "select a from [x].[y].T",
        "insert into T select a into U from V",
        "select a from T where a = 1 garbage",
        "select a from T\x01",
        "drop table T",
        "hello",
    };
    for (const char* sql : cases) {
        try {
            (void)db::jet::Translate(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::SyntaxError) << sql;
        }
    }
    // A NUL inside the text would cut the SQL short: refused.
    try {
        (void)db::jet::Translate(std::string_view("select 'a\0b' from T", 20));
        ADD_FAILURE() << "accepted a NUL";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.Number(), db::err::SyntaxError);
    }
}

TEST(JetRefused, TextThatIsNotUtf8IsRefusedWhereverItStands) {
    struct Case {
        const char* text;
        const char* position;  // where the first byte that is no UTF-8 stands
    };
    const Case cases[] = {
        {"select [Fi\xe1] from T", "11"},           // a lead byte without its followers
        {"select [\"Fi\xff\xff].[x] from T", "12"},
        {"select a from T where b = 'caf\xe9'", "31"},  // Windows code page, not UTF-8
        {"select a from T where b = '\xc3'", "28"},     // cut inside a character
        {"select a as [\xed\xa0\x80] from T", "14"},  // a surrogate
        {"select a from T where b = '\xc0\xa0'", "28"}, // an overlong form
    };
    for (const auto& c : cases) {
        try {
            (void)db::jet::Translate(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::SyntaxError) << c.text;
            EXPECT_EQ(e.Description(), std::string("Erreur de syntaxe dans la requête : texte qui n'est pas de "
                                                   "l'UTF-8 valide à la position ") + c.position + ".")
                << c.text;
        }
    }
    EXPECT_THROW((void)db::jet::TranslateCriteria("[Fi\xe1] = 1"), db::Error);
    // UTF-8 itself goes through, in names and texts.
    EXPECT_NO_THROW((void)db::jet::Translate("select [Opérateur] from T where b = 'été €'"));
}

TEST(JetRefused, DeepNestingIsRefusedNotACrash) {
    std::string deep = "select a from T where " + std::string(5000, '(') + "a" + std::string(5000, ')');
    EXPECT_THROW((void)db::jet::Translate(deep), db::Error);
    std::string longChain = "select a from T where a";
    for (int i = 0; i < 5000; ++i) longChain += " + a";
    EXPECT_THROW((void)db::jet::Translate(longChain), db::Error);
    std::string nots = "select a from T where " ;
    for (int i = 0; i < 5000; ++i) nots += "not ";
    EXPECT_THROW((void)db::jet::Translate(nots + "a"), db::Error);
    std::string joins = "select a from " + std::string(3000, '(') + "T";
    EXPECT_THROW((void)db::jet::Translate(joins), db::Error);
    EXPECT_THROW((void)db::jet::TranslateCriteria(std::string(5000, '-') + "1"), db::Error);
}

TEST(JetShape, FilesAreCutOutAndSharedByName) {
    const Statement& s = db::jet::Translate(
        "SELECT A.x FROM ([C:\\P\\X.MDB].A LEFT JOIN [c:\\p\\x.mdb].B ON A.k = B.k) "
        "LEFT JOIN C IN 'other.mdb' ON B.k = C.k, D");
    EXPECT_EQ(s.kind, Statement::Kind::Select);
    ASSERT_EQ(s.files.size(), 2u);
    EXPECT_EQ(s.files[0], "C:\\P\\X.MDB");
    EXPECT_EQ(s.files[1], "other.mdb");
    EXPECT_EQ(s.partFiles, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(s.parts.size(), 4u);
    const std::string sql = s.Assemble({"s0", "s1"});
    EXPECT_NE(sql.find("s0.\"A\" AS \"A\""), std::string::npos) << sql;
    EXPECT_NE(sql.find("s1.\"C\" AS \"C\""), std::string::npos) << sql;
    EXPECT_TRUE(s.table.empty());
    EXPECT_THROW((void)s.Assemble({"s0"}), db::Error);
}

TEST(JetShape, PathsWithQuotesStayValues) {
    // The path is a name in brackets or a text: it reaches the layer as files[i], never as SQL.
    const Statement& s = db::jet::Translate("select * from T IN 'D:\\it''s \"x\"].mdb'");
    ASSERT_EQ(s.files.size(), 1u);
    EXPECT_EQ(s.files[0], "D:\\it's \"x\"].mdb");
    EXPECT_EQ(s.Assemble({"\"f 1\""}), "SELECT * FROM \"f 1\".\"T\" AS \"T\"");
}

TEST(JetShape, KindsTablesAndIntoTargets) {
    const Statement& into = db::jet::Translate("SELECT DISTINCTROW * INTO TMP_CAL IN 'bdloc.mdb' from TMP_CAL;");
    EXPECT_EQ(into.kind, Statement::Kind::SelectInto);
    EXPECT_EQ(into.intoTable, "TMP_CAL");
    ASSERT_EQ(into.intoFile, 0);
    EXPECT_EQ(into.files.at(0), "bdloc.mdb");
    EXPECT_EQ(into.table, "TMP_CAL");
    EXPECT_EQ(into.tableFile, -1);
    EXPECT_EQ(into.Assemble({"f"}), "SELECT * FROM \"TMP_CAL\"");

    const Statement& local = db::jet::Translate("select a.* into B from A as a where a.x = ?");
    EXPECT_EQ(local.intoFile, -1);
    EXPECT_EQ(local.paramCount, 1);

    EXPECT_EQ(db::jet::Translate("delete * from TCAL").kind, Statement::Kind::Delete);
    EXPECT_EQ(db::jet::Translate("delete * from TCAL").table, "TCAL");
    EXPECT_EQ(db::jet::Translate("update T set F = ? where G = ?").paramCount, 2);
    EXPECT_EQ(db::jet::Translate("insert into T in 'z.mdb' select * from U").tableFile, 0);
    EXPECT_FALSE(db::jet::Translate("select * from TOPE order by TOPE_CodOpe").grouped);
    EXPECT_TRUE(db::jet::Translate("select a, sum(b) as s from T group by a").grouped);
    EXPECT_TRUE(db::jet::Translate("select max(b) as m from T").grouped);
    EXPECT_TRUE(db::jet::Translate("select distinct a from T").grouped);
    EXPECT_TRUE(db::jet::Translate("select a from T left join U on T.a = U.a").table.empty());
}

TEST(JetShape, TranslationsAreCachedByText) {
    const Statement& a = db::jet::Translate("select * from TOPE where TOPE_CodOpe = ?");
    const Statement& b = db::jet::Translate("select * from TOPE where TOPE_CodOpe = ?");
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &db::jet::Translate("select * from TOPE where TOPE_CodOpe = ? "));
    EXPECT_EQ(&db::jet::TranslateCriteria("F = 1"), &db::jet::TranslateCriteria("F = 1"));
}

}  // namespace

namespace {

TEST(JetShape, HeldTranslationsOutliveTheCacheBeingEmptied) {
    // Far more distinct texts than the cache keeps: the last few handed out stay usable.
    std::vector<const Statement*> held;
    for (int i = 0; i < 25000; ++i) {
        const Statement& s = db::jet::Translate("select * from T where F = " + std::to_string(i));
        held.push_back(&s);
        if (held.size() > static_cast<std::size_t>(db::jet::kHeldPerThread)) held.erase(held.begin());
        for (const Statement* h : held) ASSERT_EQ(h->parts.size(), 1u);
    }
    EXPECT_NE(held.back()->parts[0].find("24999"), std::string::npos);
}

}  // namespace

namespace {

// The system's own statements and criteria (the fuzz seeds) all translate into SQL that SQLite
// reads (names aside: the database here is empty).
TEST(JetCorpus, TheSystemsTextsTranslate) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    db::jet::RegisterDialect(db);
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DBSQL_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string first = text.substr(text.find_first_not_of(' '), 6);
        for (auto& ch : first) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const bool statement = first == "SELECT" || first == "INSERT" || first == "UPDATE" || first == "DELETE";
        std::string sql;
        try {
            sql = statement ? db::jet::Translate(text).Assemble(std::vector<std::string>(
                                  db::jet::Translate(text).files.size(), "main"))
                            : "SELECT 1 WHERE " + db::jet::TranslateCriteria(text).parts.at(0);
        } catch (const db::Error& e) {
            ADD_FAILURE() << text << "\n" << e.what();
            continue;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            const std::string msg = sqlite3_errmsg(db);
            EXPECT_TRUE(msg.find("no such") != std::string::npos) << msg << "\n" << sql;
        }
        sqlite3_finalize(st);
        ++seen;
    }
    sqlite3_close(db);
    EXPECT_GT(seen, 20);
}

}  // namespace
