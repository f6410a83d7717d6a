// Faults: each a clear db::Error, nothing written, no crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "db/testing.h"
#include "support/support.h"

using namespace support;
using db::Value;

namespace {

TEST(DbFaults, RefusedStatementsWriteNothing) {
    TempDir dir;
    auto d = db::Database::Create(dir / "F.MDB");
    CreateHours(d);
    AddHour(d, db::Date::FromYmd(2024, 3, 1), "OP1", "A1", "S1", 1);
    struct Case {
        std::string sql;
        std::vector<Value> params;
        int error;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) VALUES (?, ?, ?, ?)",
         {db::Date::FromYmd(2024, 3, 1), "op1", "a1", "s1"}, db::err::DuplicateKey},
        {"INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) VALUES (?, ?, ?, ?)",
         {db::Date::FromYmd(2024, 3, 2), "OPERATOR", "A1", "S1"}, db::err::FieldTooSmall},
        {"INSERT INTO THEU (THEU_Date, THEU_CodOpe) VALUES (?, ?)", {db::Date::FromYmd(2024, 3, 2)}, db::err::TooFewParameters},
        {"UPDATE THEU SET THEU_NumAff = ? WHERE", {"x"}, db::err::SyntaxError},
        {"UPDATE THEU SET THEU_Nothing = 1", {}, db::err::TooFewParameters},
        {"DELETE FROM THEUX", {}, db::err::TableNotFound},
        // Deeper than the engine reads: a syntax error like the dialect's own refusals.
        {"UPDATE THEU SET THEU_NumAff = " + [] {
             std::string e = "'x'";
             for (int i = 0; i < 40; ++i) e = "Left(" + e + ", 1)";
             return e;
         }(),
         {}, db::err::SyntaxError},
        {"", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            d.Execute(c.sql, c.params);
            if (c.error) ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            if (c.error) {
                EXPECT_EQ(e.Number(), c.error) << e.what();
            }
            EXPECT_FALSE(e.Description().empty());
        }
    }
    auto rs = d.OpenRecordset("THEU", db::RecordsetType::Snapshot);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Get("THEU_CodOpe").AsText(), "OP1");
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 1);
}

// The operators read the layer's descriptions in the windows' messages: they are French.
TEST(DbFaults, DescriptionsAreFrench) {
    TempDir dir;
    auto d = db::Database::Create(dir / "F.MDB");
    CreateHours(d);
    const db::Date day = db::Date::FromYmd(2024, 3, 1);
    AddHour(d, day, "OP1", "A1", "S1", 1);
    auto ro = db::Database::Open(dir / "F.MDB", {.readOnly = true});
    const std::string missing = (dir / "NONE.MDB").string();
    struct Case {
        const char* what;
        std::function<void()> run;
        int number;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"missing file", [&] { db::Database::Open(missing); }, db::err::FileNotFound,
         "Fichier '" + missing + "' introuvable."},
        {"duplicate key", [&] { AddHour(d, day, "op1", "a1", "s1", 2); }, db::err::DuplicateKey,
         "Les modifications n'ont pas été effectuées car elles entraîneraient des doublons dans l'index ou la clé "
         "primaire (THEU.THEU_Date, THEU.THEU_CodOpe, THEU.THEU_NumAff, THEU.THEU_CodSec)."},
        {"text too long", [&] { AddHour(d, day, "OPERATOR", "A1", "S1", 2); }, db::err::FieldTooSmall,
         "Le champ 'THEU_CodOpe' est trop petit pour accepter la quantité de données que vous essayez d'ajouter."},
        {"unknown table", [&] { d.Execute("DELETE FROM THEUX"); }, db::err::TableNotFound,
         "Le moteur de base de données ne peut pas trouver la table ou la requête source 'THEUX'."},
        {"unknown field", [&] { d.Execute("UPDATE THEU SET THEU_Nothing = 1"); }, db::err::TooFewParameters,
         "Paramètres insuffisants : nom inconnu 'THEU_Nothing'."},
        {"dialect syntax", [&] { d.Execute("UPDATE THEU SET THEU_NumAff = 'x' WHERE"); }, db::err::SyntaxError,
         "Erreur de syntaxe (expression attendue) à la fin dans la requête 'UPDATE THEU SET THEU_NumAff = 'x' "
         "WHERE'."},
        {"bound values", [&] { d.Execute("DELETE FROM THEU WHERE THEU_CodOpe = ?"); }, db::err::TooFewParameters,
         "Nombre de valeurs incorrect : 1 attendue(s), 0 donnée(s)."},
        {"read-only", [&] { ro.Execute("DELETE FROM THEU"); }, db::err::NotUpdatable,
         "Mise à jour impossible ; la base de données ou l'objet est en lecture seule."},
        {"no transaction", [&] { d.CommitTrans(); }, db::err::NoTransaction,
         "Validation ou annulation sans transaction commencée."},
        {"no current record",
         [&] { d.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = 'NONE'").Get("THEU_CodOpe"); },
         db::err::NoCurrentRecord, "Aucun enregistrement en cours."},
        {"unknown field of a recordset", [&] { d.OpenRecordset("THEU").Get("THEU_Rien"); }, db::err::ItemNotFound,
         "Élément non trouvé dans cette collection : champ 'THEU_Rien'."},
        {"value of the wrong kind",
         [&] {
             auto rs = d.OpenRecordset("THEU");
             rs.AddNew();
             rs.Set("THEU_NbrHRea", "abc");
         },
         db::err::TypeMismatch, "Erreur de conversion de type : 'abc' n'est pas un nombre (champ 'THEU_NbrHRea')."},
        {"exclusive open of a file in use", [&] { db::Database::Open(dir / "F.MDB", {.exclusive = true}); },
         db::err::FileInUse,
         "Impossible d'utiliser '" + std::filesystem::canonical(dir / "F.MDB").string() +
             "' ; fichier déjà utilisé (d'autres utilisateurs l'ont ouvert)."},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), c.number) << c.what;
            EXPECT_EQ(e.Description(), c.description) << c.what;
        }
    }
}

