// The structure upgrade over small production databases, and through the start-up of an old site.
#include "site.h"
#include "support/support.h"

#include "admin/admin.h"
#include "admin/upgrade.h"
#include "fixtures/fixtures.h"

#include <algorithm>
#include <set>

namespace app_test {

namespace {

// Message boxes of the core, in order.
struct Messages {
    std::vector<std::string> shown;
    // The hook points at this object, so it must stay in place for as long as messages may arrive;
    // the destructor removes the hook.
    Messages() {
        core::Host().Message = [this](const std::string& text, const std::string&) { shown.push_back(text); };
    }
    ~Messages() { core::Host() = core::Host_Services{}; }
};

// Compares names letter for letter, so a field stored in small letters answers false. The upgrade
// test relies on that to detect a second copy. A missing table also answers false.
bool Has_Field(db::Database& d, const std::string& table, const std::string& field) {
    if (!d.HasTable(table)) return false;
    const auto def = d.GetTableDef(table);
    return std::any_of(def.fields.begin(), def.fields.end(), [&](const db::FieldDef& f) { return f.name == field; });
}

// A production database of the schema's tables, less what `missing` names ("TABLE" or
// "TABLE.FIELD"), with the fields of `lower` named in small letters.
db::Database Make(const fs::path& file, const std::set<std::string>& missing, const std::set<std::string>& lower = {}) {
    // The cases of a test reuse one path, so the previous database goes first.
    fs::remove(file);
    auto d = db::Database::Create(file);
    // Taken by value, because the fields are removed and renamed before the table is created.
    for (db::TableDef t : schema::ProductionTables()) {
        if (missing.count(t.name)) continue;
        // The key joins table and field, as in "TOPE.TOPE_IdZappette". Removal comes before the
        // lowering, so a field named in both sets is simply missing.
        std::erase_if(t.fields, [&](const db::FieldDef& f) { return missing.count(t.name + "." + f.name) > 0; });
        for (auto& f : t.fields)
            if (lower.count(t.name + "." + f.name))
                std::transform(f.name.begin(), f.name.end(), f.name.begin(), [](unsigned char c) { return std::tolower(c); });
        d.CreateTable(t);
    }
    // Gives TOPE an existing row, so a field added to it meets a table that is not empty. TOPE
    // itself can therefore not be listed as missing.
    d.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe) VALUES ('OP01', 'Martin')");
    return d;
}

// Done and Restart frame the lines of the added fields in one single message; Failed replaces them
// when a check fails after something was added.
const std::string Done = "Une mise à jour de structure des données a été effectuée.\r\n";
const std::string Restart = "\r\nL'application doit être redémarrée...";
const std::string Failed =
    "La mise à jour de structure des données n'a pas pu être effectuée.\r\n"
    "Vérifier qu'aucun utilisateur n'utilise encore MALTRESO.\r\n"
    "Lorsque c'est le cas, relancer l'application ...";

}  // namespace

// Checks Update_Data_Structure on database files with known gaps. Each test writes the file in a
// block that closes it, installs Messages, opens the file again and runs the upgrade. The result
// says whether the structure was changed, which is not the same as success: a failure after an
// addition still gives True.
class Upgrade : public ::testing::Test {
protected:
    support::TempDir dir{"upgrade"};
    fs::path file = dir / "DURVINAS.mdb";
};

