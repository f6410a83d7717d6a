// The production database and the sample site: every table, field and index of the catalogue with
// its properties, the seed rows, and the invariants of the generated data.
#include "expectations.h"

#include <app/password.h>
#include <fixtures/fixtures.h>
#include <korvsys/winpath.h>
#include <make_site/make_site.h>
#include <schema/schema.h>
#include <support/support.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>


namespace fs = std::filesystem;
using schema_test::Catalogue;

namespace {

// Compares databases with the table catalogue, then generates sample sites and judges their rows.
// Catalogue text goes through Split, ParseField and ParseIndexes into expected fields and indexes,
// which ExpectTable holds against the real definition; ExpectDatabaseHoldsExactly adds the check
// that no table is missing or extra. For the rows, Load copies a site into a Loaded, and lists of
// named checks are run over that copy. The DemoSite tests share one generated site and must leave
// it unchanged, while the other fixtures give each test a folder of its own. Codes are mostly
// compared in upper case.
std::string Upper(std::string s) {
    // The cast to unsigned char is needed because std::toupper is undefined for a negative value,
    // which a byte of an accented letter can be. In the C locale such bytes stay as they are.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Strips blanks alone, not tabs or line ends: "*ABS  " becomes "*ABS".
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    // A text of blanks must stop here: substr from npos would throw std::out_of_range.
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Cuts at the separator, trims the parts and drops the blank ones. An empty text thus gives an
// empty vector, which is how a table without indexes comes to expect none.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);)
        if (!Trim(part).empty()) out.push_back(Trim(part));
    return out;
}

// One field of a catalogue line after parsing. A default that is absent and one that is the empty
// string are different things here, hence the optional.
struct ExpectedField {
    std::string name;
    db::FieldType type = db::FieldType::Text;
    // Stays 0 when the text gives no digits; ExpectTable compares it for Text fields alone.
    int size = 0;
    bool required = false, zl = false, autoIncrement = false;
    std::optional<std::string> def;  // as text: "True", "False", "", "*"
};

struct ExpectedIndex {
    std::string name;
    std::vector<std::string> fields;
    // ParseIndexes sets both for a primary index, so unique alone marks the "+" kind.
    bool primary = false, unique = false;
};

// Takes the text apart from its end, so that what is left last is the bare type name.
// "TOPE_IdZappette:Text50z=''" loses its default, kept as an empty string, then the z, which sets
// zl, then 50, which becomes the size, and leaves "Text" to be looked up.
ExpectedField ParseField(const std::string& text) {
    ExpectedField f;
    const auto colon = text.find(':');
    f.name = text.substr(0, colon);
    std::string t = text.substr(colon + 1);
    // The default goes first because its text could be taken for the rest: in "Double=0" the 0
    // would otherwise be read as a size.
    if (const auto eq = t.find('='); eq != std::string::npos) {
        std::string d = t.substr(eq + 1);
        // Quotes are removed from a text default, so '*' becomes * and '' becomes an empty but
        // present default. Values such as False or 0 carry no quotes and stay whole.
        if (d.size() >= 2 && d.front() == '\'') d = d.substr(1, d.size() - 2);
        f.def = d;
        t = t.substr(0, eq);
    }
    // The marks are taken in whichever order they stand. The conditional yields the member itself,
    // so the assignment sets either required or zl.
    while (!t.empty() && (t.back() == '!' || t.back() == 'z')) {
        (t.back() == '!' ? f.required : f.zl) = true;
        t.pop_back();
    }
    std::size_t digits = t.find_first_of("0123456789");
    // The digits run to the end of what is left, since default and marks are already gone:
    // "Text50" splits into Text and 50.
    if (digits != std::string::npos) {
        f.size = std::stoi(t.substr(digits));
        t = t.substr(0, digits);
    }
    // "Auto" has no type of its own: it maps to Long, and autoIncrement, set below, makes the
    // difference.
    static const std::map<std::string, db::FieldType> types{
        {"Text", db::FieldType::Text},     {"Memo", db::FieldType::Memo},    {"Date", db::FieldType::Date},
        {"Double", db::FieldType::Double}, {"Int", db::FieldType::Integer},  {"Long", db::FieldType::Long},
        {"Bool", db::FieldType::Boolean},  {"Auto", db::FieldType::Long}};
    // A type misspelt in the catalogue makes at() throw, which fails the test instead of passing
    // as some other type.
    f.type = types.at(t);
    f.autoIncrement = t == "Auto";
    return f;
}

// Reads "PrimaryKey*(TMACRO_Id); NTX_FORM(TMACRO_Form)" as two indexes: PrimaryKey, primary and
// unique, on TMACRO_Id, and NTX_FORM, neither, on TMACRO_Form. An empty text gives no index.
std::vector<ExpectedIndex> ParseIndexes(const std::string& text) {
    std::vector<ExpectedIndex> out;
    for (const auto& part : Split(text, ';')) {
        ExpectedIndex ix;
        const auto open = part.find('(');
        ix.name = part.substr(0, open);
        // The mark is the last character before the bracket, so the name must not be empty. It is
        // looked at twice and removed only afterwards, as both tests need it.
        if (ix.name.back() == '*') ix.primary = ix.unique = true;
        if (ix.name.back() == '+') ix.unique = true;
        if (ix.primary || ix.unique) ix.name.pop_back();
        // Takes what lies between the brackets. In "NTX_VALEUR+(T_VALEUR)" they stand at 11 and
        // 20, so 20 - 11 - 1 = 8 characters are read from position 12.
        ix.fields = Split(part.substr(open + 1, part.find(')') - open - 1), ',');
        out.push_back(ix);
    }
    return out;
}

// Spells a Boolean as the catalogue does, so that the comparison does not depend on how AsText
// writes one.
std::string DefaultText(const db::Value& v, db::FieldType type) {
    if (type == db::FieldType::Boolean) return v.AsBool() ? "True" : "False";
    return v.AsText();
}

// Compares one table of a database with its line of the catalogue.
void ExpectTable(const db::Database& database, const schema_test::TableExpectation& e) {
    // Adds the database and table to the messages of the failures below, until the function
    // returns.
    SCOPED_TRACE(std::string(e.database) + "." + e.table);
    // A failed ASSERT leaves this function alone: the caller goes on with the next table, so one
    // run reports the faults of several tables.
    ASSERT_TRUE(database.HasTable(e.table));
    const db::TableDef def = database.GetTableDef(e.table);
    const auto fields = Split(e.fields, ',');
    // Finds fields the catalogue does not know; the loop below, which starts from the catalogue,
    // finds the missing ones.
    EXPECT_EQ(def.fields.size(), fields.size());
    for (const auto& text : fields) {
        const ExpectedField x = ParseField(text);
        SCOPED_TRACE(x.name);
        const db::FieldDef* f = def.FindField(x.name);
        // Nothing more can be read from a missing field. This ends the comparison of the whole
        // table, the fields after it and the indexes included.
        ASSERT_NE(f, nullptr);
        // Tested apart from the lookup, because the spelling itself matters: the structure upgrade
        // goes by exact names.
        EXPECT_EQ(f->name, x.name) << "stored under another letter case";
        // Compared as integers, so that a failure prints numbers.
        EXPECT_EQ(static_cast<int>(f->type), static_cast<int>(x.type));
        if (x.type == db::FieldType::Text) {
            // A stored size of 0 counts as 255, so a Text255 of the catalogue accepts either. Size
            // and zero length are compared for Text alone, so a Memo such as DETAIL is judged by
            // its other properties.
            EXPECT_EQ(f->size == 0 ? 255 : f->size, x.size);
            EXPECT_EQ(f->allowZeroLength, x.zl);
        }
        EXPECT_EQ(f->required, x.required);
        EXPECT_EQ(f->autoIncrement, x.autoIncrement);
        // First whether there is a default at all, then its value. The second step needs both
        // sides, as an empty optional must not be read.
        EXPECT_EQ(f->defaultValue.has_value(), x.def.has_value());
        if (f->defaultValue && x.def) {
            EXPECT_EQ(DefaultText(*f->defaultValue, x.type), *x.def);
        }
    }
    const auto indexes = ParseIndexes(e.indexes);
    EXPECT_EQ(def.indexes.size(), indexes.size());
    for (const auto& x : indexes) {
        SCOPED_TRACE(x.name);
        const db::IndexDef* ix = def.FindIndex(x.name);
        ASSERT_NE(ix, nullptr);
        EXPECT_EQ(ix->primary, x.primary);
        // A primary index is taken as unique even when its own flag does not say so, to agree with
        // what ParseIndexes sets for "*".
        EXPECT_EQ(ix->unique || ix->primary, x.unique);
        // Must stop here on a difference, since the loop reads both lists by the same position.
        ASSERT_EQ(ix->fields.size(), x.fields.size());
        // Compared place by place, because the order of the fields is part of an index. Letter
        // case is ignored: NTX_DATE is written with THEU_DATE and the field is THEU_Date.
        for (std::size_t i = 0; i < x.fields.size(); ++i) EXPECT_EQ(Upper(ix->fields[i]), Upper(x.fields[i]));
    }
}

// Returns pointers into the catalogue's static list, so they outlive the call. A database name
// that no line carries gives an empty result, and its database would then be expected to hold no
// table.
std::vector<const schema_test::TableExpectation*> Expected(std::string_view database) {
    std::vector<const schema_test::TableExpectation*> out;
    for (const auto& e : Catalogue())
        if (database == e.database) out.push_back(&e);
    return out;
}

// Checks both ways: ExpectTable fails on a table that is missing or different, and the comparison
// of the two sets of names also fails on a table that the catalogue does not list.
void ExpectDatabaseHoldsExactly(const db::Database& database, std::string_view which) {
    std::set<std::string> expected, actual;
    for (const auto* e : Expected(which)) {
        expected.insert(Upper(e->table));
        ExpectTable(database, *e);
    }
    for (const auto& t : database.TableNames()) actual.insert(Upper(t));
    EXPECT_EQ(actual, expected) << which;
}

// Reads the first column of the first row, so the query must return one, as a COUNT(*) without
// grouping does even over an empty table.
long Count(db::Database& database, const std::string& sql, const std::vector<db::Value>& params = {}) {
    auto rs = database.OpenRecordset(sql, db::RecordsetType::Snapshot, params);
    return static_cast<long>(rs.Get(0).AsInt());
}

// GoogleTest makes a new fixture object for each test, so each gets a folder of its own and can
// create the same file names as another. The aliases further down give this one class the names
// under which the tests are listed.
class TempDir : public ::testing::Test {
protected:
    support::TempDir folder_{"schema"};
    // Initialised from folder_, so it must stay declared after it.
    fs::path dir_ = folder_.path();
};

// A fixed day makes the generated site the same whenever the tests run. The day counts in the
// checks are relative to it.
const db::Date kToday = db::Date::FromYmd(2026, 3, 18);  // a Wednesday

}  // namespace