// A file that cannot grow (a full disk): the failing statement says so in French, the engine's
// own rollback of the transaction is taken for what it is (what ran after it stays undone, the
// commit says that nothing was written), and the transaction depth is right afterwards.
TEST(DbFaults, AFullDiskUndoesTheTransactionAndLeavesTheDepthRight) {
    TempDir dir;
    auto d = db::Database::Create(dir / "F.MDB");
    CreateHours(d);
    const db::Date day = db::Date::FromYmd(2024, 3, 1);
    AddHour(d, day, "KEEP", "A1", "S1", 1);
    db::testing::LimitPages(d, 1);  // held at its present size
    const auto count = [&] { return d.OpenRecordset("SELECT COUNT(*) FROM THEU").Get(0).AsInt(); };
    // Rows until the file is full; the error that stops them.
    const auto full = [&] {
        try {
            for (int i = 0; i < 20000; ++i)
                AddHour(d, day.AddDays(1 + i % 300), "OP" + std::to_string(i % 97), "A" + std::to_string(i), "S1", 1);
        } catch (const db::Error& e) {
            return e;
        }
        ADD_FAILURE() << "the file never filled";
        return db::Error(0, "");
    };
    const std::string kFull = "Erreur du moteur de base de données : le disque ou la base de données est plein.";
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        d.BeginTrans();
        d.BeginTrans();  // a nested level, as callers make them
        const db::Error e = full();
        EXPECT_EQ(e.Description(), kFull);
        // What runs after the failure is undone with the rest.
        d.Execute("DELETE FROM THEU WHERE THEU_CodOpe = 'KEEP'");
        d.Rollback();  // the inner level: already undone, no error
        if (commit) {
            try {
                d.CommitTrans();
                ADD_FAILURE() << "committed";
            } catch (const db::Error& c) {
                EXPECT_EQ(c.Description(), "Transaction annulée par le moteur de base de données après une erreur (" +
                                               kFull.substr(0, kFull.size() - 1) + ") : rien n'a été enregistré.");
            }
        } else {
            d.Rollback();
        }
        EXPECT_EQ(count(), 1);
        // The clean-up of a caller that rolls back after a failed commit changes nothing, and says
        // nothing; then depth 0: nothing left to end, the next transaction one of its own.
        if (commit) {
            EXPECT_EQ(ErrorOf([&] { d.Rollback(); }), 0);
        }
        EXPECT_EQ(ErrorOf([&] { d.CommitTrans(); }), db::err::NoTransaction);
        EXPECT_EQ(ErrorOf([&] { d.Rollback(); }), db::err::NoTransaction);
    }
    d.BeginTrans();
    d.Execute("DELETE FROM THEU");
    d.Rollback();
    EXPECT_EQ(count(), 1);
    d.BeginTrans();
    d.Execute("DELETE FROM THEU");
    d.CommitTrans();
    EXPECT_EQ(count(), 0);
}