TEST_F(Upgrade, AddsWhatIsMissingAndSaysSo) {
    struct Case {
        const char* what;
        std::set<std::string> missing, lower;
        bool result;
        std::vector<std::string> messages;
    };
    // The line for TMP_CODART has no line break before it, the other field lines start with one.
    // That is why a message with only TPAR_VerrouTempsSaisi has an empty line after the first
    // sentence. An added table changes the result to True but gets no line of its own.
    const Case cases[] = {
        {"nothing missing", {}, {}, false, {}},
        {"only the lock field", {"TPAR.TPAR_VerrouTempsSaisi"}, {}, true,
         {Done + "\r\n- Ajout champ TPAR_VerrouTempsSaisi - Table : TPAR" + Restart}},
        {"only the detail table", {"THEU_DETAIL"}, {}, true, {Done + Restart}},
        {"the first field and two others", {"TMP_HTMPS.TMP_CODART", "TOPE.TOPE_IdZappette", "TEVP.TEVP_Imput"}, {}, true,
         {Done + "- Ajout champ TMP_CODART - Table : TMP_HTMPS\r\n- Ajout champ TOPE_IdZappette - Table : TOPE"
                 "\r\n- Ajout champ TEVP_Imput - Table : TEVP" + Restart}},
        // A field stored in other letters is the field: nothing to add for it, and the checks after it run.
        {"a field in other letters", {"TSEC.TSEC_Imput"}, {"TOPE.TOPE_IdZappette"}, true,
         {Done + "\r\n- Ajout champ TSEC_Imput - Table : TSEC" + Restart}},
        {"every field in other letters", {}, {"TMP_HTMPS.TMP_CODART", "TPAR.TPAR_VerrouTempsSaisi"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        { Make(file, c.missing, c.lower); }
        Messages m;
        auto d = db::Database::Open(file);
        EXPECT_EQ(core::Update_Data_Structure(d), c.result);
        EXPECT_EQ(m.shown, c.messages);
        // Goes through the whole upgrade list, not just the gaps of the case, so a field that was
        // already there must also have survived.
        for (const schema::UpgradeItem& item : schema::UpgradeItems()) {
            const std::string table(item.table), field(item.field);
            // For a lowered field the name in its usual letters must be absent: its presence would
            // mean that the upgrade had added the field again.
            const bool lowered = c.lower.count(table + "." + field) > 0;
            if (field.empty()) EXPECT_TRUE(d.HasTable(table));
            else EXPECT_EQ(Has_Field(d, table, field), !lowered) << field;  // never a second copy
        }
        // Run again: everything is there now.
        m.shown.clear();
        EXPECT_FALSE(core::Update_Data_Structure(d));
        EXPECT_TRUE(m.shown.empty());
    }
}

TEST_F(Upgrade, AnOldStructureGetsEveryItemWithTheSchemasDefinitions) {
    { schema::CreateProductionDatabase(file, true); }
    Messages m;
    auto d = db::Database::Open(file);
    // These two checks make sure the database really has the old structure; otherwise the upgrade
    // would have nothing to prove.
    ASSERT_FALSE(d.HasTable("THEU_DETAIL"));
    ASSERT_FALSE(Has_Field(d, "TPAR", "TPAR_VerrouTempsSaisi"));
    EXPECT_TRUE(core::Update_Data_Structure(d));
    ASSERT_EQ(m.shown.size(), 1u);
    // Done ends with one break, Restart begins with one, and six of the seven field lines carry
    // one, the first having none: 1 + 6 + 1 = 8.
    EXPECT_EQ(std::count(m.shown[0].begin(), m.shown[0].end(), '\n'), 8);  // 7 fields, 2 sentences
    // The detail table with its index, the defaults of the added fields on existing rows.
    const auto detail = d.GetTableDef("THEU_DETAIL");
    // The field count is asserted because the checks below index into the list.
    ASSERT_EQ(detail.fields.size(), 9u);
    EXPECT_EQ(detail.fields[1].name, "THEU_CodOpe");
    EXPECT_EQ(detail.fields[1].size, 4);
    ASSERT_NE(detail.FindIndex("NTX_DATE"), nullptr);
    EXPECT_EQ(detail.FindIndex("NTX_DATE")->fields.size(), 5u);
    EXPECT_FALSE(detail.FindIndex("NTX_DATE")->unique);
    auto par = d.OpenRecordset("TPAR");
    // Null and No are checked apart, since AsBool alone might not tell a missing value from a
    // stored No.
    EXPECT_FALSE(par.Get("TPAR_VerrouTempsSaisi").IsNull());
    EXPECT_FALSE(par.Get("TPAR_VerrouTempsSaisi").AsBool());
    EXPECT_EQ(d.GetTableDef("TOPE").FindField("TOPE_IdZappette")->size, 50);
    // Inserted after the upgrade without naming TSEC_Imput, to see what a new row gets in the
    // added field.
    d.Execute("INSERT INTO TSEC (TSEC_CodSec) VALUES ('TOL')");
    EXPECT_EQ(d.OpenRecordset("SELECT TSEC_Imput FROM TSEC WHERE TSEC_CodSec = 'TOL'").Get(0).AsText(), "");
}

TEST_F(Upgrade, AFailureStopsTheChecksAndSaysWhetherSomethingWasAdded) {
    {
        SCOPED_TRACE("no TMP_HTMPS: the first check fails, nothing else is looked at");
        { Make(file, {"TMP_HTMPS", "TPAR.TPAR_VerrouTempsSaisi"}); }
        Messages m;
        auto d = db::Database::Open(file);
        // False although a message was shown: nothing had been added yet.
        EXPECT_FALSE(core::Update_Data_Structure(d));
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_TRUE(m.shown[0].starts_with("Maj de structure : ")) << m.shown[0];
        EXPECT_NE(m.shown[0].find("TMP_HTMPS"), std::string::npos) << m.shown[0];
        EXPECT_FALSE(Has_Field(d, "TPAR", "TPAR_VerrouTempsSaisi"));
    }
    {
        // The gaps follow the order of the checks: TMP_CODART is added, the absent TSEC then
        // fails, and TEVP is never reached.
        SCOPED_TRACE("a failure after an append: the failure text, and True");
        { Make(file, {"TMP_HTMPS.TMP_CODART", "TSEC", "TEVP.TEVP_Imput"}); }
        Messages m;
        auto d = db::Database::Open(file);
        EXPECT_TRUE(core::Update_Data_Structure(d));
        ASSERT_EQ(m.shown.size(), 2u);
        EXPECT_TRUE(m.shown[0].starts_with("Maj de structure : ")) << m.shown[0];
        EXPECT_NE(m.shown[0].find("TSEC"), std::string::npos) << m.shown[0];
        EXPECT_EQ(m.shown[1], Failed);
        EXPECT_TRUE(Has_Field(d, "TMP_HTMPS", "TMP_CODART"));  // what was added stays
        EXPECT_FALSE(Has_Field(d, "TEVP", "TEVP_Imput"));     // the checks after the failure did not run
    }
}

// An old site: the start-up reaches the upgrade (the lock field is missing), which adds what is
// missing and ends the program; the next start finds everything and reaches the menu.
class Old_Site : public Small_Site {
protected:
    // Stands for closing the program and launching it again. The administration is wired after
    // each new model has started and before Start is called.
    void Fresh_Program() {
        End_Model();
        Start_Model();
        core::Wire_Administration();
    }
};

TEST_F(Old_Site, IsUpgradedOnceAtStartUpThenStartsNormally) {
    // Entries 3 and 6 both lead to DURVINAS.mdb, the production database. The three files are
    // created before the first launch.
    Paths({{2, "PELSTRA.mdb", Data()}, {3, "DURVINAS.mdb", Data()}, {5, "SUVELIAN.mdb", Data()}, {6, "DURVINAS.mdb", Data()}});
    { schema::CreateProductionDatabase(Production(), true); }
    fixtures::CreateDatabase(root / "DATA" / "PELSTRA.mdb", fixtures::CommercialTables());
    fixtures::CreateDatabase(root / "DATA" / "SUVELIAN.mdb", fixtures::PurchasingTables());
    Fresh_Program();
    // Announced before Start, since the box appears while it runs. The text is only a part of the
    // full upgrade message.
    driver->ExpectMsgBox("- Ajout champ TPAR_VerrouTempsSaisi - Table : TPAR");
    EXPECT_FALSE(Start());
    driver->Verify();
    {
        // The block closes this handle before the second launch opens the database.
        auto d = Open_Production();
        EXPECT_TRUE(d.HasTable("THEU_DETAIL"));
        EXPECT_TRUE(Has_Field(d, "TPAR", "TPAR_VerrouTempsSaisi"));
    }
    Fresh_Program();
    // Same files, new launch: the structure is complete, so start-up goes through and no box
    // appears.
    EXPECT_TRUE(Start());
    driver->Verify();
    EXPECT_TRUE(driver->Boxes().empty());
}

}  // namespace app_test
