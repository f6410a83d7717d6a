#include "services/databases.h"

#include "errors.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/settings.h"
#include "services/trad.h"
#include "korvsys/files.h"
#include "korvsys/system.h"

#include <db/engine_info.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {

namespace {

const std::string kLine1 = "Contrôle des Version de modules pour l'accès aux bases de données";
const std::string kLine2(66, '-');
const std::string kLine5(81, '-');

// Writes the log whole, replacing the one of the last start. The old file is removed first rather
// than cut to nothing: the file system would otherwise push the new one to disk at once.
void Write_Log(const std::string& file, const std::vector<std::string>& lines) {
    std::error_code ec;
    // The last one is most often there under the name as written: removed at once.
    bool free = sys::DeleteFileAsWritten(file);
    if (!free) {
        const std::optional<std::filesystem::path> old = sys::ResolveNoCase(file);
        // With no log there, or the last one removed, the name is free: it is not looked for again.
        free = !old || (std::filesystem::is_regular_file(*old, ec) && std::filesystem::remove(*old, ec));
    }
    if (!(free ? sys::WriteLinesCp1252As(file, lines) : sys::WriteLinesCp1252(file, lines)))
        throw std::runtime_error("Impossible d'écrire " + file);
}

}  // namespace

Engine_Folders Engine_Folders_From(const std::string& systemAnswer, const std::optional<std::string>& daoPath) {
    Engine_Folders f;
    if (!systemAnswer.empty()) {
        const std::size_t first = systemAnswer.find_first_not_of(' ');
        std::string folder = first == std::string::npos
                                 ? std::string()
                                 : systemAnswer.substr(first, systemAnswer.find_last_not_of(' ') - first + 1);
        folder = folder.substr(0, folder.find('\0'));
        if (folder.empty() || folder.back() != '\\') folder += '\\';
        f.system = folder;
    }
    if (daoPath) {
        const std::size_t at = daoPath->find("DAO350");  // case-sensitive
        if (at != std::string::npos) f.dao = daoPath->substr(0, at);
    }
    return f;
}

Engine_Folders Find_Engine_Folders() {
    return Engine_Folders_From(sys::SystemFolder(),
                               sys::RegistryValue("SOFTWARE\\Microsoft\\Shared Tools\\DAO350", "Path"));
}

std::vector<Engine_Component> Engine_Components(const Engine_Folders& folders) {
    // The engine libraries stand where the engine's own files stood: in the system folder. None
    // of them is the data-access library, so the registry's folder names none of ours.
    std::vector<Engine_Component> components;
    for (const db::EngineLibrary& lib : db::EngineLibraries())
        components.push_back({lib.path.empty() ? folders.system + lib.file : lib.path, lib.version, lib.build,
                              lib.expectedVersion, lib.expectedBuild});
    return components;
}

Component_Check Check_Component(const Engine_Component& c) {
    if (c.found_version.empty()) return Component_Check::Skipped;
    if (c.found_version != c.expected_version) return Component_Check::Wrong_Version;
    if (c.found_build != c.expected_build) return Component_Check::Other_Build;
    return Component_Check::Same;
}

std::string Component_Log_Line(const Engine_Component& c) {
    return c.path + " : version " + c.found_version + "." + c.found_build + " au lieu de " + c.expected_version +
           "." + c.expected_build;
}

bool Check_Components(const std::vector<Engine_Component>& components, const std::string& folder) {
    const std::string file = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + "DAOCHECK.LOG";
    // The log is written once, before the message when a version is wrong (it then holds the lines
    // gathered so far) or after the last component.
    std::vector<std::string> lines{kLine1, kLine2, " "};
    for (const Engine_Component& c : components) {
        const Component_Check check = Check_Component(c);
        if (check == Component_Check::Wrong_Version) {
            Write_Log(file, lines);
            Msg_Box(TRAD("Le module d'accès aux données ") + c.path + TRAD(" n'a pas la bonne version") + "\r" +
                    TRAD(" Version attendue ") + c.expected_version + TRAD("     Version rencontrée ") +
                    c.found_version + "\r" +
                    TRAD(" Le programme ne peut continuer sous peine d'endommager gravement vos données"));
            return false;
        }
        if (check == Component_Check::Other_Build) lines.push_back(Component_Log_Line(c));
    }
    lines.push_back(kLine5);
    Write_Log(file, lines);
    return true;
}

