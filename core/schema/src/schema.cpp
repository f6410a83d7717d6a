/*
 * Defines the production database's tables in code and creates databases from them. One function
 * per table builds its definition, MakeAll gathers them, and ProductionTables keeps the list for
 * the whole run. The older structure, the scratch templates and the archive table are derived from
 * that list, so a change to a table reaches them too. Creating a database makes the file, then the
 * tables, then the seed rows, in that order because the rows need their tables. For a bulk fill
 * the hours table starts without its key, and AddHoursKey must follow once the rows are in.
 */
#include "schema/schema.h"

#include "schema/fielddefs.h"

#include <algorithm>
#include <cctype>

#ifndef KORV_VERSION_MAJOR
#error "KORV_VERSION_MAJOR must be defined by the build"
#endif
#ifndef KORV_VERSION_MINOR
#error "KORV_VERSION_MINOR must be defined by the build"
#endif

namespace schema {

using namespace build;
using db::FieldType;
using db::TableDef;

namespace {

bool SameName(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal is given no end for the second text and
    // would read past a shorter one. The casts are needed since toupper is undefined for negative
    // char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// ---- Parameters, profiles, macros -------------------------------------------------------------

TableDef Tpar() {
    // No index or key: the table holds a single parameters row, written by InsertSeedRows. A field
    // added here stays Null or at its default in a fresh database unless it is also added to the
    // seed list.
    return {"TPAR",
            {Text("TPAR_Ver", 10), Text("TPAR_TITRESOC", 60), YesNo("TPAR_PlanPrev", false),
             Double("TPAR_HoraireTheo"), YesNo("TPAR_VerrouTempsSaisi", false),
             Integer("TPAR_Graph_Maxjours"), Integer("TPAR_Graph_NbrFrac"), Double("TPAR_Graph_LargFrac"),
             Double("TPAR_TxActiv_DIM"), Double("TPAR_TxActiv_LUN"), Double("TPAR_TxActiv_MAR"),
             Double("TPAR_TxActiv_MER"), Double("TPAR_TxActiv_JEU"), Double("TPAR_TxActiv_VEN"),
             Double("TPAR_TxActiv_SAM")},
            {}};
}

// The password is kept as a salted hash (text), not as the old numeric code.
TableDef Tzpr2() {
    return {"TZPR2",
            {TextReq("TZPR_PROFIL", 8), TextReq("TZPR_MDP", kPasswordHashSize), Text("TZPR_NOTE", 50)},
            {PrimaryKey({"TZPR_PROFIL", "TZPR_MDP"})}};
}

// One row per profile and menu item.
TableDef Tzmn2() {
    return {"TZMN2",
            {TextReq("TZMN_PROFIL", 8), TextReq("TZMN_NOM", 40), Integer("TZMN_ACCES", true)},
            {PrimaryKey({"TZMN_PROFIL", "TZMN_NOM"})}};
}

TableDef Tzch2() {
    // One access value for each combination of profile, TZCH_FRMNOM and TZCH_CHPNOM; the tag is
    // left out of the key and may be Null.
    return {"TZCH2",
            {TextReq("TZCH_PROFIL", 8), TextReq("TZCH_FRMNOM", 40), TextReq("TZCH_CHPNOM", 40),
             Text("TZCH_CHPTAG", 100), Integer("TZCH_ACCES", true)},
            {PrimaryKey({"TZCH_PROFIL", "TZCH_FRMNOM", "TZCH_CHPNOM"})}};
}

// Nothing in a macro is unique (two macros may share a name): the key is a counter of its own.
TableDef Tmacro() {
    // A macro saved without a form gets "*". The index on this field is not unique, so many macros
    // can share a form.
    auto form = Text("TMACRO_Form", 40);
    form.defaultValue = db::Value(std::string("*"));
    return {"TMACRO",
            {AutoNumber("TMACRO_Id"), TextReq("TMACRO_NomMacro", 50), form, TextZL("TMACRO_Detail", 255)},
            {PrimaryKey({"TMACRO_Id"}), Index("NTX_FORM", {"TMACRO_Form"})}};
}

// ---- Reference data -------------------------------------------------------------------------

TableDef Tope() {
    // The code is four characters wide, as in THEU_CodOpe, and the seeded "****" fills it exactly.
    // New operators are active unless told otherwise.
    return {"TOPE",
            {TextReq("TOPE_CodOpe", 4), Text("TOPE_NomOpe", 20), Text("TOPE_Prenom", 15), Text("TOPE_Tel", 20),
             Text("TOPE_Notes", 100), YesNo("TOPE_Actif", true), Double("TOPE_CoutHRevient"),
             Double("TOPE_CoutHVente"), TextDef("TOPE_IdZappette", 50, "")},
            {PrimaryKey({"TOPE_CodOpe"})}};
}

TableDef Tsec() {
    // TSEC_CodSec has the width of THEU_CodSec, so a section code fits unchanged in an hours row;
    // widening one means widening the other.
    return {"TSEC",
            {TextReq("TSEC_CodSec", 3), Text("TSEC_LibSec", 20), Double("TSEC_CoutHRevient"),
             Double("TSEC_CoutHVente"), Double("TSEC_capa"), Double("TSEC_pcmax"), Text("TSEC_Note", 100),
             TextDef("TSEC_Imput", 6, "")},
            {PrimaryKey({"TSEC_CodSec"})}};
}

TableDef Tevp() {
    return {"TEVP",
            {TextReq("TEVP_Code", 4), Text("TEVP_Libelle", 30), YesNo("TEVP_Travaille", false),
             Text("TEVP_Notes", 100), TextDef("TEVP_Imput", 6, "")},
            {PrimaryKey({"TEVP_Code"})}};
}

// The date is the whole key, so a day has at most one row.
TableDef Tcal() {
    return {"TCAL", {Date("TCAL_DATE", true), Text("TCAL_LIB", 3), Double("TCAL_TxActiv")},
            {PrimaryKey({"TCAL_DATE"})}};
}

TableDef Tgam() {
    // The operation number is unique only within one article and variant, so the same number can
    // appear again under another TGAM_VarGam.
    return {"TGAM",
            {TextReq("TGAM_CodArt", 20), TextReq("TGAM_VarGam", 10), Integer("TGAM_NumOpe", true),
             Text("TGAM_CodSec", 3), Text("TGAM_LibOpe", 20), Double("TGAM_TmpPrep"), Double("TGAM_TmpPie"),
             Text("TGAM_Note", 20), Double("TGAM_DureeCycle"), Long("TGAM_JoursCycle"),
             Text("TGAM_CodFourn", 12)},
            {PrimaryKey({"TGAM_CodArt", "TGAM_VarGam", "TGAM_NumOpe"})}};
}

// ---- Hours and operations in progress ---------------------------------------------------------

TableDef Theu() {
    // The key allows one row per date, operator, job and section, so further hours for the same
    // four must be added to the existing row. ArchiveHoursTable copies these fields, and
    // AddHoursKey takes the key from here.
    return {"THEU",
            {Date("THEU_Date", true), TextReq("THEU_CodOpe", 4), TextReq("THEU_NumAff", 8),
             TextReq("THEU_CodSec", 3), Double("THEU_NbrHRea"), Double("THEU_NbrHPlan"),
             TextZL("THEU_EvenPaye", 4), TextZL("THEU_Notes", 50), YesNo("THEU_Cloture", false)},
            {PrimaryKey({"THEU_Date", "THEU_CodOpe", "THEU_NumAff", "THEU_CodSec"})}};
}

// As the structure upgrade creates it when it is missing.
TableDef TheuDetail() {
    // The index is not unique and the start time is part of it, so one day, operator, job and
    // section can have several segments, listed in time order.
    return {"THEU_DETAIL",
            {Date("THEU_Date"), TextDef("THEU_CodOpe", 4, ""), TextDef("THEU_Numaff", 6, ""),
             TextDef("THEU_CodSec", 3, ""), Date("THEU_Hdeb"), Date("THEU_Hfin"), Double("THEU_Duree"),
             TextDef("THEU_EvenPaye", 3, ""), TextDef("THEU_Notes", 60, "")},
            {Index("NTX_DATE", {"THEU_DATE", "THEU_CodOpe", "THEU_Numaff", "THEU_CodSec", "THEU_Hdeb"})}};
}

// Rows of the terminal (no end) and of the other clocking source (complete segments, presence
// rows "/E/" and "/S/"). Nothing in the rows is unique, so the key is a counter of its own.
TableDef Tpalusk() {
    return {"TPALUSK",
            {TextReq("CODOPE", 4), TextReq("AFFOF", 8), TextZL("CODSEC", 3), Date("DATDEB", true),
             Date("HEUDEB", true), Date("DATFIN"), Date("HEUFIN"), AutoNumber("TPALUSK_Id")},
            {PrimaryKey({"TPALUSK_Id"}), Index("NTX_DATDEB", {"DATDEB", "HEUDEB"}), Index("NTX_CODOPE", {"CODOPE"})}};
}

// Manufacturing orders: the production product's table, read here.
TableDef Tofa() {
    return {"TOFA",
            {TextReq("TOFA_NumOF", 6), Date("TOFA_Date"), Text("TOFA_CodArt", 20), Text("TOFA_VarGam", 10),
             Double("TOFA_Qte"), Double("TOFA_QteReel"), Text("TOFA_IMPUT", 8), Text("TOFA_EtatCloture", 1),
             Text("TOFA_User1", 20), Text("TOFA_User2", 20), Date("TOFA_DebPrev"), Date("TOFA_FinPrev"),
             Date("TOFA_DatDispoMat")},
            {PrimaryKey({"TOFA_NumOF"})}};
}

// ---- Scratch templates: empty here, copied into each workstation's scratch database ------------
// Their fields take the properties of the fields they are filled from.

TableDef TmpHtmps() {
    // The last three fields are upgrade items, so OldProductionTables leaves them out.
    return {"TMP_HTMPS",
            {Date("THEU_Date"), Text("THEU_NumAff", 8), Text("THEU_CodSec", 3), Double("THEU_NbrHPlan"),
             Double("THEU_NbrHRea"), TextZL("THEU_EvenPaye", 4), TextZL("THEU_Notes", 50), Text("THEU_CodOpe", 4),
             Text("TOPE_NomOpe", 20), Text("TOPE_Prenom", 15), Text("TAFF_TypTrav", 3), Text("TAFF_CM", 30),
             Text("TAFF_Cal", 10), Text("TAFF_CODCLI", 12), TextZL("TMP_CODART", 50), Double("TMP_QTEOF"),
             Double("TMP_NBRHGAMME")},
            {}};
}

// The day columns start at 0 on a new row.
TableDef TmpPaye() {
    // The loop adds DATE1, JOUR1 up to DATE6, JOUR6, which makes 17 fields with the three before
    // and two after. The dates have no default and stay Null until filled.
    std::vector<db::FieldDef> f{Date("THEU_Date"), Text("THEU_CodOpe", 4), Text("NomPrenom", 36)};
    for (int d = 1; d <= 6; ++d) {
        f.push_back(Date("DATE" + std::to_string(d)));
        auto day = Double("JOUR" + std::to_string(d));
        day.defaultValue = db::Value(0.0);
        f.push_back(std::move(day));
    }
    f.push_back(Double("THEU_NbrHRea"));
    f.push_back(TextZL("THEU_EvenPaye", 4));  // "": work on jobs and orders
    return {"TMP_PAYE", std::move(f), {}};
}

TableDef TmpPlanq() {
    return {"TMP_PLANQ",
            {Date("THEU_Date"), Text("THEU_NumAff", 8), Text("THEU_CodSec", 3), Double("THEU_NbrHPlan"),
             Double("THEU_NbrHRea"), TextZL("THEU_EvenPaye", 4), TextZL("THEU_Notes", 50), Text("THEU_CodOpe", 4),
             Text("TOPE_NomOpe", 20), Text("TOPE_Prenom", 15), Text("TSEC_CodSec", 3), Text("TSEC_LibSec", 20)},
            {}};
}

// TCHA_CodSec holds 5 characters: the detailed workload plan keeps its rows apart with a running
// number written there, which outgrows 3 characters on a large plan. The section (or number) and
// the day make the key the office creates on its scratch copy: both are required.
TableDef TmpCha() {
    return {"TMP_CHA",
            {TextReq("TCHA_CodSec", 5), Date("TCHA_Date", true), Double("TCHA_Charof"), Double("TCHA_Capa"),
             Text("TCHA_NumAff", 8), Integer("TCHA_Sem"), Integer("TCHA_semlivr"), Double("TCHA_TotPlan")},
            {}};
}

TableDef TmpCal() {
    return {"TMP_CAL",
            {Text("TMPCAL_CODOPE", 4), Text("TMPCAL_AFFOF", 8), TextZL("TMPCAL_CODSEC", 3), Date("TMPCAL_Date"),
             Double("TMPCAL_DUREE")},
            {}};
}

TableDef TmpTrad() {
    return {"TMP_TRAD", {Text("T_ABREGE", 20), Text("T_VALEUR", 255), Text("T_TRAD", 255)}, {}};
}

// The list order is the creation order. A table function does nothing until it is called here, and
// this one entry is enough for the table to be created, found by name and, with a "TMP_" name,
// used as a template.
std::vector<TableDef> MakeAll() {
    return {Tpar(),    Tope(),    Tsec(),  Tevp(),   Tcal(),     Tgam(),    Theu(),
            TheuDetail(), Tpalusk(), Tofa(), Tzpr2(),  Tzmn2(),    Tzch2(),   Tmacro(),
            TmpHtmps(), TmpPaye(), TmpPlanq(), TmpCha(), TmpCal(), TmpTrad()};
}

}  // namespace

// Major 2 and minor 5 give "2.5". The text is stored in TPAR_Ver, so it must stay within 10
// characters.
std::string ProgramVersion() {
    return std::to_string(KORV_VERSION_MAJOR) + "." + std::to_string(KORV_VERSION_MINOR);
}

// A field added to an existing table through the upgrade belongs both here and in the table's own
// function; otherwise the old structure would already contain it.
const std::vector<UpgradeItem>& UpgradeItems() {
    static const std::vector<UpgradeItem> items = {
        {"TMP_HTMPS", "TMP_CODART"}, {"TMP_HTMPS", "TMP_QTEOF"}, {"TMP_HTMPS", "TMP_NBRHGAMME"},
        {"TOPE", "TOPE_IdZappette"}, {"THEU_DETAIL", ""},         {"TSEC", "TSEC_Imput"},
        {"TEVP", "TEVP_Imput"},      {"TPAR", "TPAR_VerrouTempsSaisi"},
    };
    return items;
}

std::vector<TableDef> OldProductionTables() {
    std::vector<TableDef> out;
    // Each table is copied, so erasing fields leaves the shared list intact.
    for (TableDef t : ProductionTables()) {
        bool whole = false;
        for (const UpgradeItem& item : UpgradeItems()) {
            if (!SameName(item.table, t.name)) continue;
            if (item.field.empty()) whole = true;
            // Indexes are not adjusted, so an upgrade field must not be part of one. An item
            // without a field name matches no field here and drops the whole table instead:
            // THEU_DETAIL goes, which leaves 19 of the 20 tables.
            std::erase_if(t.fields, [&](const db::FieldDef& f) { return SameName(f.name, item.field); });
        }
        if (!whole) out.push_back(std::move(t));
    }
    return out;
}

const std::vector<TableDef>& ProductionTables() {
    // Built at the first call and never changed, so references to it and pointers into it stay
    // valid until the program ends.
    static const std::vector<TableDef> tables = MakeAll();
    return tables;
}

const TableDef* FindProductionTable(std::string_view name) {
    for (const auto& t : ProductionTables())
        if (SameName(t.name, name)) return &t;
    return nullptr;
}

// Returns copies in creation order, the six tables whose names start with "TMP_" in capitals.
std::vector<TableDef> TemplateTables() {
    std::vector<TableDef> out;
    for (const auto& t : ProductionTables())
        if (t.name.starts_with("TMP_")) out.push_back(t);
    return out;
}

db::TableDef ArchiveHoursTable() {
    // Relies on THEU being in the list, since the pointer is used without a test. Working on a
    // copy keeps the key in the production definition.
    db::TableDef t = *FindProductionTable("THEU");
    t.indexes.clear();
    return t;
}

void CreateProductionTables(db::Database& database, bool oldStructure) {
    // Both branches yield a temporary list, the shared one being copied, and the loop keeps it
    // alive until it ends. Tables are created one by one without a transaction.
    for (const auto& t : oldStructure ? OldProductionTables() : ProductionTables()) database.CreateTable(t);
}

namespace {

bool IsHoursTable(const db::TableDef& t) { return t.name == "THEU"; }

}  // namespace

void InsertSeedRows(db::Database& database) {
    const std::vector<std::pair<const char*, db::Value>> par = {
        {"TPAR_Ver", ProgramVersion()}, {"TPAR_TITRESOC", nullptr},     {"TPAR_PlanPrev", false},
        {"TPAR_HoraireTheo", 7.5},      {"TPAR_VerrouTempsSaisi", false}, {"TPAR_Graph_Maxjours", 5},
        {"TPAR_Graph_NbrFrac", 2},      {"TPAR_Graph_LargFrac", 1.2},   {"TPAR_TxActiv_DIM", 0.0},
        {"TPAR_TxActiv_LUN", 1.0},      {"TPAR_TxActiv_MAR", 1.0},      {"TPAR_TxActiv_MER", 1.0},
        {"TPAR_TxActiv_JEU", 1.0},      {"TPAR_TxActiv_VEN", 1.0},      {"TPAR_TxActiv_SAM", 0.0}};
    // Reads the table as it really is in the database, so one seed list serves both structures.
    // With the old one TPAR_VerrouTempsSaisi is missing and 14 of the 15 values are written.
    const TableDef tpar = database.GetTableDef("TPAR");
    std::string fields, marks;
    std::vector<db::Value> values;
    for (const auto& [field, value] : par) {
        if (!tpar.FindField(field)) continue;  // an older structure
        // Names, marks and values grow together, so the nth mark receives the nth value. After two
        // fields the texts are "TPAR_Ver, TPAR_TITRESOC" and "?, ?".
        fields += (fields.empty() ? "" : ", ") + std::string(field);
        marks += marks.empty() ? "?" : ", ?";
        values.push_back(value);
    }
    database.BeginTrans();
    try {
        database.Execute("INSERT INTO TPAR (" + fields + ") VALUES (" + marks + ")", values);
        // This insert and the next name no upgrade field, so they suit the old structure without a
        // filter.
        database.Execute("INSERT INTO TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif) VALUES (?, ?, ?, ?)",
                         {std::string(kUnassignedOperator), "Non affecté", nullptr, true});
        database.Execute("INSERT INTO TSEC (TSEC_CodSec, TSEC_LibSec) VALUES (?, ?)",
                         {std::string(kEventSection), "Evénements de paye"});
        database.CommitTrans();
    } catch (...) {
        // Undoes whichever rows were already written, then passes the error on, so the seed is
        // present in full or not at all.
        database.Rollback();
        throw;
    }
}

db::Database CreateProductionDatabase(const std::filesystem::path& file, const db::CreateOptions& options) {
    auto database = db::Database::Create(file, options);
    CreateProductionTables(database);
    InsertSeedRows(database);
    return database;
}

db::Database CreateProductionDatabase(const std::filesystem::path& file, bool oldStructure) {
    // Takes the default creation options; with oldStructure false the result is the same as from
    // the other overload without options.
    auto database = db::Database::Create(file);
    CreateProductionTables(database, oldStructure);
    InsertSeedRows(database);
    return database;
}

db::Database CreateProductionDatabaseForFilling(const std::filesystem::path& file, const db::CreateOptions& options,
                                                bool oldStructure) {
    auto database = db::Database::Create(file, options);
    // Each definition is a copy, so clearing the key of THEU does not touch the shared list that
    // AddHoursKey reads later.
    for (db::TableDef t : oldStructure ? OldProductionTables() : ProductionTables()) {
        if (IsHoursTable(t)) t.indexes.clear();
        database.CreateTable(t);
    }
    // The seed can be written at this point because it puts nothing into THEU.
    InsertSeedRows(database);
    return database;
}

// Meant to be called once, after filling. Until then nothing refuses duplicate hours, so the rows
// must already be unique on date, operator, job and section. It also suits the old structure, as
// no upgrade item concerns THEU.
void AddHoursKey(db::Database& database) {
    for (const auto& t : ProductionTables())
        if (IsHoursTable(t))
            for (const auto& index : t.indexes) database.CreateIndex(t.name, index);
}

}  // namespace schema
