#include "admin/upgrade.h"

#include "schema/schema.h"
#include "services/declare.h"
#include "services/host.h"
#include "ui/controls.h"

#include <string>
#include <string_view>
#include <vector>

namespace core {

namespace {

struct Run {
    db::Database& database;
    bool changed = false;
    std::string log;

    void Check(const schema::UpgradeItem& item) {
        if (item.field.empty()) Check_Table(item.table);
        else Check_Field(item.table, item.field);
    }

    void Check_Field(std::string_view tableName, std::string_view field) {
        for (const std::string& existing : database.FieldNames(tableName))
            if (ui::EqualsNoCase(existing, field)) return;
        const std::string table = Stored_Name(tableName);
        database.AppendField(table, Definition(tableName, field));
        changed = true;
        if (field != "TMP_CODART") log += "\r\n";
        log += "- Ajout champ " + std::string(field) + " - Table : " + table;
    }

    // The table and its index are made in one go by the database layer: whole or not at all.
    void Check_Table(std::string_view tableName) {
        try {
            database.FieldNames(tableName);  // a table of that name, in any letters, has fields
            return;
        } catch (const db::Error& e) {
            if (e.Number() != db::err::ItemNotFound) throw;
        }
        database.CreateTable(Definition(tableName));
        changed = true;
    }

    // A table's name as the database gives it (read once, when a field is to be added).
    std::vector<std::string> names;
    std::string Stored_Name(std::string_view table) {
        if (names.empty()) names = database.TableNames();
        for (const std::string& name : names)
            if (ui::EqualsNoCase(name, table)) return name;
        return std::string(table);
    }

    // What is added is defined as the schema defines it.
    static const db::TableDef& Definition(std::string_view table) {
        const db::TableDef* def = schema::FindProductionTable(table);
        if (!def) throw db::Error(db::err::ItemNotFound, "Table inconnue : " + std::string(table));
        return *def;
    }
    static const db::FieldDef& Definition(std::string_view table, std::string_view field) {
        const db::FieldDef* def = Definition(table).FindField(field);
        if (!def) throw db::Error(db::err::ItemNotFound, "Champ inconnu : " + std::string(field));
        return *def;
    }
};

}  // namespace

bool Update_Data_Structure(db::Database& database) {
    Run run{database};
    bool failed = false;
    try {
        // The structure read in one go (a change made ends that reading first); over before any box.
        db::ReadTogether together(database);
        for (const schema::UpgradeItem& item : schema::UpgradeItems()) run.Check(item);
    } catch (const db::Error& e) {
        failed = true;
        Msg_Box("Maj de structure : " + e.Description());
    }
    if (run.changed) {
        if (failed)
            Msg_Box("La mise à jour de structure des données n'a pas pu être effectuée.\r\n"
                    "Vérifier qu'aucun utilisateur n'utilise encore MALTRESO.\r\n"
                    "Lorsque c'est le cas, relancer l'application ...");
        else
            Msg_Box("Une mise à jour de structure des données a été effectuée.\r\n" + run.log +
                    "\r\nL'application doit être redémarrée...");
    }
    return run.changed;
}

bool Update_Data_Structure() { return Update_Data_Structure(Declare().Main_Db); }

}  // namespace core