namespace {

// The key of a kept copy of the scratch database names what it was made from. Bump this number
// whenever this program makes the scratch database otherwise from the same inputs (the copy of
// the templates, the fill of the translations, the key itself).
constexpr int kScratch_Layout = 1;

std::string Program_Version() {
    return std::to_string(KORV_VERSION_MAJOR) + "." + std::to_string(KORV_VERSION_MINOR) + "." +
           std::to_string(KORV_VERSION_REVISION);
}

// The application database's tables the scratch database copies: those whose name begins with
// "TMP_" (case-sensitive), in the catalogue's order.
constexpr std::string_view kTemplate_Prefix = "TMP_";

std::vector<std::string> Templates(db::Database& app) {
    std::vector<std::string> templates;
    for (const std::string& name : app.TableNames())
        if (name.starts_with(kTemplate_Prefix)) templates.push_back(name);
    return templates;
}

// The program's own file (our code is linked into it whole): another build of the same version
// makes the scratch database again once. Empty when it cannot be told.
std::string Program_Build() { return sys::ProgramFileIdentity(); }

// What the scratch database of this start is made from, as a key.
struct Scratch_Key {
    std::string text;
    std::string templates;    // the digest of the templates as the application database holds them
    std::string translation;  // the translation database's state (language chosen)
    Translation_Settings settings;
};

// The state of the translation database the settings name, as it stands now.
std::string Translation_State() {
    const Declare_State& s = Declare();
    // The file's identity (device, number) is in its state: the name as written is enough beside it.
    const std::string path = Local_Path(Join_Path(s.Translation_Db_Folder, s.Translation_Db_Name));
    const std::string state = db::DatabaseFileState(path);
    return state.empty() ? std::string() : path + state;
}

// The key of the scratch database this start would make: this program (version, build) and the
// layout of its copy, the format, the templates (statements, catalogue rows, rows) as the application database
// holds them, the translation settings and the state of the translation database. Nothing when
// one of them cannot be told (settings refused, no translation database: the rebuild then says
// what it says today). `templates` gets the templates' names, in the catalogue's order.
std::optional<Scratch_Key> Key_Of_Scratch(db::Database& app, std::vector<std::string>& templates, bool oldFormat) {
    Scratch_Key key;
    // No settings file: no language, as Ouvre_Trad reads it.
    if (const auto lines = Read_Settings_Lines()) key.settings = Parse_Translation_Settings(*lines);
    if (key.settings.language != 0) {
        key.translation = Translation_State();
        if (key.translation.empty()) return std::nullopt;
    }
    const std::string build = Program_Build();
    if (build.empty()) return std::nullopt;
    // The templates found and digested in one reading of the application database's structure.
    key.templates = app.TablesDigest(kTemplate_Prefix, templates);
    const Translation_Settings& t = key.settings;
    key.text = "layout " + std::to_string(kScratch_Layout) + "\nprogram " + Program_Version() + "\nbuild " + build +
               "\nformat " +
               (oldFormat ? "3.0" : "4.0") + "\ntemplates " + std::to_string(templates.size());
    for (const std::string& name : templates) key.text += " " + name;
    key.text += "\ndigest " + key.templates + "\nlanguage " + std::to_string(t.language) + "\ncharset " +
                std::to_string(t.charset) + "\nfont " + t.font + "\ncodepage " + t.codepage + "\ntranslations " +
                key.translation + "\nkeys";
    for (const auto& [table, index] : Declare().Scratch_Keys) {
        key.text += " " + table + "." + index.name + "(";
        for (std::size_t i = 0; i < index.fields.size(); ++i) key.text += (i ? "," : "") + index.fields[i];
        key.text += std::string(")") + (index.primary ? " primary" : "") + (index.unique ? " unique" : "");
    }
    return key;
}

// The kept copy of the scratch database, beside it.
std::filesystem::path Kept_Copy_Of(const std::filesystem::path& scratch) {
    std::filesystem::path kept = scratch;
    kept += ".start";
    return kept;
}

// The scratch database made from its kept copy, when there is one under the key, and the
// translations set up from it. False when there is none sound: nothing is then left of it (the
// caller makes the scratch database again).
bool Restore_Scratch(const std::filesystem::path& scratch, const Scratch_Key& key, bool oldFormat) {
    Declare_State& s = Declare();
    const std::filesystem::path kept = Kept_Copy_Of(scratch);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(kept, ec)) return false;
    try {
        db::CreateOptions options;
        options.oldFormat = oldFormat;
        options.scratch = true;
        options.copyOf = kept;
        options.copyKey = key.text;
        // The last start's file is replaced under its lock: the check that no other copy of the
        // program uses this folder.
        options.replace = true;
        s.Local_Db = db::Database::Create(scratch, options);
        if (s.Local_Db.Version() != (oldFormat ? "3.0" : "4.0")) throw std::runtime_error("format");
        Ouvre_Trad_Loaded(key.settings);
        return true;
    } catch (const std::exception&) {
        s.Translation_Table.Close();
        s.Translation_Language = 0;
        s.Local_Db.Close();
        try {
            if (std::filesystem::exists(scratch, ec)) db::DeleteDatabaseFile(scratch);
        } catch (const std::exception&) {
        }
        return false;
    }
}