TEST(DbFaults, BadValuesAndClosedObjects) {
    TempDir dir;
    auto d = db::Database::Create(dir / "F.MDB");
    CreateHours(d);
    auto rs = d.OpenRecordset("THEU", db::RecordsetType::Dynaset);
    rs.AddNew();
    EXPECT_THROW(rs.Set("THEU_Date", "not a date"), db::Error);
    EXPECT_THROW(rs.Set("THEU_NbrHRea", "abc"), db::Error);
    rs.Set("THEU_NbrHRea", "12,5");  // a decimal comma as typed
    EXPECT_EQ(rs.Get("THEU_NbrHRea").AsDouble(), 12.5);
    EXPECT_THROW(rs.Set("NoSuchField", 1), db::Error);
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 0);
    rs.Close();
    EXPECT_THROW(rs.MoveNext(), db::Error);
    EXPECT_THROW(d.OpenRecordset("SELECT * FROM THEU", db::RecordsetType::Table), db::Error);
    EXPECT_THROW(d.OpenRecordset("DELETE FROM THEU"), db::Error);
    auto ro = db::Database::Open(dir / "F.MDB", {.readOnly = true});
    EXPECT_THROW(ro.Execute("DELETE FROM THEU"), db::Error);
    auto rors = ro.OpenRecordset("THEU");
    EXPECT_FALSE(rors.Updatable());
}

}  // namespace

// A misspelled name, bare or in brackets, is an unknown field wherever it stands: the engine never
// reads it as a text, which would compare against a constant and find nothing (or everything).
TEST(DbFaults, MisspelledNamesAreUnknownFieldsNotTexts) {
    TempDir dir;
    auto d = db::Database::Create(dir / "F.MDB");
    CreateHours(d);
    const db::Date day = db::Date::FromYmd(2024, 3, 1);
    AddHour(d, day, "OP1", "A1", "S1", 1);
    AddHour(d, day, "OP2", "A1", "S1", 2);
    // A dynaset long enough to be searched in one pass of the engine as well as row by row.
    auto big = db::Database::Create(dir / "G.MDB");
    CreateHours(big);
    big.BeginTrans();
    for (int i = 0; i < 600; ++i) AddHour(big, day, "OP" + std::to_string(i), "A1", "S1", i);
    big.CommitTrans();
    auto small = d.OpenRecordset("SELECT * FROM THEU ORDER BY THEU_CodOpe", db::RecordsetType::Dynaset);
    auto large = big.OpenRecordset("SELECT * FROM THEU", db::RecordsetType::Dynaset);
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"condition in brackets",
         [&] { d.OpenRecordset("SELECT * FROM THEU WHERE [THEU_Rien] = 'THEU_Rien'", db::RecordsetType::Snapshot); }},
        {"bare condition", [&] { d.OpenRecordset("SELECT * FROM THEU WHERE THEU_Rien = 'x'", db::RecordsetType::Snapshot); }},
        {"value", [&] { d.OpenRecordset("SELECT [THEU_Rien] FROM THEU", db::RecordsetType::Snapshot); }},
        {"order", [&] { d.OpenRecordset("SELECT * FROM THEU ORDER BY [THEU_Rien]", db::RecordsetType::Snapshot); }},
        {"update", [&] { d.Execute("UPDATE THEU SET THEU_NbrHRea = 9 WHERE [THEU_Rien] = 'THEU_Rien'"); }},
        {"delete", [&] { d.Execute("DELETE FROM THEU WHERE [THEU_Rien] <> 'x'"); }},
        {"search row by row", [&] { small.FindFirst("[THEU_Rien] = 'x'"); }},
        {"search of a long set", [&] { large.FindFirst("THEU_Rien = 'x'"); }},
        {"next of a long set", [&] { large.FindNext("[THEU_Rien] <> 'x'"); }},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.Number(), db::err::TooFewParameters) << c.what;
            EXPECT_EQ(e.Description(), "Paramètres insuffisants : nom inconnu 'THEU_Rien'.") << c.what;
        }
    }
    auto after = d.OpenRecordset("SELECT * FROM THEU ORDER BY THEU_CodOpe", db::RecordsetType::Snapshot);
    EXPECT_EQ(Column(after, "THEU_NbrHRea"), (std::vector<std::string>{"1", "2"}));
    // A text in double quotes is still a text, as the dialect writes it.
    auto rs = d.OpenRecordset("SELECT * FROM THEU WHERE THEU_CodOpe = \"OP2\"", db::RecordsetType::Snapshot);
    EXPECT_EQ(Column(rs, "THEU_NbrHRea"), (std::vector<std::string>{"2"}));
    small.FindFirst("THEU_CodOpe = \"op2\"");
    ASSERT_FALSE(small.NoMatch());
    EXPECT_EQ(small.Get("THEU_NbrHRea").AsDouble(), 2);
}
