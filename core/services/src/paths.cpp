/*
 * Fills the shared state with the folder and file of the products, as read from the TPATH table of
 * DBPATH.MDB. Init_Path opens that table, settles the application's own product first, then has
 * Control_Appli look up the other needed codes while the table is still open. A missing row or
 * database is fatal for the application itself but not for the other products.
 */
#include "services/paths.h"

#include "errors.h"
#include "services/host.h"
#include "services/trad.h"
#include "korvsys/files.h"

namespace core {

namespace {

std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

// Closing errors are swallowed so that they cannot prevent the End_Program call that follows on
// the fatal paths.
void Close_Paths(Declare_State& s) {
    try {
        s.Tpath_Table.Close();
        s.Dbpath_Db.Close();
    } catch (const std::exception&) {
    }
}

}  // namespace

// Needs Tpath_Table open with its index set, as Init_Path leaves it. A code without a row is not
// an error: both texts are emptied and the result is true. False means the database file was not
// found; an exception ends the program.
bool Control_Appli(std::int16_t code, std::string& folder, std::string& file) {
    Declare_State& s = Declare();
    try {
        db::Recordset& t = s.Tpath_Table;
        t.MoveFirst();
        t.Seek("=", {db::Value(static_cast<int>(code))});
        s.Dbpath_Db.ReleaseLocks();
        if (t.NoMatch()) {
            folder.clear();
            file.clear();
            return true;
        }
        file = Text_Of(t.Get("TPATH_NOMMDB"));
        folder = Local_Path(Text_Of(t.Get("TPATH_path")));
        // An empty folder skips the file check and counts as success.
        if (!folder.empty() && !sys::FileExists(Join_Path(folder, file))) {
            Msg_Box("(Control Appli.): Base de données " + Join_Path(folder, file) + TRAD(" introuvable."));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Msg_Box("Procedure Control_Appli  Err. " + std::to_string(detail::Err_Number(e)) + " : " +
                detail::Err_Description(e));
        End_Program(Exit_Failed);
    }
}

void Init_Path() {
    Declare_State& s = Declare();
    auto report = [](const std::exception& e) {
        Msg_Box("Procedure Init_Path   Err. " + std::to_string(detail::Err_Number(e)) + " : " +
                detail::Err_Description(e));
    };
    // Clearing first keeps paths from an earlier call from surviving an early return.
    for (std::int16_t code : {Code_Stock, Code_Commercial, Code_Main, Code_Prices, Code_Purchasing, Code_Seven}) {
        Product_Location p = Product(s, code);
        p.folder->clear();
        p.file->clear();
    }
    const std::string pathsFile = Repert_Pere(sys::WorkingFolder()) + "DBPATH.MDB";
    try {
        s.Dbpath_Db = db::Database::Open(pathsFile);
    } catch (const std::exception& e) {
        report(e);
    }
    // Starts as true so that a failure to open the table, which is only reported, also leads to
    // the early return below.
    bool empty = true;
    try {
        s.Tpath_Table = s.Dbpath_Db.OpenRecordset("TPATH", db::RecordsetType::Table, {}, {.readOnly = true});
        s.Tpath_Table.SetIndex("PrimaryKey");
        s.Dbpath_Db.ReleaseLocks();
        empty = s.Tpath_Table.RecordCount() == 0;
    } catch (const std::exception& e) {
        report(e);
    }
    if (empty) {
        Msg_Box(TRAD("La table TPATH est vide. Chemins d'accès non définis"));
        return;
    }
    const std::int16_t appCode = s.App_Code == Code_First_Needed ? s.Needed_Codes[0] : s.App_Code;
    bool found = false;
    std::string storedFolder;
    try {
        s.Tpath_Table.MoveFirst();
        s.Translation_Db_Name = "BDTRAD.MDB";
        // Must be read before the Seek moves to another row: the first row supplies the
        // translation folder unless one is already set.
        if (s.Translation_Db_Folder.empty())
            s.Translation_Db_Folder = Local_Path(Text_Of(s.Tpath_Table.Get("TPATH_path")));
        s.Tpath_Table.Seek("=", {db::Value(static_cast<int>(appCode))});
        s.Dbpath_Db.ReleaseLocks();
        found = !s.Tpath_Table.NoMatch();
        if (found) {
            Product_Location app = Product(s, appCode);
            storedFolder = Text_Of(s.Tpath_Table.Get("TPATH_path"));
            *app.file = Text_Of(s.Tpath_Table.Get("TPATH_NOMMDB"));
            *app.folder = Local_Path(storedFolder);
        }
    } catch (const std::exception& e) {
        report(e);
        found = false;
    }
    if (!found) {
        Msg_Box(TRAD("Erreur interne. Description de l'application non reconnue (voir DBPATH.MDB)."));
        Close_Paths(s);
        End_Program(Exit_Failed);
    }
    {
        Product_Location app = Product(s, appCode);
        if (!sys::FileExists(Join_Path(*app.folder, *app.file))) {
            Msg_Box(TRAD("Base de données ") + Join_Path(*app.folder, *app.file) + TRAD(" introuvable."));
            Close_Paths(s);
            End_Program(Exit_Failed);
        }
    }
    // Takes the folder as stored in the table, not the form mapped by Local_Path.
    s.Data_Folder_Name = Data_Folder_Of(storedFolder);
    for (std::size_t i = 0; i + 1 < s.Needed_Codes.size(); ++i) {
        Product_Location p = Product(s, s.Needed_Codes[i]);
        // Codes unknown to Product have null pointers and are skipped.
        if (!p.folder) continue;
        // A product whose database was not found is left with empty paths, and the loop goes on to
        // the next.
        if (!Control_Appli(s.Needed_Codes[i], *p.folder, *p.file)) {
            p.folder->clear();
            p.file->clear();
        }
    }
    Close_Paths(s);
}

}  // namespace core