// ---- A fresh production database ---------------------------------------------------------------

using FreshProductionDatabase = TempDir;

TEST_F(FreshProductionDatabase, HoldsEveryTableFieldAndIndexOfTheCatalogue) {
    // The returned database is dropped and the file opened again, so what is compared is what
    // reached the disk.
    schema::CreateProductionDatabase(dir_ / "DURVINAS.mdb");
    auto database = db::Database::Open(dir_ / "DURVINAS.mdb");
    ExpectDatabaseHoldsExactly(database, "production");
}

// A database with no rows at all would not do for a new site: it starts with one row of settings,
// an operator "****", a section "*" and nothing else of what is counted here.
TEST_F(FreshProductionDatabase, HoldsTheSeedRows) {
    auto database = schema::CreateProductionDatabase(dir_ / "DURVINAS.mdb");
    auto par = database.OpenRecordset("TPAR", db::RecordsetType::Dynaset);
    // An ASSERT, because the lines below read the fields of the current row.
    ASSERT_EQ(par.RecordCount(), 1);
    // The stored version is built here from the two build constants, joined by a point, and then
    // compared with ProgramVersion() too, so the three must stay in step.
    EXPECT_EQ(par["TPAR_Ver"].AsText(), std::to_string(KORV_VERSION_MAJOR) + "." + std::to_string(KORV_VERSION_MINOR));
    EXPECT_EQ(schema::ProgramVersion(), par["TPAR_Ver"].AsText());
    EXPECT_DOUBLE_EQ(par["TPAR_HoraireTheo"].AsDouble(), 7.5);
    // Saturday and Sunday are the two days at rate 0.
    const std::map<std::string, double> rates{{"DIM", 0}, {"LUN", 1}, {"MAR", 1}, {"MER", 1},
                                              {"JEU", 1}, {"VEN", 1}, {"SAM", 0}};
    for (const auto& [day, rate] : rates) EXPECT_DOUBLE_EQ(par["TPAR_TxActiv_" + day].AsDouble(), rate) << day;
    EXPECT_FALSE(par["TPAR_VerrouTempsSaisi"].AsBool());

    // The operator that stands for nobody: the demo site puts its unassigned planned hours on this
    // code.
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TOPE WHERE TOPE_CodOpe = '****'"), 1);
    // The section of the payroll-event rows of THEU, which belong to no workshop section.
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TSEC WHERE TSEC_CodSec = '*'"), 1);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM THEU"), 0);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZPR2"), 0);  // no profile: no login
}

// The structure upgrade looks for its fields and table by their exact names: a fresh database
// must give it nothing to add.
TEST_F(FreshProductionDatabase, NamesWhatTheStructureUpgradeLooksForExactly) {
    auto database = schema::CreateProductionDatabase(dir_ / "DURVINAS.mdb");
    const std::vector<std::pair<const char*, const char*>> upgrade{
        {"TMP_HTMPS", "TMP_CODART"}, {"TMP_HTMPS", "TMP_QTEOF"}, {"TMP_HTMPS", "TMP_NBRHGAMME"},
        {"TOPE", "TOPE_IdZappette"}, {"TSEC", "TSEC_Imput"},     {"TEVP", "TEVP_Imput"},
        {"TPAR", "TPAR_VerrouTempsSaisi"}};
    // Searches with == on the stored name instead of FindField, so that a name in another letter
    // case fails.
    for (const auto& [table, field] : upgrade) {
        const auto def = database.GetTableDef(table);
        EXPECT_TRUE(std::any_of(def.fields.begin(), def.fields.end(), [&](const db::FieldDef& f) { return f.name == field; }))
            << table << "." << field;
    }
    const auto names = database.TableNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "THEU_DETAIL"), names.end());
}

// Writes a row under table and field names in mixed case, finds it again under yet another
// spelling of the names and of the key's values, then tries to add the same key in lower case.
TEST_F(FreshProductionDatabase, NamesMatchWithoutRegardToCase) {
    auto database = schema::CreateProductionDatabase(dir_ / "DURVINAS.mdb");
    database.Execute("INSERT INTO theu (theu_date, THEU_CODOPE, Theu_NumAff, theu_codsec, THEU_NBRHREA) VALUES (?, ?, ?, ?, ?)",
                     {kToday, "****", "A1000", "TOL", 2.5});
    auto rs = database.OpenRecordset("Theu", db::RecordsetType::Table);
    // The index has to be chosen before Seek, which looks for its values in that index, in the
    // order of the index's fields: date, operator, number, section.
    rs.SetIndex("Primarykey");
    rs.Seek("=", {kToday, "****", "a1000", "tol"});
    // Stops here on a miss, as there would be no current row to read.
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_DOUBLE_EQ(rs["THEU_NbrHRea"].AsDouble(), 2.5);
    EXPECT_FALSE(rs["THEU_Cloture"].AsBool());  // the default of a writer that leaves it out
    // The key's text parts are compared without regard to case: a second row differing only in
    // case is refused.
    try {
        // Differs from the first row in nothing but the case of the number and section, so the key
        // A1000, TOL is met again as a1000, tol.
        database.Execute("INSERT INTO THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) VALUES (?, ?, ?, ?)",
                         {kToday, "****", "a1000", "tol"});
        // FAIL() records the failure and returns; it throws nothing, so the handler below sees
        // database errors alone. Its check of the number then tells a duplicate key from another
        // refusal.
        FAIL() << "duplicate key accepted";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.Number(), db::err::DuplicateKey);
    }
}

TEST_F(FreshProductionDatabase, TemplatesAreTheTablesCopiedToTheScratchDatabase) {
    std::set<std::string> names;
    for (const auto& t : schema::TemplateTables()) {
        names.insert(t.name);
        // No template has an index, in line with the empty index text of the TMP_ tables in the
        // catalogue.
        EXPECT_TRUE(t.indexes.empty()) << t.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"TMP_CAL", "TMP_CHA", "TMP_HTMPS", "TMP_PAYE", "TMP_PLANQ", "TMP_TRAD"}));
    // The lookup ignores letter case and returns the definition with its own spelling; an unknown
    // name gives a null pointer.
    ASSERT_NE(schema::FindProductionTable("tmp_cha"), nullptr);
    EXPECT_EQ(schema::FindProductionTable("tmp_cha")->name, "TMP_CHA");
    EXPECT_EQ(schema::FindProductionTable("TNOPE"), nullptr);
}

// Creating a production database must never replace one: the second call on the same path has to
// raise FileExists.
TEST_F(FreshProductionDatabase, RefusesAnExistingFile) {
    schema::CreateProductionDatabase(dir_ / "DURVINAS.mdb");
    try {
        schema::CreateProductionDatabase(dir_ / "DURVINAS.mdb");
        FAIL() << "an existing database was overwritten";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.Number(), db::err::FileExists);
    }
}

// ---- The demo site ---------------------------------------------------------------------------