// The scratch database of this start: its kept copy when it was made from what this start would
// make it from, else made again (Rebuild_Scratch_Database, then the translations) and kept for the
// next start. Throws as Rebuild_Scratch_Database.
void Start_Scratch_Database(const std::string& work, bool oldFormat) {
    Declare_State& s = Declare();
    const std::optional<std::filesystem::path> found = sys::ResolveNoCase(work + "/BDLOC.MDB");
    std::filesystem::path scratch = found.value_or(work + "/BDLOC.MDB");
    s.Local_Db.Close();
    // The last start's file goes as the new one is made (from its kept copy, or again): that is
    // also the check that no other copy of the program uses this folder.

    std::optional<Scratch_Key> key;
    std::vector<std::string> templates;
    try {
        key = Key_Of_Scratch(App_Db(s), templates, oldFormat);
    } catch (const std::exception&) {
        key.reset();  // made again, which says what is wrong
    }
    s.Scratch_Keys_Made = 0;
    if (key && Restore_Scratch(scratch, *key, oldFormat)) {
        s.Scratch_Keys_Made = s.Scratch_Keys.size();  // kept with them: the key names them
        return;
    }

    Rebuild_Scratch_Database(work, oldFormat);
    if (!key) {
        Ouvre_Trad();
        return;
    }
    // What was copied, read back before anything else is written: the copy is kept only when it
    // holds the templates the key names (another program may have changed them meanwhile), and
    // the translations only when their database did not change while they were read.
    bool keep = false;
    try {
        keep = s.Local_Db.TablesDigest(templates) == key->templates;
    } catch (const std::exception&) {
    }
    keep = Ouvre_Trad(key->settings) && keep;
    if (!keep || (key->settings.language != 0 && Translation_State() != key->translation)) return;
    // The program's keys, made once the copied templates were checked; a key that cannot be made
    // is left to the program, which says why, and the copy is not kept without it.
    try {
        for (const auto& [table, index] : s.Scratch_Keys) {
            s.Local_Db.CreateIndex(table, index);
            ++s.Scratch_Keys_Made;
        }
    } catch (const std::exception&) {
        return;
    }
    s.Local_Db.KeepCopy(Kept_Copy_Of(std::filesystem::path(s.Local_Db.Name())), key->text);
}

}  // namespace

void Rebuild_Scratch_Database(const std::string& folder, bool oldFormat) {
    Declare_State& s = Declare();
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // BDLOC.MDB and 'bdloc.mdb' name one file.
    std::filesystem::path scratch = sys::ResolveNoCase(dir + "BDLOC.MDB").value_or(dir + "BDLOC.MDB");
    s.Local_Db.Close();
    if (std::filesystem::exists(scratch)) db::DeleteDatabaseFile(scratch);
    db::CreateOptions options;
    options.oldFormat = oldFormat;
    options.scratch = true;
    s.Local_Db = db::Database::Create(scratch, options);

    // Copies of the templates, fields (types, sizes, defaults) and rows, without indexes, made in
    // one transaction of the scratch database: it gets every template or none. The shared
    // database is only read, through its own connection.
    s.Local_Db.CopyTables(App_Db(s), Templates(App_Db(s)));
    // Local_Db stays open: the layer reads a database's table list afresh once its structure has
    // changed, so the copied tables are seen without opening the file again.
}

