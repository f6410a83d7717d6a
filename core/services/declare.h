// The program-wide module state of the application core: the module variables every window reads
// (settings, product locations, open databases, translation, help). One instance per program,
// reached through Declare(). Nothing else in the core keeps state between calls.
#pragma once

#include "db/db.h"
#include "korvsys/winpath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace core {

// Settings file keys read at start-up.
struct Settings_Vars {
    bool Splash_Enabled = true;
    // Welcome pictures of the products of the suite, by product code − 1: entry 5 is this
    // program's (key MIRETMPS); the others are stored and read by nothing.
    std::array<std::string, 8> Splash_Pictures{};
    std::string& Splash_Picture() { return Splash_Pictures[5]; }
    const std::string& Splash_Picture() const { return Splash_Pictures[5]; }
    std::string Devcal_Setting;
    std::string Site_Setting;
    std::int16_t Calendar_Style = 0;
    // The password a new profile is given until it has one of its own (key MDP_DEFAUT: four
    // capital letters).
    std::string Default_Password = "QUOZ";
    // Local folders of the drive letters of stored Windows paths (keys LECTEUR_C= ...), and the
    // folder a drive without one maps to (the site folder: the parent of the working folder).
    sys::DriveFolders Drive_Folders;
};

// Translation settings and the open translation table.
struct Translation_Vars {
    std::int16_t Translation_Language = 0;
    std::int16_t Translation_Charset = 0;
    std::string Translation_Font;
    // A single-byte character set named in the settings (CODEPAGE=windows-1250): the code page the
    // translation database's texts were typed in; empty when they are plain UTF-8.
    std::string Translation_Codepage;
    db::Recordset Translation_Table;
    std::string Translation_Db_Folder;
    std::string Translation_Db_Name;
};

// Product codes in the paths table.
inline constexpr std::int16_t Code_Stock = 1;
inline constexpr std::int16_t Code_Commercial = 2;
inline constexpr std::int16_t Code_Main = 3;
inline constexpr std::int16_t Code_Prices = 4;
inline constexpr std::int16_t Code_Purchasing = 5;
inline constexpr std::int16_t Code_Korvatel = 6;
inline constexpr std::int16_t Code_Seven = 7;
inline constexpr std::int16_t Code_First_Needed = 9;

// Where every product database is, and the open databases.
struct Path_Vars {
    std::int16_t App_Code = 0;
    std::array<std::int16_t, 5> Needed_Codes{};
    std::string Stock_Db_Folder, Stock_Db_File;
    std::string Commercial_Db_Folder, Commercial_Db_File;
    std::string Main_Db_Folder, Main_Db_File;
    std::string Prices_Db_Folder, Prices_Db_File;
    std::string Purchasing_Db_Folder, Purchasing_Db_File;
    std::string Code7_Db_Folder, Code7_Db_File;
    std::string Data_Folder_Name;

    db::Database Dbpath_Db;
    db::Recordset Tpath_Table;

    db::Database Main_Db, Stock_Db, Commercial_Db, Purchasing_Db, Prices_Db, Code7_Db;
    db::Database Local_Db;  // the scratch database of this workstation
    // Keys the program gives tables of its scratch database (table, key), set before the opening:
    // made with the scratch database and kept in its copy, so that a start from the copy finds
    // them made. Scratch_Keys_Made counts those made, from the first; the program makes the rest.
    std::vector<std::pair<std::string, db::IndexDef>> Scratch_Keys;
    std::size_t Scratch_Keys_Made = 0;
};

// Start-up values read by every window.
struct Startup_Vars {
    std::string Company_Title;
    bool Show_Planned_Hours = false;
    double Theoretical_Hours = 7.5;
    std::int32_t Child_Form_Top = 0;
    std::int32_t Child_Form_Height = 0;
    // The job or order number whose detail window is to be shown; a detail button sets it just
    // before it shows that window.
    std::string Current_Job_Number;
    bool Help_Chm_Mode = false;
    std::string Help_File;  // the file the help key opens
};

// The stock product's tables and settings (module G_STOCK), opened by Ouvre_Stock on first use
// and kept until the program ends, and the lot hand-over block of the lot choice dialog.
struct Stock_Lot_Exit {
    std::string Exit_Article_Code;  // the article taken out
    double Exit_Quantity = 0;       // the total quantity to take out
    std::string Exit_Site_Code;     // the site
};
// Parallel arrays: lot k of the list is element k, from 1; the list ends at the first element
// whose lot number is -1, or after element 100.
struct Stock_Lot_List {
    static constexpr std::size_t Size = 101;  // elements 0 to 100
    std::array<std::string, Size> Lot_Sites{}, Lot_Aisles{}, Lot_Positions{};
    std::array<std::int16_t, Size> Lot_Numbers{};
    std::array<double, Size> Lot_Quantities{};  // in: the lot's quantity; out: what comes out of it
    std::array<std::string, Size> Lot_Imputations_1{}, Lot_Imputations_2{};
    std::array<db::Value, Size> Lot_Dates{};    // a date or Null
};
struct Stock_Vars {
    db::Recordset Stock_Articles;        // TARTI, index PrimaryKey: open marks the tables open
    db::Recordset Stock_Families;        // TFAM, index PrimaryKey
    db::Recordset Stock_Family_Details;  // TFAM_DETAIL, index PrimaryKey
    db::Recordset Stock_Movements;       // TMVTS
    db::Recordset Stock_Lots;            // TARTIS, index PrimaryKey; closed without lot management
    std::int16_t Stock_Decimals = 3;
    std::string Stock_Label_1, Stock_Label_2;
    bool Stock_Lot_Management = false;
    bool Stock_Multi_Location = false;
    bool Stock_Has_Sites = false;
    Stock_Lot_Exit Stock_Lot_Record;   // the stock exit being made (the dialog reads it)
    Stock_Lot_List Stock_Lot_Arrays;   // the lots offered, and the quantities taken out
    // The article-code composer's hand-over with the routing editor: in, the family code typed;
    // out, the composed code. The editor's article box that next gets the focus takes it.
    std::string Article_Code_Exchange;
};

struct Declare_State : Settings_Vars, Translation_Vars, Path_Vars, Startup_Vars, Stock_Vars {};

// The program's one instance.
Declare_State& Declare();
// Gives the program a fresh state (closing what the old one held open). For tests and for the
// terminal's own start-up.
void Reset_Declare();
// The programs' end: the state given up, every database it held closed with its journal, and no
// fresh state made in its place (the program ends next; Declare() would make one if asked).
void End_Declare();

// The folder and file variables and the database of a product code; nullptr for a code that has
// none (code 6 answers the production base's).
struct Product_Location {
    std::string* folder;
    std::string* file;
    db::Database* database;
};
Product_Location Product(Declare_State& state, std::int16_t code);

// The application's own database: that of App_Code, or of Needed_Codes[0] when App_Code is 9.
db::Database& App_Db(Declare_State& state);

}  // namespace core