namespace {

// Everything the checks read, loaded once per site.
struct Loaded {
    // One row of THEU. Load fills it by position, so a member added or moved here means changing
    // the initialiser there.
    struct Hours {
        db::Date date;
        std::string op, number, section, event, notes;
        // Optional, because a Null is not a zero here: some checks ask for rows whose hours done
        // or planned are Null.
        std::optional<double> done, planned;
        // eventNull is kept beside the text of event, which could not tell a Null from an empty
        // string.
        bool closed = false, eventNull = false;
    };
    db::Date today;
    std::vector<Hours> hours;
    // Load puts these codes in upper case, except inactive and orders, which stay as stored. A
    // lookup in one of the others must fold its key with Upper first or it can miss.
    std::set<std::string> operators, inactive, sections, events, orders, jobs, articles, routedArticles;
    std::map<std::string, std::string> jobState;
    // The vehicles a job announces in TAFF_QTE and the lines it really has in TAFF_DETAIL, both
    // under the job number in upper case. A job without lines has no entry in jobLines.
    std::map<std::string, int> jobVehicles, jobLines;
    std::set<std::string> blockedStates;
    // In date order, which lets the checks take the first and last entries as the calendar's
    // bounds.
    std::vector<std::pair<db::Date, double>> calendar;
    // One row of TPALUSK. While hasEnd is false, end is a default date that means nothing.
    struct Op {
        std::string op, number, section;
        bool hasEnd = false;
        db::Date start, end;  // days
    };
    std::vector<Op> inProgress;
    std::vector<std::pair<std::string, std::string>> orderArticles;  // article, variant
    std::set<std::string> closedOrders;
    std::set<std::pair<std::string, std::string>> routings;           // article, variant (upper case)
    std::set<std::string> flatRateArticles;
    // Kept as stored and not folded, as checks look at their letter case, their length or an
    // apostrophe in them.
    std::vector<std::string> operatorCodes, operatorNames, eventCodes;
    // Empty for a Null capacity. The section "*" is left out, so that it cannot stand in for a
    // real section without capacity.
    std::vector<std::optional<double>> capacities;
    int jobsWithoutDelivery = 0, jobsDelivered = 0;
};

std::string Text(const db::Recordset& rs, const char* f) { return rs.Get(f).AsText(); }

// Reads the production, commercial and stock databases once and copies what the checks need. The
// result holds no recordset or open database, so it can be used after the files are closed.
Loaded Load(const make_site::Site& site) {
    Loaded l;
    l.today = site.today;
    auto prod = db::Database::Open(site.productionDb);
    for (auto rs = prod.OpenRecordset("THEU", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        // The two empty braces leave done and planned unset; the lines below fill them when the
        // fields are not Null.
        Loaded::Hours h{rs["THEU_Date"].AsDate(), Text(rs, "THEU_CodOpe"), Text(rs, "THEU_NumAff"),
                        Text(rs, "THEU_CodSec"), Text(rs, "THEU_EvenPaye"), Text(rs, "THEU_Notes"), {}, {},
                        rs["THEU_Cloture"].AsBool(), rs["THEU_EvenPaye"].IsNull()};
        if (!rs["THEU_NbrHRea"].IsNull()) h.done = rs["THEU_NbrHRea"].AsDouble();
        if (!rs["THEU_NbrHPlan"].IsNull()) h.planned = rs["THEU_NbrHPlan"].AsDouble();
        l.hours.push_back(h);
    }
    for (auto rs = prod.OpenRecordset("TOPE", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        l.operators.insert(Upper(Text(rs, "TOPE_CodOpe")));
        l.operatorCodes.push_back(Text(rs, "TOPE_CodOpe"));
        l.operatorNames.push_back(Text(rs, "TOPE_NomOpe"));
        if (!rs["TOPE_Actif"].AsBool()) l.inactive.insert(Text(rs, "TOPE_CodOpe"));
    }
    for (auto rs = prod.OpenRecordset("TSEC", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        l.sections.insert(Upper(Text(rs, "TSEC_CodSec")));
        if (Text(rs, "TSEC_CodSec") != "*")
            l.capacities.push_back(rs["TSEC_capa"].IsNull() ? std::nullopt : std::optional(rs["TSEC_capa"].AsDouble()));
    }
    for (auto rs = prod.OpenRecordset("TEVP", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        l.events.insert(Upper(Text(rs, "TEVP_Code")));
        l.eventCodes.push_back(Text(rs, "TEVP_Code"));
    }
    for (auto rs = prod.OpenRecordset("TOFA", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        l.orders.insert(Text(rs, "TOFA_NumOF"));
        // Article and variant are kept together and as stored; whoever compares them with routings
        // has to fold both.
        l.orderArticles.push_back({Text(rs, "TOFA_CodArt"), Text(rs, "TOFA_VarGam")});
        // An order counts as closed as soon as this field is not Null, whatever its value.
        if (!rs["TOFA_EtatCloture"].IsNull()) l.closedOrders.insert(Text(rs, "TOFA_NumOF"));
    }
    for (auto rs = prod.OpenRecordset("TGAM", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        l.routedArticles.insert(Upper(Text(rs, "TGAM_CodArt")));
        l.routings.insert({Upper(Text(rs, "TGAM_CodArt")), Upper(Text(rs, "TGAM_VarGam"))});
    }
    for (auto rs = prod.OpenRecordset("SELECT * FROM TCAL ORDER BY TCAL_DATE", db::RecordsetType::Snapshot); !rs.EOF();
         rs.MoveNext())
        l.calendar.push_back({rs["TCAL_DATE"].AsDate(), rs["TCAL_TxActiv"].AsDouble()});
    for (auto rs = prod.OpenRecordset("TPALUSK", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext())
        l.inProgress.push_back({Text(rs, "CODOPE"), Text(rs, "AFFOF"), Text(rs, "CODSEC"), !rs["DATFIN"].IsNull(),
                                rs["DATDEB"].AsDate(), rs["DATFIN"].IsNull() ? db::Date{} : rs["DATFIN"].AsDate()});

    auto com = db::Database::Open(site.commercialDb);
    for (auto rs = com.OpenRecordset("TAFF", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        const auto n = Upper(Text(rs, "TAFF_NumAff"));
        l.jobs.insert(n);
        l.jobState[n] = Text(rs, "TAFF_Etat");
        l.jobVehicles[n] = static_cast<int>(rs["TAFF_QTE"].AsInt());
        // The test gives 0 or 1, so the sum counts the jobs with no planned delivery date; the
        // next line counts those with a date of actual exit in the same way.
        l.jobsWithoutDelivery += rs["TAFF_DatlivrPrev"].IsNull();
        l.jobsDelivered += !rs["TAFF_DatSortieEff"].IsNull();
    }
    // The map creates a missing entry at 0 before adding, so a job's first line makes 1.
    for (auto rs = com.OpenRecordset("TAFF_DETAIL", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext())
        ++l.jobLines[Upper(Text(rs, "TAFF_DETAIL_NumAff"))];
    for (auto rs = com.OpenRecordset("TETAT", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext())
        if (rs["TETAT_Bloque_Palusk"].AsBool()) l.blockedStates.insert(Text(rs, "TETAT_CODE"));

    auto stock = db::Database::Open(site.stockDb);
    for (auto rs = stock.OpenRecordset("TARTI", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        l.articles.insert(Upper(Text(rs, "TARTI_CODART")));
        // The sub-type FOR marks a flat-rate article.
        if (Text(rs, "TARTI_SOUS_TYPE") == "FOR") l.flatRateArticles.insert(Upper(Text(rs, "TARTI_CODART")));
    }
    return l;
}

// Tells what a number of THEU refers to by its first character: a digit is an order (999999), "*"
// a payroll event (*CP), and the rest are taken as jobs (A1000). An empty number is neither of the
// first two, so it is looked up as a job and fails.
bool IsOrder(const std::string& n) { return !n.empty() && std::isdigit(static_cast<unsigned char>(n[0])); }
bool IsEvent(const std::string& n) { return !n.empty() && n[0] == '*'; }

// A condition with a name, which is what a failing test prints. Kept as data, the same list can be
// run over several sites.
struct Check {
    const char* name;
    std::function<bool(const Loaded&)> holds;
};

// True for an empty list, so the demo test first asserts that there are hours; Any below is false
// for one.
template <class P>
bool All(const std::vector<Loaded::Hours>& h, P p) { return std::all_of(h.begin(), h.end(), p); }
template <class P>
bool Any(const std::vector<Loaded::Hours>& h, P p) { return std::any_of(h.begin(), h.end(), p); }

// The conditions that must hold for a site generated on whatever day: the demo test and the test
// of other days both run them. Dates are therefore measured from the site's own today and never
// from a fixed day. What is expected of the one demo site alone belongs in the test of special
// rows further down.
const std::vector<Check>& Invariants() {
    static const std::vector<Check> checks{
        {"every operator of THEU is in TOPE",
         [](const Loaded& l) { return All(l.hours, [&](auto& h) { return l.operators.count(Upper(h.op)) > 0; }); }},
        // The planning board's cases: one planned row on a section code missing from TSEC (XYZ)
        // and one on an order missing from TOFA (999999).
        {"every section of THEU is in TSEC but the planning board's XYZ",
         [](const Loaded& l) {
             return All(l.hours, [&](auto& h) { return h.section == "XYZ" || l.sections.count(Upper(h.section)) > 0; });
         }},
        {"THEU keys are unique, letter case ignored",
         [](const Loaded& l) {
             // Rebuilds the table's key by hand. The bar keeps the parts from running together,
             // and insert() reports a key already met by returning false in second.
             std::set<std::string> keys;
             for (const auto& h : l.hours)
                 if (!keys.insert(h.date.Iso() + "|" + Upper(h.op) + "|" + Upper(h.number) + "|" + Upper(h.section)).second)
                     return false;
             return true;
         }},
        {"no hours done after today",
         [](const Loaded& l) { return All(l.hours, [&](auto& h) { return h.date <= l.today || h.done.value_or(0) == 0; }); }},
        {"planned rows ahead",
         [](const Loaded& l) { return Any(l.hours, [&](auto& h) { return h.date > l.today && h.planned.value_or(0) > 0; }); }},
        {"every row ahead is planned",
         [](const Loaded& l) { return All(l.hours, [&](auto& h) { return h.date <= l.today || h.planned.value_or(0) > 0; }); }},
        {"done rows behind",
         [](const Loaded& l) { return Any(l.hours, [&](auto& h) { return h.date < l.today && h.done.value_or(0) > 0; }); }},
        {"hours over the last four months",
         [](const Loaded& l) {
             // There must be hours done at least 110 days back and no row more than 125 days back.
             // For 18 March 2026 that means some on or before 28 November 2025 and none before 13
             // November.
             return Any(l.hours, [&](auto& h) { return h.date.days <= l.today.days - 110 && h.done; }) &&
                    All(l.hours, [&](auto& h) { return h.date.days >= l.today.days - 125; });
         }},
        {"planned hours over the next two months",
         [](const Loaded& l) {
             // The same on the other side: something planned 50 days ahead or later, nothing
             // beyond 63. From 18 March 2026 these are 7 May and 20 May.
             return Any(l.hours, [&](auto& h) { return h.date.days >= l.today.days + 50 && h.planned; }) &&
                    All(l.hours, [&](auto& h) { return h.date.days <= l.today.days + 63; });
         }},
        {"event rows: \"*\" + code, section \"*\", code in TEVP",
         [](const Loaded& l) {
             return All(l.hours, [&](auto& h) {
                 // The rule works both ways: a row that is not an event must not use the section
                 // "*".
                 if (!IsEvent(h.number)) return h.section != "*";
                 // An imported row keeps its blanks ("*ABS  ", "ABS ").
                 return h.section == "*" && Trim(h.event) == Trim(h.number.substr(1)) &&
                        l.events.count(Upper(Trim(h.event))) > 0;
             });
         }},
        {"payroll events congés payés, maladie, formation booked",
         [](const Loaded& l) {
             // Compared with the whole number as stored, with no trimming or folding.
             for (const char* e : {"*CP", "*MAL", "*FOR"})
                 if (!Any(l.hours, [&](auto& h) { return h.number == e; })) return false;
             return true;
         }},
        {"orders of THEU are in TOFA but the planning board's 999999",
         [](const Loaded& l) {
             return All(l.hours, [&](auto& h) {
                // Rows that are not orders pass here; the conditions on events and on jobs judge
                // them.
                return !IsOrder(h.number) || h.number == "999999" || l.orders.count(h.number) > 0;
            });
         }},
        {"jobs of THEU are in TAFF (vehicle suffix left out)",
         [](const Loaded& l) {
             return All(l.hours, [&](auto& h) {
                 // The first five characters are the job and the rest names a vehicle: A1000-01 is
                 // looked up as A1000.
                 return IsOrder(h.number) || IsEvent(h.number) || l.jobs.count(Upper(h.number.substr(0, 5))) > 0;
             });
         }},
        {"a vehicle of a multi-vehicle job is booked, and the job has its vehicle lines",
         [](const Loaded& l) {
             return Any(l.hours, [&](auto& h) {
                 // Five characters of job, a hyphen at index 5, two more characters: eight in all.
                 if (h.number.size() != 8 || h.number[5] != '-') return false;
                 const auto job = Upper(h.number.substr(0, 5));
                 // The job must announce at least two vehicles and have exactly that many lines.
                 // at() throws for a job that TAFF does not have, but jobLines is asked with count
                 // first, since a job may have no lines.
                 return l.jobVehicles.at(job) >= 2 && l.jobLines.count(job) &&
                        l.jobLines.at(job) == l.jobVehicles.at(job);
             });
         }},
        {"unassigned planned hours ahead",
         [](const Loaded& l) {
             return Any(l.hours, [&](auto& h) { return h.op == "****" && h.date > l.today && h.planned; });
         }},
        {"closed rows", [](const Loaded& l) { return Any(l.hours, [](auto& h) { return h.closed; }); }},
        {"an empty row for the purge",
         [](const Loaded& l) {
             // A Null counts as 0 here, so a row with both hours Null is also an empty one.
             return Any(l.hours, [](auto& h) { return h.done.value_or(0) == 0 && h.planned.value_or(0) == 0; });
         }},
        {"terminal notes hh:mm-hh:mm",
         [](const Loaded& l) {
             // "08:00-12:00" has 11 characters, with a colon at index 2 and the hyphen at 5.
             return Any(l.hours, [](auto& h) { return h.notes.size() == 11 && h.notes[2] == ':' && h.notes[5] == '-'; });
         }},
        {"an inactive operator", [](const Loaded& l) { return !l.inactive.empty(); }},
        {"jobs in states S, F, V and a blocked state",
         [](const Loaded& l) {
             std::set<std::string> states;
             for (const auto& [n, s] : l.jobState) states.insert(s);
             // Another state than S has to be blocked, and a job has to be in it: states holds
             // what the jobs use, not what TETAT lists.
             bool blocked = std::any_of(states.begin(), states.end(), [&](auto& s) { return s != "S" && l.blockedStates.count(s); });
             return states.count("S") && states.count("F") && states.count("V") && blocked;
         }},
        {"orders make articles of the stock; routings are of stock articles",
         [](const Loaded& l) {
             // The routed articles are already in upper case from Load, while the orders' articles
             // still have to be folded.
             return std::all_of(l.orderArticles.begin(), l.orderArticles.end(),
                                [&](auto& a) { return l.articles.count(Upper(a.first)) > 0; }) &&
                    std::all_of(l.routedArticles.begin(), l.routedArticles.end(),
                                [&](auto& a) { return l.articles.count(a) > 0; });
         }},
        {"calendar from the 1st of January of last year to six months ahead",
         [](const Loaded& l) {
             // The first entry may fall up to the 5th, as the first days of January may have no
             // row. The end lies between 175 and 186 days ahead, about six months.
             const auto first = l.calendar.front().first, last = l.calendar.back().first;
             return first.Year() == l.today.Year() - 1 && first.Month() == 1 && first.Day() <= 5 &&
                    last.days >= l.today.days + 175 && last.days <= l.today.days + 186;
         }},
        {"calendar: a day at rate 0, a worked Saturday, a weekday gap",
         [](const Loaded& l) {
             bool zero = false, saturday = false, gap = false;
             std::set<int> days;
             for (const auto& [d, r] : l.calendar) {
                 zero |= r == 0;
                 // Weekday() counts from Sunday as 1, so Saturday is 7 and Monday to Friday are 2
                 // to 6.
                 saturday |= d.Weekday() == 7;
                 days.insert(d.days);
             }
             // Looks for a weekday without a row within 60 days of today. It has to walk the days
             // one by one, as a missing day leaves nothing in the calendar to find.
             for (int d = l.today.days - 60; d < l.today.days + 60; ++d) {
                 const auto wd = db::Date{d, 0}.Weekday();
                 gap |= wd >= 2 && wd <= 6 && !days.count(d);
             }
             return zero && saturday && gap;
         }},
        {"operations in progress: open rows, other-source segments, presence rows",
         [](const Loaded& l) {
             // One flag for each kind of row wanted; a kind found once is enough. Segments are
             // told from bare event codes by the length of the number, five characters or more.
             bool open = false, segment = false, in = false, out = false, bare = false;
             for (const auto& p : l.inProgress) {
                 open |= !p.hasEnd;
                 segment |= p.hasEnd && p.number.size() >= 5;
                 in |= p.number == "/E/";
                 out |= p.number == "/S/";
                 bare |= p.hasEnd && p.number == "FOR";
             }
             return open && segment && in && out && bare;
         }},
        {"operations in progress name known operators and sections",
         [](const Loaded& l) {
             return std::all_of(l.inProgress.begin(), l.inProgress.end(), [&](auto& p) {
                 // A row may leave its section empty, but its operator must be known.
                 return l.operators.count(Upper(p.op)) && (p.section.empty() || l.sections.count(Upper(p.section)));
             });
         }},
    };
    return checks;
}

// Writes the result of a query as text, one line a row with a bar after each field, so that two
// databases compare as two strings. The query should sort its rows, or equal data could come out
// in another order.
std::string Dump(const fs::path& file, const char* sql) {
    auto database = db::Database::Open(file);
    std::string out;
    for (auto rs = database.OpenRecordset(sql, db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        for (int i = 0; i < rs.FieldCount(); ++i) out += rs.Get(i).AsText() + "|";
        out += "\n";
    }
    return out;
}

std::string ReadFile(const fs::path& p) {
    // Binary mode keeps CR LF as it is on disk, which the tests of the settings and of the import
    // file rely on. A file that cannot be opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo with nothing set but folder and day; the tests change the returned options for the
// variants they want.
make_site::Options Demo(const fs::path& dir) {
    make_site::Options o;
    o.dir = dir;
    o.today = kToday;
    return o;
}

}  // namespace

// One demo site shared by the checks that only read it.
class DemoSite : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The site is generated into the folder, then read
    // into loaded_, so each step needs the one before; the members are static because this
    // function is.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<support::TempDir>("schema_demo");
        site_ = std::make_unique<make_site::Site>(make_site::MakeSite(Demo(dir_->path())));
        loaded_ = std::make_unique<Loaded>(Load(*site_));
    }
    static void TearDownTestSuite() {
        // The reverse of the set-up, with the folder let go last, after the objects that describe
        // its files.
        loaded_.reset();
        site_.reset();
        dir_.reset();
    }
    static inline std::unique_ptr<support::TempDir> dir_;
    static inline std::unique_ptr<make_site::Site> site_;
    static inline std::unique_ptr<Loaded> loaded_;
};

TEST_F(DemoSite, EveryDatabaseHoldsTheTablesOfTheCatalogue) {
    const std::vector<std::pair<fs::path, const char*>> files{
        {site_->productionDb, "production"}, {site_->pathsDb, "paths"},         {site_->commercialDb, "commercial"},
        {site_->stockDb, "stock"},           {site_->purchasingDb, "purchasing"}, {site_->translationDb, "translation"},
        {site_->releaseNotesDb, "notes"}};
    for (const auto& [file, which] : files) {
        // Opened read only and shared, since the other tests of the suite use the same files.
        auto database = db::Database::Open(file, {.exclusive = false, .readOnly = true});
        ExpectDatabaseHoldsExactly(database, which);
    }
}

TEST_F(DemoSite, LaysOutTheFoldersAndFiles) {
    EXPECT_TRUE(fs::is_directory(site_->workDir));
    // The working folder must exist and be empty: the settings and the paths database are looked
    // for one level up.
    EXPECT_TRUE(fs::is_empty(site_->workDir));
    EXPECT_EQ(site_->workDir.parent_path(), site_->dir);  // settings and paths in the working folder's parent
    EXPECT_TRUE(fs::exists(site_->dir / "MALTRESO.ini"));
    EXPECT_TRUE(fs::exists(site_->dir / "DBPATH.MDB"));
    for (const char* f : {"DURVINAS.mdb", "PELSTRA.mdb", "FARNOLIS.mdb", "SUVELIAN.mdb", "BDTRAD.MDB", "IMPORT_TMPS.ASC"})
        EXPECT_TRUE(fs::exists(site_->dir / "DATA" / f)) << f;
    // The release notes are read at "c:\MALTRESO\EvolutionV95.MDB": drive C: stands for the site
    // folder when the settings give it no folder of its own.
    EXPECT_EQ(site_->releaseNotesDb, site_->dir / "MALTRESO" / "EvolutionV95.MDB");
    // Asks the program's own path mapping, with the site folder standing for the drive, and
    // expects the very file the generator wrote.
    EXPECT_EQ(sys::MapWindowsPath("c:\\MALTRESO\\EvolutionV95.MDB", {{}, site_->dir.string()}),
              site_->releaseNotesDb.string());
    EXPECT_TRUE(fs::exists(site_->releaseNotesDb));
    EXPECT_FALSE(fs::exists(site_->dir / "DATA" / "EvolutionV95.MDB"));
    EXPECT_EQ(ReadFile(site_->settingsFile).find("LECTEUR_"), std::string::npos);
}

TEST_F(DemoSite, PathsTableNamesEveryProductWithThisMachinesFolders) {
    auto database = db::Database::Open(site_->pathsDb, {.exclusive = false, .readOnly = true});
    auto rs = database.OpenRecordset("TPATH", db::RecordsetType::Table);
    // The index puts the rows in order of code, which the last lines need to take the lowest code
    // as the first row.
    rs.SetIndex("PrimaryKey");
    std::map<int, std::string> files;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        const std::string folder = rs["TPATH_path"].AsText();
        const std::string file = rs["TPATH_NOMMDB"].AsText();
        EXPECT_TRUE(fs::path(folder).is_absolute()) << folder;
        EXPECT_EQ(folder.back(), '/');
        // There is no separator added between the two, which is why the folder has to end with a
        // slash.
        EXPECT_TRUE(fs::exists(folder + file)) << folder + file;  // folder and file joined as they stand
        files[static_cast<int>(rs["TPATH_CODE"].AsInt())] = file;
    }
    // DURVINAS.mdb stands under codes 3 and 6, and code 4 has no row: five rows for four files.
    EXPECT_EQ(files, (std::map<int, std::string>{{1, "FARNOLIS.mdb"}, {2, "PELSTRA.mdb"}, {3, "DURVINAS.mdb"},
                                                 {5, "SUVELIAN.mdb"}, {6, "DURVINAS.mdb"}}));
    // The lowest code gives the translation folder: BDTRAD.MDB must be there.
    rs.MoveFirst();
    EXPECT_TRUE(fs::exists(rs["TPATH_path"].AsText() + "BDTRAD.MDB"));
}

TEST_F(DemoSite, SettingsFileChoosesNoLanguage) {
    const std::string ini = ReadFile(site_->settingsFile);
    // rfind with position 0 tries the very start of the text and nowhere else, so LANGUE must be
    // the first line.
    EXPECT_EQ(ini.rfind("LANGUE=0\r\n", 0), 0u) << ini;
    EXPECT_EQ(ini.find("\r\n\r\n"), std::string::npos) << "an empty line would end the settings";
    auto database = db::Database::Open(site_->translationDb);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TTRAD"), 0);
}

TEST_F(DemoSite, GeneratedDataHoldsItsInvariants) {
    // Without rows, the conditions of the form "every row is" would hold for nothing.
    ASSERT_FALSE(loaded_->hours.empty());
    for (const auto& c : Invariants()) EXPECT_TRUE(c.holds(*loaded_)) << c.name;
}

TEST_F(DemoSite, ReadsLikeAWorkshop) {
    auto database = db::Database::Open(site_->productionDb);
    for (const char* label : {"Tôlerie", "Peinture", "Mécanique", "Sellerie"})
        EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TSEC WHERE TSEC_LibSec = ?", {label}), 1) << label;
    for (const char* label : {"Congés payés", "Maladie", "Formation"})
        EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TEVP WHERE TEVP_Libelle = ?", {label}), 1) << label;
    // Loose lower bounds: this test is about the site looking real, and the exact counts are
    // checked with the volumes.
    EXPECT_GE(Count(database, "SELECT COUNT(*) FROM TOPE WHERE TOPE_Actif = True"), 10);
    EXPECT_GE(Count(database, "SELECT COUNT(*) FROM TGAM"), 40);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TPAR"), 1);
    auto com = db::Database::Open(site_->commercialDb);
    EXPECT_EQ(Count(com, "SELECT COUNT(*) FROM TAFF WHERE TAFF_NatVeh IS NULL OR TAFF_NomClient IS NULL"), 0);
}

TEST_F(DemoSite, TemplatesAreEmpty) {
    auto database = db::Database::Open(site_->productionDb);
    for (const auto& t : schema::TemplateTables())
        EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM " + t.name), 0) << t.name;
}

// The data must come out the same on every platform: the generator is splitmix64.
TEST(Random, IsSplitMix64) {
    make_site::Random r(0);
    // The first two values that splitmix64 gives for seed 0. The standard library's distributions
    // may differ from one platform to another, so drawing from Between and Unit keeps the data the
    // same.
    EXPECT_EQ(r.Next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(r.Next(), 0x6E789E6AA1B965F4ull);
    for (int i = 0; i < 1000; ++i) {
        // Between includes both ends; Unit includes 0 but not 1.
        const int v = r.Between(-3, 3);
        EXPECT_TRUE(v >= -3 && v <= 3);
        const double u = r.Unit();
        EXPECT_TRUE(u >= 0 && u < 1);
    }
}

TEST_F(DemoSite, HasThreeProfilesWithHiddenAndReadOnlyItems) {
    auto database = db::Database::Open(site_->productionDb);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZPR2"), 3);
    for (auto rs = database.OpenRecordset("TZPR2", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        const std::string profile = rs["TZPR_PROFIL"].AsText(), stored = rs["TZPR_MDP"].AsText();
        // A profile that is neither of the two named here is tried with the workshop's password,
        // so a fourth profile would need its own branch.
        const std::string password = profile == make_site::kDemoProfileAdmin     ? make_site::kDemoPasswordAdmin
                                     : profile == make_site::kDemoProfileConsult ? make_site::kDemoPasswordConsult
                                                                                 : make_site::kDemoPasswordWorkshop;
        EXPECT_EQ(stored.find(password), std::string::npos);  // a hash, never the letters
        EXPECT_TRUE(core::Password_Matches(stored, password)) << profile;
        // A wrong password must be refused too, or a check that accepts everything would pass the
        // line above.
        EXPECT_FALSE(core::Password_Matches(stored, "QUOZ")) << profile;
    }
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZMN2 WHERE TZMN_PROFIL = 'ADMIN' AND TZMN_ACCES = 2"), 28);
    // Of the 28 menu rows of this profile, one has access 0 and six have access 1, which leaves 21
    // with another value.
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZMN2 WHERE TZMN_PROFIL = 'ATELIER'"), 28);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZMN2 WHERE TZMN_PROFIL = 'ATELIER' AND TZMN_ACCES = 0 AND "
                              "TZMN_NOM = 'M_RESTAURE'"), 1);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZMN2 WHERE TZMN_PROFIL = 'ATELIER' AND TZMN_ACCES = 0"), 1);
    for (const char* item : {"M_TAB_EVP", "M_GAMM", "M_SECUR", "M_PARAM", "M_MACROS", "M_PLAN_MAN"})
        EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZMN2 WHERE TZMN_PROFIL = 'ATELIER' AND TZMN_ACCES = 1 AND "
                                  "TZMN_NOM = ?", {item}), 1) << item;
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZMN2 WHERE TZMN_PROFIL = 'ATELIER' AND TZMN_ACCES = 1"), 6);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZCH2 WHERE TZCH_PROFIL = 'ATELIER'"), 8);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZCH2 WHERE TZCH_ACCES = 0"), 1);
    // Consultation: the hours windows' items each marked read only, none hidden.
    for (const char* item : {"M_TMPS_MAN", "M_LISTHEU", "M_TMPS_IMPORT_CODBAR", "M_TMPS_IMPORT_ASCII", "M_POINTEUSE",
                             "M_ARCHIVE", "M_RESTAURE"})
        EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZMN2 WHERE TZMN_PROFIL = 'CONSULT' AND TZMN_ACCES = 1 AND TZMN_NOM = ?",
                        {item}),
                  1)
            << item;
    // With no row at another value, none of this profile's items can be hidden, which would be
    // access 0.
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZMN2 WHERE TZMN_PROFIL = 'CONSULT' AND TZMN_ACCES <> 1"), 0);
}

// The volumes of the catalogue's sample data set, table by table.
TEST_F(DemoSite, HasTheVolumesOfTheSampleDataSet) {
    // The expected number of rows of one table, as a range with both ends included; equal ends ask
    // for an exact count.
    struct Volume {
        // A pointer to a member of Site and not a path, so the table below can name a file without
        // looking at a particular site.
        fs::path make_site::Site::*file;
        const char* table;
        long low, high;
    };
    using S = make_site::Site;
    // Exact counts but for TCAL and THEU, whose ranges leave room for some variation.
    const Volume volumes[] = {
        {&S::pathsDb, "TPATH", 5, 5},          {&S::productionDb, "TPAR", 1, 1},
        {&S::productionDb, "TZPR2", 3, 3},     {&S::productionDb, "TZMN2", 84, 84},
        {&S::productionDb, "TZCH2", 8, 8},     {&S::productionDb, "TMACRO", 4, 4},
        {&S::productionDb, "TOPE", 14, 14},    {&S::productionDb, "TSEC", 7, 7},
        {&S::productionDb, "TEVP", 6, 6},      {&S::productionDb, "TCAL", 400, 560},
        {&S::productionDb, "TGAM", 41, 41},    {&S::productionDb, "THEU", 2300, 3000},
        {&S::productionDb, "THEU_DETAIL", 0, 0}, {&S::productionDb, "TPALUSK", 44, 44},
        {&S::productionDb, "TOFA", 30, 30},    {&S::commercialDb, "TAFF", 40, 40},
        {&S::commercialDb, "TAFF_DETAIL", 6, 6}, {&S::commercialDb, "TAFS", 8, 8},
        {&S::commercialDb, "TETAT", 5, 5},     {&S::commercialDb, "TPAR", 1, 1},
        {&S::commercialDb, "TTYP", 4, 4},      {&S::commercialDb, "TIMP", 5, 5},
        {&S::stockDb, "TPARA", 1, 1},          {&S::stockDb, "TARTI", 41, 41},
        {&S::stockDb, "TFAM", 3, 3},           {&S::stockDb, "TFAM_DETAIL", 6, 6},
        {&S::stockDb, "TMVTS", 0, 0},          {&S::stockDb, "TARTIS", 0, 0},
        {&S::stockDb, "TSite", 1, 1},          {&S::purchasingDb, "TFOU", 8, 8},
        {&S::translationDb, "TTRAD", 0, 0},    {&S::releaseNotesDb, "TNUMAPPLI", 2, 2},
        {&S::releaseNotesDb, "TEVOLUTION", 10, 10},
    };
    for (const auto& v : volumes) {
        // The parentheses give the Site itself, to which the member pointer is applied; unique_ptr
        // has no ->* operator.
        auto database = db::Database::Open((*site_).*v.file, {.exclusive = false, .readOnly = true});
        const long n = Count(database, std::string("SELECT COUNT(*) FROM ") + v.table);
        EXPECT_TRUE(n >= v.low && n <= v.high) << v.table << ": " << n;
    }
    auto prod = db::Database::Open(site_->productionDb, {.exclusive = false, .readOnly = true});
    const long ahead = Count(prod, "SELECT COUNT(*) FROM THEU WHERE THEU_Date > ?", {site_->today});
    EXPECT_TRUE(ahead >= 200 && ahead <= 400) << ahead;
    // These 12, the operator "****" and the inactive one of the next line make the 14 rows of
    // TOPE.
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TOPE WHERE TOPE_Actif = True AND TOPE_CodOpe <> '****'"), 12);
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TOPE WHERE TOPE_Actif = False"), 1);
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TPALUSK WHERE DATFIN IS NULL"), 4);
    auto com = db::Database::Open(site_->commercialDb, {.exclusive = false, .readOnly = true});
    EXPECT_EQ(Count(com, "SELECT COUNT(*) FROM TETAT WHERE TETAT_Bloque_Palusk = True"), 1);
    // The two jobs with several vehicles.
    EXPECT_EQ(Count(com, "SELECT COUNT(*) FROM TAFF WHERE TAFF_QTE > 1"), 2);
    EXPECT_EQ(Count(com, "SELECT COUNT(*) FROM TPAR WHERE TPAR_AFFUSER1_LIB IS NOT NULL OR TPAR_AFFUSER2_LIB IS NOT NULL"), 1);
}

// The special rows the sample data set must hold, for the windows and prints to show them.
TEST_F(DemoSite, HoldsTheSpecialRowsOfTheSampleDataSet) {
    const Loaded& l = *loaded_;
    auto anyHours = [&](auto p) { return Any(l.hours, p); };
    // Kept out of Invariants() because that list is also run on sites of other days, and these
    // rows are asked of this demo site alone.
    const std::vector<Check> checks{
        {"an operator code in lower case",
         [](const Loaded& l) {
             // A code that changes when put in upper case has a lower-case letter in it.
             return std::any_of(l.operatorCodes.begin(), l.operatorCodes.end(),
                                [](auto& c) { return c != Upper(c) && c.size() == 4; });
         }},
        {"a name with an apostrophe",
         [](const Loaded& l) {
             return std::any_of(l.operatorNames.begin(), l.operatorNames.end(),
                                [](auto& n) { return n.find('\'') != std::string::npos; });
         }},
        {"a section with no capacity",
         [](const Loaded& l) {
             return std::any_of(l.capacities.begin(), l.capacities.end(), [](auto& c) { return !c || *c == 0; });
         }},
        {"payroll-event codes of 2 to 4 characters, both ends",
         [](const Loaded& l) {
             std::set<std::size_t> sizes;
             for (const auto& c : l.eventCodes) sizes.insert(c.size());
             // The set is sorted, so its first and last entries are the shortest and the longest
             // length.
             return sizes.count(2) && sizes.count(4) && *sizes.begin() >= 2 && *sizes.rbegin() <= 4;
         }},
        {"routings in two variants, one of a flat-rate article",
         [](const Loaded& l) {
             std::set<std::string> variants;
             bool flat = false;
             for (const auto& [a, v] : l.routings) {
                 variants.insert(v);
                 flat |= l.flatRateArticles.count(a) > 0;
             }
             // Exactly two variants over the whole table, and at least one routing whose article
             // is flat-rate.
             return variants.size() == 2 && flat;
         }},
        {"a closed order and orders without a routing",
         [](const Loaded& l) {
             return !l.closedOrders.empty() &&
                    std::any_of(l.orderArticles.begin(), l.orderArticles.end(), [&](auto& a) {
                        // The pair is looked up as a whole: an article that has a routing in
                        // another variant still counts as without one.
                        return !l.routings.count({Upper(a.first), Upper(a.second)});
                    });
         }},
        {"a job without a delivery date, delivered jobs",
         [](const Loaded& l) { return l.jobsWithoutDelivery == 1 && l.jobsDelivered > 0; }},
        {"a vehicle line in the terminal's form (any 3 characters)",
         [](const Loaded& l) {
             return Any(l.hours, [&](auto& h) {
                 const auto job = Upper(h.number.substr(0, 5));
                 // The counterpart of the hyphen form: any other character at index 5. count comes
                 // before at, which would throw for a number that is not a job.
                 return h.number.size() == 8 && h.number[5] != '-' && l.jobVehicles.count(job) &&
                        l.jobVehicles.at(job) > 1;
             });
         }},
        {"job rows with a Null and with an empty THEU_EvenPaye",
         [](const Loaded& l) {
             // Two ways of storing no event, both needed: the field Null in one row and an empty
             // string in another.
             return Any(l.hours, [](auto& h) { return !IsEvent(h.number) && h.eventNull; }) &&
                    Any(l.hours, [](auto& h) { return !IsEvent(h.number) && !h.eventNull && h.event.empty(); });
         }},
        {"done rows with Null hours planned, planned rows with Null hours done",
         [](const Loaded& l) {
             return Any(l.hours, [](auto& h) { return h.done && !h.planned; }) &&
                    Any(l.hours, [](auto& h) { return !h.done && h.planned; });
         }},
        {"the imported absence \"*ABS  \" with the event \"ABS \"",
         [](const Loaded& l) {
             // Compared with the blanks in place: the number must be six characters long and the
             // event four.
             return Any(l.hours, [](auto& h) { return h.number == "*ABS  " && h.event == "ABS " && h.section == "*"; });
         }},
        {"other-source segments across midnight and bare event codes",
         [](const Loaded& l) {
             bool night = false, bare = false;
             for (const auto& p : l.inProgress) {
                 // A segment that crosses midnight ends on the day after its start; times of day
                 // are not looked at.
                 night |= p.hasEnd && p.end.days == p.start.days + 1;
                 bare |= p.hasEnd && p.number.size() < 5 && p.number != "/E/" && p.number != "/S/";
             }
             return night && bare;
         }},
        {"other-source rows over a week",
         [](const Loaded& l) {
             std::set<int> days;
             for (const auto& p : l.inProgress)
                 if (p.hasEnd) days.insert(p.start.days);
             // Starts on at least five different days that lie at most nine apart. The size is
             // tested first, so the ends of an empty set are never read.
             return days.size() >= 5 && *days.rbegin() - *days.begin() <= 9;
         }},
    };
    for (const auto& c : checks) EXPECT_TRUE(c.holds(l)) << c.name;
    EXPECT_TRUE(anyHours([](auto& h) { return h.op == "****"; }));
}

// A month archived before the period: the hours table alone, without key, none of its days still in
// THEU, every section known, every operator known but the one who has left (three rows).
// The periods planned late on "****" before this week (what "&Recaler" moves) are on numbers
// nothing was ever done on: the numbers are chosen from what the hours written before them hold.
TEST_F(DemoSite, LatePeriodsAreOnNumbersWithNoHoursDone) {
    auto database = db::Database::Open(site_->productionDb, {.exclusive = false, .readOnly = true});
    // Steps back to the Monday of the current week, staying put if today is one: Wednesday 18
    // March 2026 gives the 16th. Rows of that Monday itself are not late.
    db::Date monday = site_->today;
    while (monday.Weekday() != 2) monday = monday.AddDays(-1);
    std::vector<std::string> late;
    for (auto rs = database.OpenRecordset("SELECT DISTINCT THEU_NumAff FROM THEU WHERE THEU_CodOpe = '****' AND "
                                          "THEU_Date < ? ORDER BY THEU_NumAff",
                                          db::RecordsetType::Snapshot, {monday});
         !rs.EOF(); rs.MoveNext())
        late.push_back(rs.Get(0).AsText());
    EXPECT_EQ(late.size(), 2u);  // a job and an order
    for (const auto& number : late) {
        // A Null does not satisfy <> 0, so rows that are merely planned are not counted as done.
        const auto done = database.OpenRecordset("SELECT count(*) FROM THEU WHERE THEU_NumAff = ? AND THEU_NbrHRea <> 0",
                                                 db::RecordsetType::Snapshot, {number});
        EXPECT_EQ(done.Get(0).AsInt(), 0) << number;
    }
}

TEST_F(DemoSite, ArchiveHoldsAMonthBeforeThePeriod) {
    ASSERT_EQ(site_->archiveDb, site_->dir / "ARCHIVE_TMPS.MDB");
    auto archive = db::Database::Open(site_->archiveDb, {.exclusive = false, .readOnly = true});
    EXPECT_EQ(archive.TableNames(), std::vector<std::string>{"THEU"});
    const auto def = archive.GetTableDef("THEU");
    EXPECT_TRUE(def.indexes.empty());
    EXPECT_EQ(def.fields.size(), 9u);
    // The earliest day still in THEU, searched for because the rows were read in no stated order.
    db::Date first = loaded_->hours.front().date;
    for (const auto& h : loaded_->hours) first = std::min(first, h.date);
    std::set<std::string> keys;
    long rows = 0, left = 0;
    for (auto rs = archive.OpenRecordset("THEU", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext(), ++rows) {
        const db::Date d = rs["THEU_Date"].AsDate();
        EXPECT_LT(d, first);
        // The archive reaches back at most 32 days before that day, room for one month.
        EXPECT_GE(d.days, first.days - 32);
        const std::string op = Upper(Text(rs, "THEU_CodOpe"));
        if (op == "ANC") ++left;
        // ANC is the operator who has left: found in the archive, absent from TOPE. The others
        // must be known.
        EXPECT_EQ(loaded_->operators.count(op), op == "ANC" ? 0u : 1u) << op;
        EXPECT_TRUE(loaded_->sections.count(Upper(Text(rs, "THEU_CodSec"))));
        // The archived table has no key to refuse a duplicate, so the uniqueness of the four parts
        // is tested here.
        EXPECT_TRUE(keys.insert(d.Iso() + Upper(Text(rs, "THEU_CodOpe")) + Upper(Text(rs, "THEU_NumAff")) +
                                Upper(Text(rs, "THEU_CodSec")))
                        .second);
    }
    EXPECT_TRUE(rows >= 450 && rows <= 750) << rows;
    EXPECT_EQ(left, 3);
}

// The import file holds whole records of 28 characters and CR LF, each the hours of a row of THEU.
TEST_F(DemoSite, ImportFileHoldsTheHoursOfTheLastDaysAsRecords) {
    const std::string file = ReadFile(site_->importFile);
    // 28 characters and the two of CR LF make 30; a remainder would mean a cut or overlong record,
    // and the steps of 30 below would read shifted fields.
    ASSERT_EQ(file.size() % 30, 0u);
    const std::size_t records = file.size() / 30;
    EXPECT_GE(records, 24u);
    EXPECT_LE(records, 80u);
    bool absence = false;
    for (std::size_t i = 0; i < records; ++i) {
        const std::string r = file.substr(i * 30, 30);
        SCOPED_TRACE(r.substr(0, 28));
        ASSERT_EQ(r.substr(28), "\r\n");
        for (const char c : r) ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80);
        // The date takes the first ten characters, day first: day at 0, month at 3, year at 6. The
        // characters between them are not looked at.
        const db::Date day = db::Date::FromYmd(std::stoi(r.substr(6, 4)), std::stoi(r.substr(3, 2)), std::stoi(r.substr(0, 2)));
        EXPECT_LT(day, site_->today);
        EXPECT_GE(day.days, site_->today.days - 7);
        // Operator in 4 characters from 10, number in 6 from 14, both padded with blanks. The
        // number keeps them for the test of the absence.
        const std::string op = Trim(r.substr(10, 4)), number = r.substr(14, 6);
        // A blank section in the file stands for "*" in THEU.
        const std::string section = Trim(r.substr(20, 3)).empty() ? "*" : Trim(r.substr(20, 3));
        // Whole hours at 23 and hundredths at 26, not minutes: 07 and 50 give 7 + 50 / 100 = 7.5.
        const double hours = std::stoi(r.substr(23, 2)) + std::stoi(r.substr(26, 2)) / 100.0;
        if (number == "*ABS  ") {
            absence = true;
            EXPECT_EQ(section, "*");
            EXPECT_EQ(r.substr(15, 4), "ABS ");
        }
        // Looks for the row with the same four key parts. The numbers are trimmed on both sides,
        // since either may carry the padding.
        const auto match = std::find_if(loaded_->hours.begin(), loaded_->hours.end(), [&](auto& h) {
            return h.date == day && Upper(h.op) == Upper(op) && Upper(Trim(h.number)) == Upper(Trim(number)) &&
                   Upper(h.section) == Upper(section);
        });
        ASSERT_NE(match, loaded_->hours.end());
        // A Null read as -1 can never equal the hours of a record, so a row without hours done
        // fails.
        EXPECT_NEAR(match->done.value_or(-1), hours, 1e-9);
    }
    EXPECT_TRUE(absence);
}

// ---- Options of make-site ----------------------------------------------------------------------

using MakeSite = TempDir;

TEST_F(MakeSite, RefusesToOverwriteUnlessForced) {
    make_site::MakeSite(Demo(dir_));
    try {
        make_site::MakeSite(Demo(dir_));
        FAIL() << "an existing site was overwritten";
    } catch (const make_site::SiteError& e) {
        // The message has to name the option that lifts the refusal.
        EXPECT_NE(std::string(e.what()).find("--force"), std::string::npos) << e.what();
    }
    auto forced = Demo(dir_);
    forced.force = true;
    // Makes the second site differ from the first, so that the count of profiles, 0 and not 3,
    // tells which one is on disk.
    forced.profiles = false;
    const auto site = make_site::MakeSite(forced);
    auto database = db::Database::Open(site.productionDb);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZPR2"), 0);  // the new site, not the old one
}

TEST_F(MakeSite, TakesAnyLetterCaseOfAnExistingSiteAsASite) {
    // The temporary stream closes at the end of this statement, so the file is there when the site
    // is asked for. Its content plays no part in the expected refusal.
    std::ofstream(dir_ / "dbpath.mdb") << "x";
    EXPECT_THROW(make_site::MakeSite(Demo(dir_)), make_site::SiteError);
}

TEST_F(MakeSite, SameOptionsGiveTheSameData) {
    // Compares sorted rows and not the files' bytes, which need not be equal for the data to be
    // the same.
    const auto a = make_site::MakeSite(Demo(dir_ / "a"));
    const auto b = make_site::MakeSite(Demo(dir_ / "b"));
    for (const char* sql : {"SELECT * FROM THEU ORDER BY THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec",
                            "SELECT * FROM TOPE ORDER BY TOPE_CodOpe", "SELECT * FROM TCAL ORDER BY TCAL_DATE",
                            "SELECT * FROM TGAM ORDER BY TGAM_CodArt, TGAM_NumOpe"})
        EXPECT_EQ(Dump(a.productionDb, sql), Dump(b.productionDb, sql)) << sql;
    EXPECT_EQ(Dump(a.commercialDb, "SELECT * FROM TAFF ORDER BY TAFF_NumAff"),
              Dump(b.commercialDb, "SELECT * FROM TAFF ORDER BY TAFF_NumAff"));
}

TEST_F(MakeSite, OtherDaysAlsoHoldTheInvariants) {
    // Around a year's end, on a Sunday, on the 29th of February.
    for (const auto day : {db::Date::FromYmd(2027, 1, 2), db::Date::FromYmd(2026, 3, 22), db::Date::FromYmd(2028, 2, 29)}) {
        // A folder for each day, as a second site in the same one would be refused.
        auto o = Demo(dir_ / day.Iso().substr(0, 10));
        o.today = day;
        const auto loaded = Load(make_site::MakeSite(o));
        for (const auto& c : Invariants()) EXPECT_TRUE(c.holds(loaded)) << c.name << " on " << day.Iso();
    }
}

TEST_F(MakeSite, LanguageFillsTheTranslationsAndTheSettings) {
    auto o = Demo(dir_);
    o.language = 2;
    const auto site = make_site::MakeSite(o);
    EXPECT_EQ(ReadFile(site.settingsFile).rfind("LANGUE=2\r\n", 0), 0u);
    auto database = db::Database::Open(site.translationDb);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TTRAD"), 300);
    EXPECT_GT(Count(database, "SELECT COUNT(*) FROM TTRAD WHERE T_TRAD2 <> ''"), 250);
    // With 300 rows in all and one of them without translation, 299 have theirs.
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TTRAD WHERE T_TRAD2 = '' OR T_TRAD2 IS NULL"), 1);

    // The chosen language fills its own column; the first one stays Null and not merely empty.
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TTRAD WHERE T_TRAD1 IS NOT NULL"), 0);
    // Two long texts that share their first 20 characters, each with its own translation.
    std::map<std::string, std::vector<std::string>> byKey;
    for (auto rs = database.OpenRecordset("TTRAD", db::RecordsetType::Snapshot); !rs.EOF(); rs.MoveNext()) {
        const std::string v = rs["T_VALEUR"].AsText();
        EXPECT_EQ(v, Trim(v)) << "stored trimmed: the lookup trims the text it is given";
        // Groups the translations by the first 20 characters of the text. A lookup that went by
        // these alone would confuse the texts of a group, which is why two with different
        // translations must exist.
        if (v.size() > 20) byKey[v.substr(0, 20)].push_back(rs["T_TRAD2"].AsText());
    }
    EXPECT_TRUE(std::any_of(byKey.begin(), byKey.end(), [](auto& kv) {
        return kv.second.size() >= 2 && kv.second[0] != kv.second[1];
    }));
}

TEST_F(MakeSite, RefusesBadOptionsBeforeWritingAnything) {
    auto language = Demo(dir_);
    language.language = 10;  // no column T_TRAD10
    auto noFolder = Demo(dir_);
    // The second bad case: no folder to write to.
    noFolder.dir.clear();
    for (const auto& o : {language, noFolder}) {
        EXPECT_THROW(make_site::MakeSite(o), make_site::SiteError);
        // A refusal that came after the first write would leave the paths database behind.
        EXPECT_FALSE(fs::exists(dir_ / "DBPATH.MDB"));
    }
}

// Accepts year-month-day and refuses the same day written day first. The variable is removed at
// the end, as it belongs to the whole process and would reach the tests that follow.
TEST_F(MakeSite, TodayComesFromTheEnvironmentWhenSet) {
    ::setenv("KORV_TODAY", "2025-11-03", 1);
    EXPECT_EQ(make_site::Today(), db::Date::FromYmd(2025, 11, 3));
    ::setenv("KORV_TODAY", "03/11/2025", 1);
    EXPECT_THROW(make_site::Today(), make_site::SiteError);
    ::unsetenv("KORV_TODAY");
}

TEST_F(MakeSite, EmptySizeHoldsOnlyTheRowsAFreshSiteNeeds) {
    auto o = Demo(dir_);
    o.size = make_site::Size::Empty;
    const auto site = make_site::MakeSite(o);
    auto prod = db::Database::Open(site.productionDb);
    // An empty site has the full structure; what it lacks is rows.
    ExpectDatabaseHoldsExactly(prod, "production");
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TPAR"), 1);
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TOPE"), 1);
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM THEU"), 0);
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TZPR2"), 0);
    auto com = db::Database::Open(site.commercialDb);
    EXPECT_EQ(Count(com, "SELECT COUNT(*) FROM TPAR"), 1);
    EXPECT_EQ(Count(com, "SELECT COUNT(*) FROM TAFF"), 0);
    auto paths = db::Database::Open(site.pathsDb);
    // The paths are needed even by an empty site, as they say where its databases are.
    EXPECT_EQ(Count(paths, "SELECT COUNT(*) FROM TPATH"), 5);
}

// An old structure: the production database without what the upgrade adds, at the program's
// version (else the start-up stops at the version check), with the demo's rows.
TEST_F(MakeSite, OldStructureLacksTheUpgradesItemsAndKeepsTheDemoRows) {
    auto o = Demo(dir_);
    o.oldStructure = true;
    const auto site = make_site::MakeSite(o);
    auto prod = db::Database::Open(site.productionDb);
    for (const schema::UpgradeItem& item : schema::UpgradeItems()) {
        // An upgrade item without a field stands for a whole table; with one, the table exists and
        // the field must be missing.
        if (item.field.empty()) EXPECT_FALSE(prod.HasTable(item.table)) << item.table;
        else EXPECT_EQ(prod.GetTableDef(item.table).FindField(item.field), nullptr) << item.field;
    }
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TPAR WHERE TPAR_Ver = '" + schema::ProgramVersion() + "'"), 1);
    EXPECT_GT(Count(prod, "SELECT COUNT(*) FROM THEU"), 1000);
    EXPECT_GT(Count(prod, "SELECT COUNT(*) FROM TSEC WHERE TSEC_CodSec = 'TOL'"), 0);
    // The rows must survive the removal of the fields: hours, sections and profiles are sampled
    // here.
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TZPR2"), 3);
}

// Makes the one file without the rest of a site and expects the demo's rows in it, hours and
// profiles included.
TEST_F(MakeSite, DemoProductionDatabaseAlone) {
    make_site::MakeDemoProductionDatabase(dir_ / "DURVINAS.mdb", kToday);
    auto database = db::Database::Open(dir_ / "DURVINAS.mdb");
    EXPECT_GT(Count(database, "SELECT COUNT(*) FROM THEU"), 1000);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM TZPR2"), 3);
}

// The bench size: a million hours rows. Not in the default run; run it with
//   build/tests/schema/schema_tests --gtest_also_run_disabled_tests --gtest_filter='*Bench*'
TEST_F(MakeSite, DISABLED_BenchSizeHasItsVolumes) {
    auto o = Demo(dir_);
    o.size = make_site::Size::Bench;
    const auto site = make_site::MakeSite(o);
    // The number of hours rows is given as a range, taken from what the generator reports instead
    // of counting a million rows.
    EXPECT_GT(site.hoursRows, 900000);
    EXPECT_LT(site.hoursRows, 1200000);
    auto prod = db::Database::Open(site.productionDb);
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TOPE"), 201);
    EXPECT_EQ(Count(prod, "SELECT COUNT(*) FROM TOFA"), 5000);
    auto com = db::Database::Open(site.commercialDb);
    EXPECT_EQ(Count(com, "SELECT COUNT(*) FROM TAFF"), 20000);
    auto stock = db::Database::Open(site.stockDb);
    // The site's 50,000 articles and the composed-code tube every site carries.
    EXPECT_EQ(Count(stock, "SELECT COUNT(*) FROM TARTI"), 50001);
}
