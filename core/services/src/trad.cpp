#include "services/trad.h"

#include "errors.h"
#include "services/declare.h"
#include "services/helpers.h"
#include "services/host.h"
#include "services/paths.h"
#include "services/settings.h"
#include "korvsys/encoding.h"
#include "korvsys/files.h"
#include "text/utf8.h"

namespace core {

namespace {

std::string Text_Of(const db::Value& v) { return v.IsNull() ? std::string() : v.AsText(); }

// The conversion of a translation found, where the settings name a single-byte character set
// (CODEPAGE=windows-1250 ...): the translation database then holds texts typed in that code page
// and read as the Windows code page, which this gives back as the characters meant. Texts are
// UTF-8 otherwise and pass unchanged.
std::string Convert(const std::string& text) {
    const std::string& codepage = Declare().Translation_Codepage;
    if (codepage.empty()) return text;
    auto converted = sys::CharsetToUtf8(sys::Utf8ToCp1252(text), codepage);
    return converted ? *converted : text;
}

}  // namespace

std::string Left_Chars(std::string_view text, std::size_t n) { return std::string(utf8::Left(text, n)); }

namespace {

// The state of translation off, then the settings' values.
void Set_Translation_Settings(const Translation_Settings& t) {
    Declare_State& s = Declare();
    s.Translation_Table.Close();
    s.Translation_Language = t.language;
    s.Translation_Charset = t.charset;
    s.Translation_Font = t.font;
    s.Translation_Codepage = t.codepage;
}

}  // namespace

void Ouvre_Trad() {
    Declare_State& s = Declare();
    Set_Translation_Settings({});
    auto lines = Read_Settings_Lines();
    if (!lines) return;
    Translation_Settings t;
    try {
        t = Parse_Translation_Settings(*lines);
    } catch (const std::exception& e) {
        Msg_Box("Procedure Ouvre_Trad : " + detail::Err_Description(e));
        s.Translation_Language = 0;
        return;
    }
    Ouvre_Trad(t);
}

void Ouvre_Trad_Loaded(const Translation_Settings& t) {
    Declare_State& s = Declare();
    Set_Translation_Settings(t);
    if (s.Translation_Language == 0) return;
    try {
        // The table's structure, its first row and its first row in the index's order read
        // together: the scratch database's locks are taken once.
        db::ReadTogether together(s.Local_Db);
        // The look-up index is made with the rows, and only when there are some.
        if (!s.Local_Db.GetTableDef("TMP_TRAD").FindIndex("NTX_ABREGE")) {
            s.Translation_Language = 0;
            return;
        }
        s.Translation_Table = s.Local_Db.OpenRecordset("TMP_TRAD", db::RecordsetType::Table);
        s.Translation_Table.SetIndex("NTX_ABREGE");
    } catch (...) {
        s.Translation_Table.Close();
        s.Translation_Language = 0;
        throw;
    }
    s.Local_Db.ReleaseLocks();
}

bool Ouvre_Trad(const Translation_Settings& t) {
    Declare_State& s = Declare();
    Set_Translation_Settings(t);
    if (s.Translation_Language == 0) return true;

    // The folder may come as stored ("D:\\SUITE\\"), as a local folder, with or without its
    // closing separator.
    const std::string path = Local_Path(Join_Path(s.Translation_Db_Folder, s.Translation_Db_Name));
    if (!sys::FileExists(path)) {
        Msg_Box("Base de traduction non trouvée (Translation database not found)");
        End_Program(Exit_Failed);
    }
    try {
        const std::string n = std::to_string(s.Translation_Language);
        db::Database& local = s.Local_Db;
        // The table emptied (a second load, the monitor's, starts from an empty table), filled
        // and given its index for look-ups in one transaction. The index is made before the rows
        // are written, which puts each row in it as it comes (cheaper than sorting them all
        // afterwards); it is undone with the rows when there are none.
        const std::string alias = local.Attach(*sys::ResolveNoCase(path));
        long loaded = 0;
        const auto undo = [&local] {
            try {
                local.Rollback();
            } catch (...) {
            }
        };
        try {
            local.BeginTrans();
            try {
                local.Execute("DELETE FROM TMP_TRAD;");
                const bool indexed = local.GetTableDef("TMP_TRAD").FindIndex("NTX_ABREGE") != nullptr;
                local.BeginTrans();
                try {
                    if (!indexed)
                        local.CreateIndex("TMP_TRAD", db::IndexDef{"NTX_ABREGE", {"T_ABREGE"}, false, false});
                    loaded = local.Execute("INSERT INTO TMP_TRAD ( T_ABREGE, T_VALEUR, T_TRAD ) "
                                           "SELECT Left([T_VALEUR],20) AS Expr1, TTRAD.T_VALEUR, TTRAD.T_TRAD" + n + " "
                                           "FROM [" + alias + "].TTRAD "
                                           "where TTRAD.T_TRAD" + n + " & '' <> '' "
                                           "order by T_VALEUR; ");
                    if (loaded > 0) local.CommitTrans();
                    else local.Rollback();
                } catch (...) {
                    undo();
                    throw;
                }
                local.CommitTrans();
            } catch (...) {
                undo();
                throw;
            }
        } catch (...) {
            local.Detach(alias);
            throw;
        }
        local.Detach(alias);
        if (loaded == 0) {
            s.Translation_Language = 0;
            return true;
        }
        s.Translation_Table = local.OpenRecordset("TMP_TRAD", db::RecordsetType::Table);
        s.Translation_Table.SetIndex("NTX_ABREGE");
        local.ReleaseLocks();
    } catch (const std::exception& e) {
        Msg_Box("Procedure Ouvre_Trad : " + detail::Err_Description(e));
        s.Translation_Table.Close();
        s.Translation_Language = 0;
        return false;
    }
    return true;
}

std::string TRAD(std::string_view text, bool raw) {
    Declare_State& s = Declare();
    if (s.Translation_Language == 0 || !s.Translation_Table.IsOpen()) return std::string(text);
    try {
        const std::size_t lead = text.find_first_not_of(' ');
        if (lead == std::string_view::npos) return std::string(text);
        const std::size_t trail = text.size() - 1 - text.find_last_not_of(' ');
        const std::string core(text.substr(lead, text.size() - lead - trail));
        const std::string key = Left_Chars(core, 20);
        const std::string upperCore = Upper_Text(core);
        const std::string upperKey = Upper_Text(key);

        db::Recordset& t = s.Translation_Table;
        t.Seek(">=", {db::Value(key)});
        s.Local_Db.ReleaseLocks();
        if (t.NoMatch()) return std::string(text);
        for (bool first = true;; first = false) {
            if (!first) {
                t.MoveNext();
                if (t.EOF()) return std::string(text);
                const std::string abrege = Text_Of(t.Get("T_ABREGE"));
                if (Upper_Text(abrege) != upperKey && key < abrege) return std::string(text);
            }
            if (Upper_Text(Text_Of(t.Get("T_VALEUR"))) == upperCore) {
                std::string answer = std::string(lead, ' ') + Text_Of(t.Get("T_TRAD")) + std::string(trail, ' ');
                return raw ? answer : Convert(answer);
            }
        }
    } catch (const std::exception& e) {
        Msg_Box("Proc. TRAD : " + detail::Err_Description(e));
        return std::string(text);
    }
}

}  // namespace core