bool Ouverture_Bases() {
    Declare_State& s = Declare();
    std::string folder, file;  // of the product being opened, for the messages
    std::string formatVersion;
    const std::string work = sys::WorkingFolder();
    try {
        // The system folder and the engine's registry key (none on this machine).
        const Engine_Folders folders = Find_Engine_Folders();
        if (!Check_Components(Engine_Components(folders), work)) End_Program(Exit_Failed);
        const db::Database* last = nullptr;
        for (std::size_t i = 0; i + 1 < s.Needed_Codes.size(); ++i) {
            Product_Location p = Product(s, s.Needed_Codes[i]);
            if (!p.folder || p.folder->empty()) continue;
            folder = *p.folder;
            file = *p.file;
            *p.database = db::Database::Open(Join_Path(folder, file));
            if (!p.database->IsOpen()) {
                Msg_Box("(Ouverture Bases): La base de données " + Join_Path(folder, file) + " est inaccessible.");
                return false;
            }
            last = p.database;
        }
        // The format of the last database opened is that of the scratch database. Only its
        // version is read: a database nothing reads at start-up is not read at all.
        if (last) formatVersion = last->Version();
    } catch (const std::exception&) {
        Msg_Box("(Ouverture Bases): La base de données " + Join_Path(folder, file) + " n'a pu être ouverte !");
        return false;
    }

    try {
        if (!App_Db(s).IsOpen()) {
            // The scratch database is still made first, as the check comes after it.
            std::filesystem::path scratch = sys::ResolveNoCase(work + "/BDLOC.MDB").value_or(work + "/BDLOC.MDB");
            s.Local_Db.Close();
            if (std::filesystem::exists(scratch)) db::DeleteDatabaseFile(scratch);
            db::CreateOptions options;
            options.oldFormat = formatVersion.starts_with("3");
            s.Local_Db = db::Database::Create(scratch, options);
            const std::int16_t code = s.App_Code == Code_First_Needed ? s.Needed_Codes[0] : s.App_Code;
            Product_Location app = Product(s, code);
            Msg_Box("(Ouverture Bases): La base de données " + (app.folder ? *app.folder : std::string()) +
                    (app.file ? *app.file : std::string()) + " n'a pu être ouverte !");
            End_Program(Exit_Failed);
        }
        Start_Scratch_Database(work, formatVersion.starts_with("3"));
    } catch (const db::Error& e) {
        if (e.Number() == db::err::FileInUse) Msg_Box(TRAD("Cette application est déjà ouverte !"));
        else Msg_Box("(Ouverture Bases): BDLOC.MDB : " + e.Description());
        return false;
    } catch (const std::exception& e) {
        Msg_Box("(Ouverture Bases): BDLOC.MDB : " + std::string(e.what()));
        return false;
    }
    return true;
}

bool Is_Program_Database(const std::string& file) {
    Declare_State& s = Declare();
    std::vector<std::string> files;
    for (std::int16_t code : {Code_Stock, Code_Commercial, Code_Main, Code_Prices, Code_Purchasing, Code_Seven}) {
        const Product_Location p = Product(s, code);
        if (p.folder && p.file && !p.file->empty()) files.push_back(Join_Path(*p.folder, *p.file));
    }
    for (const db::Database* d : {&s.Main_Db, &s.Local_Db, &s.Dbpath_Db, &s.Commercial_Db, &s.Stock_Db,
                                  &s.Purchasing_Db, &s.Prices_Db, &s.Code7_Db})
        if (d->IsOpen()) files.push_back(d->Name());
    if (!s.Translation_Db_Name.empty()) files.push_back(Join_Path(s.Translation_Db_Folder, s.Translation_Db_Name));
    const std::string work = sys::WorkingFolder();
    files.push_back(Join_Path(Repert_Pere(work), "DBPATH.MDB"));
    for (const char* scratch : {"BDLOC.MDB", "BDLOC_PALUSK.MDB"}) files.push_back(Join_Path(work, scratch));
    for (const std::string& f : files)
        if (db::SameDatabaseFile(file, f)) return true;
    return false;
}

}  // namespace core
