#include "services/stock.h"

#include "services/declare.h"
#include "services/host.h"
#include "services/trad.h"

#include <filesystem>
#include <string>

namespace core {

namespace {

// A run-time error as the stock opening reports it: description, three blanks, its number.
void Error_Message(const db::Error& e) {
    Msg_Box(e.Description() + "   err.: " + std::to_string(e.Number()));
}

constexpr int Invalid_Use_Of_Null = 94;

// A Boolean field that may not be Null; a Null is reported and leaves the variable as it was.
void Read_Boolean(const db::Recordset& rs, const char* field, bool& into) {
    const db::Value v = rs.Get(field);
    if (v.IsNull()) throw db::Error(Invalid_Use_Of_Null, "Utilisation incorrecte de Null (" + std::string(field) + ")");
    into = v.AsBool();
}

void Read_Parameters(Declare_State& s) {
    s.Stock_Decimals = 3;
    s.Stock_Label_1.clear();
    s.Stock_Label_2.clear();
    db::Recordset para;
    try {
        para = s.Stock_Db.OpenRecordset("TPARA", db::RecordsetType::Table, {}, {.readOnly = true});
    } catch (const db::Error& e) {
        Error_Message(e);
        return;
    }
    if (para.RecordCount() == 0) return;
    para.MoveFirst();
    auto step = [&](auto&& read) {
        try {
            read();
        } catch (const db::Error& e) {
            Error_Message(e);
        }
    };
    step([&] {
        if (const db::Value v = para.Get("TPARA_LABIMP1"); !v.IsNull()) s.Stock_Label_1 = v.AsText();
    });
    step([&] {
        if (const db::Value v = para.Get("TPARA_LABIMP2"); !v.IsNull()) s.Stock_Label_2 = v.AsText();
    });
    step([&] {
        if (const db::Value v = para.Get("TPARA_NBRDEC"); !v.IsNull()) s.Stock_Decimals = static_cast<std::int16_t>(v.AsInt());
    });
    step([&] { Read_Boolean(para, "TPARA_GestLots", s.Stock_Lot_Management); });
    step([&] { Read_Boolean(para, "TPARA_MultiEmpl", s.Stock_Multi_Location); });
}

// Opens a stock table as a table-type recordset; with an index, sets it and releases the read
// locks. False after the error message when the table cannot be opened.
bool Open_Table(Declare_State& s, const char* table, db::Recordset& into, bool indexed) {
    try {
        into = s.Stock_Db.OpenRecordset(table, db::RecordsetType::Table, {}, {.readOnly = true});
    } catch (const db::Error& e) {
        Error_Message(e);
        return false;
    }
    if (indexed) {
        try {
            into.SetIndex("PrimaryKey");
            s.Stock_Db.ReleaseLocks();
        } catch (const db::Error& e) {
            Error_Message(e);
        }
    }
    return true;
}

void Close_Tables(Declare_State& s) {
    for (db::Recordset* rs : {&s.Stock_Articles, &s.Stock_Families, &s.Stock_Family_Details, &s.Stock_Movements,
                              &s.Stock_Lots})
        if (rs->IsOpen()) rs->Close();
}

}  // namespace

bool Ouvre_Stock() {
    Declare_State& s = Declare();
    if (s.Stock_Db_Folder.empty()) {
        Msg_Box(TRAD("Cette fonction ne peut pas fonctionner sans FARNOLIS"));
        return false;
    }
    if (s.Stock_Articles.IsOpen()) return true;

    try {
        s.Stock_Db = db::Database::Open(std::filesystem::path(s.Stock_Db_Folder) / s.Stock_Db_File);
    } catch (const db::Error& e) {
        Error_Message(e);  // the handle of the start-up, if any, is kept
    }
    if (!s.Stock_Db.IsOpen()) {
        Msg_Box(TRAD("L'ouverture de la base FARNOLIS n'a pu se faire normalement"));
        return false;
    }

    Read_Parameters(s);

    // The tables count as open only once each of them is: a failure closes the ones this call
    // opened, and the next call starts again.
    auto fail = [&](const std::string& message) {
        Close_Tables(s);
        Msg_Box(message);
        return false;
    };
    if (!Open_Table(s, "TARTI", s.Stock_Articles, true))
        return fail(TRAD("L'ouverture du fichier ARTICLES n'a pu se faire normalement"));
    if (!Open_Table(s, "TFAM", s.Stock_Families, true))
        return fail(TRAD("L'ouverture du fichier des familles d'articles n'a pu se faire normalement"));
    if (!Open_Table(s, "TFAM_DETAIL", s.Stock_Family_Details, true))
        return fail(TRAD("L'ouverture du fichier des familles d'articles n'a pu se faire normalement"));
    if (!Open_Table(s, "TMVTS", s.Stock_Movements, false))
        return fail(TRAD("L'ouverture du fichier des mouvements de stock n'a pu se faire normalement"));
    if (s.Stock_Lot_Management) {
        if (!Open_Table(s, "TARTIS", s.Stock_Lots, true))
            return fail(TRAD("La gestion du stock par lots est demandée,") + "\r" +
                        TRAD("mais la table des lots est inaccessible !"));
    } else if (s.Stock_Lots.IsOpen()) {
        s.Stock_Lots.Close();
    }

    try {
        db::Recordset sites = s.Stock_Db.OpenRecordset("TSite", db::RecordsetType::Table, {}, {.readOnly = true});
        s.Stock_Has_Sites = sites.RecordCount() != 0;
    } catch (const db::Error& e) {
        Error_Message(e);
    }
    return true;
}

}  // namespace core
