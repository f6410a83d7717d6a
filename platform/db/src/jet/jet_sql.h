// The Jet SQL dialect on SQLite: the translator of statements and criteria, and the collation and
// functions that translated statements call. Internal to the database layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace db::jet {

// Name of the collation put on every text column, index and comparison: letter case ignored for
// every Latin letter (accented ones too: "é" = "É"), accents kept distinct ("é" <> "e"); blanks and
// punctuation such as "*" before digits, digits before letters; trailing blanks count.
inline constexpr const char* kTextCollation = "JETTEXT";

// Registers the collation and the functions the translated SQL uses on one connection.
void RegisterDialect(sqlite3* db);

// The collation as a plain function: < 0, 0, > 0.
int CompareText(std::string_view a, std::string_view b);

struct Statement {
    enum class Kind { Select, Insert, Update, Delete, SelectInto, Other };
    Kind kind = Kind::Other;

    // SQLite text with "?" for the caller's bound values (paramCount of them, in order).
    // Where the statement names other files, the text is cut around each file's schema name:
    // parts[0] schema(partFiles[0]) parts[1] schema(partFiles[1]) ... parts[n].
    std::vector<std::string> parts;
    std::vector<int> partFiles;        // index in files
    std::vector<std::string> files;    // each distinct file as written: 'bdloc.mdb', a path in
                                       // brackets, or a name given by Database::Attach (the text
                                       // without its quotes or brackets; letter case ignored
                                       // when telling files apart)
    int paramCount = 0;

    // SELECT ... INTO: parts hold the SELECT alone; the target is intoTable in intoFile
    // (-1 = the database the statement runs on).
    std::string intoTable;
    int intoFile = -1;

    // The one table the statement writes (INSERT, UPDATE, DELETE), or reads when its FROM names
    // a single table and no join (SELECT, SELECT ... INTO); empty otherwise. tableFile as intoFile.
    std::string table;
    int tableFile = -1;
    // A SELECT whose rows are groups or merged rows (GROUP BY, an aggregate, DISTINCT): its rows
    // are not rows of a table and cannot be updated.
    bool grouped = false;

    // Joins the parts with the schema name chosen for each file, inserted as given: the caller
    // quotes it as SQL needs ("f1", "main"). Throws db::Error(General) when one is missing.
    std::string Assemble(const std::vector<std::string>& schemaOfFile) const;
};

// How many translations a thread may hold at once: the reference Translate or TranslateCriteria
// gives back stays valid at least until the same thread has asked for this many more.
inline constexpr int kHeldPerThread = 8;

// Translates one statement; throws db::Error(err::SyntaxError) naming the construct it refuses.
// Translations are cached (thread-safe): the same text gives back the same translation cheaply.
// See kHeldPerThread for how long the reference stays valid; copy the Statement to keep it longer.
const Statement& Translate(std::string_view jetSql);

// Translates a FindFirst criteria expression (no SELECT around it) into an SQLite expression,
// in parts[0]. Names are emitted without their table qualifier (they name the columns of the
// recordset: base columns or query aliases). Cached like Translate.
const Statement& TranslateCriteria(std::string_view jetCriteria);

}  // namespace db::jet
