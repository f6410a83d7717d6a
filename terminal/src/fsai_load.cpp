// FSAI's load: the whole start-up of the terminal. It finds the databases through DBPATH.MDB,
// opens the commercial database (when there is one) and the production database with the tables
// the entry looks codes up in, refuses a production database of another version, rebuilds the
// scratch database BDLOC_PALUSK.MDB, loads the translations and points the lists at the
// production database. A step that cannot be done ends the program after a message naming why.
#include "terminal/fsai.h"

#include "korvsys/files.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/settings.h"
#include "services/trad.h"
#include "services/translate_form.h"
#include "terminal/terminal_state.h"

#include <filesystem>

#ifndef KORV_VERSION_MAJOR
#error "KORV_VERSION_MAJOR must be defined by the build"
#endif

namespace terminal {

namespace {

std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

std::string Program_Version() {
    return std::to_string(KORV_VERSION_MAJOR) + "." + std::to_string(KORV_VERSION_MINOR);
}

std::string Revision_Two_Digits() {
    const std::string r = "0" + std::to_string(KORV_VERSION_REVISION);
    return r.substr(r.size() - 2);
}

std::string Error_Text(const std::string& procedure, const db::Error& e) {
    return "Procédure " + procedure + "   Erreur : " + std::to_string(e.Number()) + "   " + e.Description();
}

const char* const kListQuery = record::Operations_List_Query;
// Neither list offers the codes that no operation may be booked to: the pseudo-operator "****",
// whose rows are planned hours not yet given to anyone, and the payroll events' section "*".
const char* const kOperatorsQuery =
    "select * from TOPE where TOPE_ACTIF = true and TOPE_CODOPE <> '****' order by TOPE_CODOPE";
const char* const kSectionsQuery = "select * from TSEC where TSEC_CODSEC <> '*' order by TSEC_CODSEC";

}  // namespace

void FSAI::Form_Load() {
    if (!Start_Up()) core::End_Program(core::Exit_Failed);
}

bool FSAI::Start_Up() {
    core::Declare_State& s = core::Declare();
    Terminal_Vars& t = Terminal();
    // The settings file says where the drive letters of the stored folders lie on this machine.
    core::Init_Params_Locaux();
    const std::string pathsFile = core::Join_Path(core::Repert_Pere(sys::WorkingFolder()), "DBPATH.MDB");

    // The paths database, read only while the window loads.
    try {
        s.Dbpath_Db = db::Database::Open(pathsFile, {.exclusive = false, .readOnly = true});
        s.Tpath_Table = s.Dbpath_Db.OpenRecordset("TPATH", db::RecordsetType::Table, {}, {.readOnly = true});
        s.Tpath_Table.SetIndex("PrimaryKey");
        s.Dbpath_Db.ReleaseLocks();
    } catch (const db::Error& e) {
        app().MsgBox("La base " + pathsFile + " n'a pu être ouverte !\n" + e.Description());
        return false;
    }
    const auto close_paths = [&s] {
        s.Tpath_Table.Close();
        s.Dbpath_Db.Close();
    };
    // A product's row: its folder (with a closing separator) and its file; false when there is none.
    const auto product = [&s](int code, std::string& folder, std::string& file) {
        folder.clear();
        file.clear();
        s.Tpath_Table.Seek("=", {db::Value(code)});
        s.Dbpath_Db.ReleaseLocks();
        if (s.Tpath_Table.NoMatch()) return false;
        file = Text_Of(s.Tpath_Table.Get("TPATH_NOMMDB"));
        folder = core::Local_Path(Text_Of(s.Tpath_Table.Get("TPATH_path")));
        if (!folder.empty() && folder.back() != '/') folder += '/';
        return true;
    };

    std::string mainPath;
    try {
        if (s.Tpath_Table.RecordCount() == 0) {
            app().MsgBox(core::TRAD("La table TPATH est vide. Chemins d'accès non définis"));
            close_paths();
            return false;
        }
        // The commercial product: without it, job numbers are refused and the rest works.
        if (product(2, s.Commercial_Db_Folder, s.Commercial_Db_File) &&
            sys::FileExists(core::Join_Path(s.Commercial_Db_Folder, s.Commercial_Db_File))) {
            const std::string path = core::Join_Path(s.Commercial_Db_Folder, s.Commercial_Db_File);
            try {
                t.Terminal_Commercial_Db = db::Database::Open(path);
                t.Job_Table = t.Terminal_Commercial_Db.OpenRecordset("TAFF", db::RecordsetType::Table, {},
                                                                    {.readOnly = true});
                t.Job_Table.SetIndex("PrimaryKey");
                t.Terminal_Commercial_Db.ReleaseLocks();
                t.Terminal_Job_States = t.Terminal_Commercial_Db.OpenRecordset("TETAT", db::RecordsetType::Dynaset,
                                                                              {}, {.readOnly = true});
            } catch (const db::Error& e) {
                app().MsgBox("La base " + path + " n'a pu être ouverte !\n" + e.Description());
                close_paths();
                return false;
            }
        }
        if (!product(3, s.Main_Db_Folder, s.Main_Db_File)) {
            app().MsgBox(core::TRAD("La base de production n'est pas définie dans ") + pathsFile + " (TPATH 3)");
            close_paths();
            return false;
        }
    } catch (const db::Error& e) {
        app().MsgBox(Error_Text("Form_Load", e));
        close_paths();
        return false;
    }
    mainPath = core::Join_Path(s.Main_Db_Folder, s.Main_Db_File);
    if (!sys::FileExists(mainPath)) {
        app().MsgBox("Base de données " + mainPath + " introuvable");
        close_paths();
        return false;
    }
    try {
        s.Main_Db = db::Database::Open(mainPath);
    } catch (const db::Error& e) {
        app().MsgBox("La base " + mainPath + " n'a pu être ouverte !\n" + e.Description());
        close_paths();
        return false;
    }

    // The version test and the production tables, whatever the state of the commercial database.
    try {
        db::Recordset tpar = s.Main_Db.OpenRecordset("TPAR", db::RecordsetType::Table);
        if (!tpar.EOF()) {
            const db::Value version = tpar.Get("TPAR_Ver");
            if (!version.IsNull() && version.AsText() != Program_Version()) {
                app().MsgBox(core::TRAD("Ce programme est en version ") + Program_Version() +
                             core::TRAD(" et la base de données en version ") + version.AsText());
                close_paths();
                return false;
            }
        }
        tpar.Close();
        const auto open_table = [&s](const char* name, bool readOnly) {
            db::Recordset r = s.Main_Db.OpenRecordset(name, db::RecordsetType::Table, {}, {.readOnly = readOnly});
            r.SetIndex("PrimaryKey");
            s.Main_Db.ReleaseLocks();
            return r;
        };
        t.Terminal_Sections = open_table("TSEC", true);
        t.Terminal_Operators = open_table("TOPE", true);
        t.Terminal_Events = open_table("TEVP", true);
        t.Terminal_Hours = open_table("THEU", false);
        t.Terminal_Orders = open_table("TOFA", false);
    } catch (const db::Error& e) {
        app().MsgBox(Error_Text("Form_Load", e));
        close_paths();
        return false;
    }
    close_paths();

    DBG_SAI.SetRowHeight(-1, 15);
    s.Translation_Db_Folder = s.Main_Db_Folder;
    s.Translation_Db_Name = "BDTRAD.MDB";
    Create_Local_Database();
    core::Ouvre_Trad();

    DBD_SAI.SetRecordSource(kListQuery);
    DBD_SAI.SetRecordsetType(ui::vbRSTypeDynaset);
    DBD_OPE.SetRecordSource(kOperatorsQuery);
    DBD_OPE.SetRecordsetType(ui::vbRSTypeDynaset);
    DBD_OPE.SetReadOnly(true);
    DBD_SEC.SetRecordSource(kSectionsQuery);
    DBD_SEC.SetRecordsetType(ui::vbRSTypeDynaset);
    DBD_SEC.SetReadOnly(true);
    core::Translate_Form(*this);
    core::Set_Data_Controls(*this, mainPath);

    SetCaption(Caption() + "   V" + Program_Version() + "." + Revision_Two_Digits() + std::string(12, ' ') + mainPath);
    return true;
}

void FSAI::Create_Local_Database() {
    core::Declare_State& s = core::Declare();
    const std::string work = sys::WorkingFolder();
    const std::filesystem::path scratch =
        sys::ResolveNoCase(work + "/BDLOC_PALUSK.MDB").value_or(std::filesystem::path(work + "/BDLOC_PALUSK.MDB"));
    s.Local_Db.Close();
    try {
        // A copy of the terminal running from this folder holds the file: it cannot be deleted.
        if (std::filesystem::exists(scratch)) db::DeleteDatabaseFile(scratch);
    } catch (const db::Error& e) {
        if (e.Number() == db::err::FileInUse) app().MsgBox(core::TRAD("Cette application est déjà ouverte !"));
        else app().MsgBox("La base " + scratch.string() + " n'a pu être remplacée !\n" + e.Description());
        core::End_Program(core::Exit_Failed);
    }
    if (!s.Main_Db.IsOpen()) {
        app().MsgBox("La base " + core::Join_Path(s.Main_Db_Folder, s.Main_Db_File) + " n'a pu être ouverte !");
        core::End_Program(core::Exit_Failed);
    }
    try {
        db::CreateOptions options;
        options.oldFormat = s.Main_Db.Version().starts_with("3");
        db::Database fresh = db::Database::Create(scratch, options);
        // The templates are copied by the production database into the scratch file, named to the
        // statement through the layer's attach call.
        const std::string alias = s.Main_Db.Attach(scratch);
        try {
            for (const std::string& name : s.Main_Db.TableNames())
                if (name.starts_with("TMP_"))
                    s.Main_Db.Execute("SELECT DISTINCTROW * INTO [" + name + "] IN '" + alias + "' FROM [" + name + "];");
        } catch (...) {
            s.Main_Db.Detach(alias);
            throw;
        }
        s.Main_Db.Detach(alias);
        s.Local_Db = db::Database::Open(scratch);
    } catch (const db::Error& e) {
        if (e.Number() == db::err::FileInUse) app().MsgBox(core::TRAD("Cette application est déjà ouverte !"));
        else app().MsgBox(Error_Text("Create_Local_Database", e));
        core::End_Program(core::Exit_Failed);
    }
}

}  // namespace terminal
