// The hours tools driven headless as a person uses them, over a small production database in a
// temporary folder: the list's frame, the monitor's close of the day, the import, the integration,
// the archive and the restore.
#include "hours_tools/windows.h"

#include "db/testing.h"
#include "record/operation_close.h"
#include "schema/schema.h"
#include "support/program.h"
#include "support/support.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/runtime.h"
#include "services/translate_form.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

db::Date Day(int y, int m, int d) { return db::Date::FromYmd(y, m, d); }
db::Date At(int h, int m) { return db::Date::FromTime(h, m, 0); }

// Fixture for the window tests. SetUp builds a production database and a local one on disk, then
// starts the program; the tests click and type through the driver and check the result by querying
// THEU and TPALUSK directly, so a wrong screen and a wrong booking show up separately.
class Tools : public ::testing::Test, protected support::Program {
protected:
    void SetUp() override {
        Reset_Core();
        {
            // The handle p lives only inside this block, so this connection is gone before
            // Open_Main_Db runs on the DATA folder.
            db::Database p = schema::CreateProductionDatabase(Production());
            // OP1, OP2, MEC and TOL are the only codes with a name or a label. The tests count on
            // that: an operator such as ZZZ has no name to show in the list.
            p.Execute("insert into TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif) values ('OP1', 'Martin', 'Paul', true)");
            p.Execute("insert into TOPE (TOPE_CodOpe, TOPE_NomOpe, TOPE_Prenom, TOPE_Actif) values ('OP2', 'Durand', 'Léa', true)");
            p.Execute("insert into TSEC (TSEC_CodSec, TSEC_LibSec) values ('MEC', 'Mécanique')");
            p.Execute("insert into TSEC (TSEC_CodSec, TSEC_LibSec) values ('TOL', 'Tôlerie')");
        }
        support::Open_Main_Db(root / "DATA");
        core::Declare_State& s = core::Declare();
        // The local database is a real file, work/BDLOC.MDB. RefusalsTouchNoFile later names it as
        // an example of a database that is not an archive, so a rename here must be followed
        // there.
        s.Local_Db = db::Database::Create(root / "work" / "BDLOC.MDB");
        for (const auto& t : schema::TemplateTables()) s.Local_Db.CreateTable(t);
        Start_Model();
    }
    void TearDown() override { End_Model(); }
    fs::path Production() const { return site.Production(); }
    // Main_Db is looked up at each call and not kept, because Archive_Tools::Restart assigns a new
    // connection; the helpers built on Main() then work on that one.
    db::Database& Main() { return core::Declare().Main_Db; }

    // Writes a THEU row straight into the table, past the windows and their checks. Planned hours
    // and event are Null unless given; a job row leaves the event out.
    void Hours(db::Date day, const char* op, const char* number, const char* section, db::Value done,
               db::Value planned = db::Value(), db::Value event = db::Value()) {
        Main().Execute("insert into THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec, THEU_NbrHRea, THEU_NbrHPlan, "
                       "THEU_EvenPaye) values (?, ?, ?, ?, ?, ?, ?)",
                       {day, op, number, section, done, planned, event});
    }
    // Done and planned hours of a row; nullopt when there is none.
    std::optional<std::pair<double, double>> Row(db::Date day, const char* op, const char* number, const char* section) {
        // The four values together pick the row, and the number is passed as given: the import
        // test asks for "A1001 " with its trailing blank.
        db::Recordset r = Main().OpenRecordset(
            "select * from THEU where THEU_Date = ? and THEU_CodOpe = ? and THEU_NumAff = ? and THEU_CodSec = ?",
            db::RecordsetType::Snapshot, {day, op, number, section});
        if (r.EOF()) return std::nullopt;
        return std::make_pair(r.Get("THEU_NbrHRea").AsDouble(), r.Get("THEU_NbrHPlan").AsDouble());
    }
    // The statement must return a row, with the number in its first column, as "select count(*)"
    // does: the end of the recordset is not tested.
    long Count(const std::string& sql) {
        db::Recordset r = Main().OpenRecordset(sql, db::RecordsetType::Snapshot);
        return static_cast<long>(r.Get(0).AsInt());
    }
    // Opens a window by its menu name, inside Dispatch and modeless, so that the call returns and
    // the test can go on driving. The names are compared as std::string because == on two const
    // char* would compare addresses. A name matched by no branch opens the restore window, which
    // is how M_RESTAURE gets there.
    void Open(const char* item, bool readOnly = false) {
        app->Dispatch([&] {
            core::Menu_Request r{item, readOnly, ui::vbModeless};
            if (std::string(item) == "M_LISTHEU") app->Get<timerec::FHEULISTE>().Open(r);
            else if (std::string(item) == "M_POINTEUSE") app->Get<timerec::FPOINTEUSE>().Open(r);
            else if (std::string(item) == "M_TMPS_IMPORT_ASCII") app->Get<timerec::FASCTMPS>().Open(r);
            else if (std::string(item) == "M_TMPS_IMPORT_CODBAR") app->Get<timerec::FBARTMPS>().Open(r);
            else if (std::string(item) == "M_ARCHIVE") app->Get<timerec::FARCHIVE>().Open(r);
            else app->Get<timerec::FRESTAURE>().Open(r);
        });
    }

    // The order of these three members matters: they are initialised as declared, and folder and
    // root both read site. They are destroyed in reverse, so folder goes while site still exists.
    support::SmallSite site;
    support::CurrentFolder folder{site.Work()};
    fs::path root = site.Root();
};

// ---- List ------------------------------------------------------------------------------------------

TEST_F(Tools, ListSavesAndDeletesTheRowShownWhereverTheCursorWent) {
    // Dates run downwards so that grid rows 1 to 4 follow the order of insertion: 12, 11, 10 and 9
    // March. Cells are addressed by column, then row. Row 2 is the event row, and row 4 carries
    // the unknown operator.
    Hours(Day(2026, 3, 12), "OP1", "A1001", "MEC", 1.0);
    Hours(Day(2026, 3, 11), "OP2", "*CP", "*", 7.5, db::Value(), "CP");
    Hours(Day(2026, 3, 10), "OP1", "A1002", "TOL", 2.0);
    Hours(Day(2026, 3, 9), "ZZZ", "A1003", "TOL", 3.0);
    Open("M_LISTHEU");
    auto& d = *driver;
    // Newest first, names and labels filled, the event row in red.
    EXPECT_EQ(d.Cell("DBG_Liste", 1, 1), "12/03/2026");
    EXPECT_EQ(d.Cell("DBG_Liste", 3, 1), "Martin");
    EXPECT_EQ(d.Cell("DBG_Liste", 5, 3), "Tôlerie");
    EXPECT_EQ(d.Cell("DBG_Liste", 3, 4), "");  // an operator not in TOPE
    // Colours are in Visual Basic's order, blue-green-red from the high byte down, so 0x0000FF is
    // pure red. Only row 2, the CP event, has it; row 1 stays black.
    EXPECT_EQ(d.CellForeColor("DBG_Liste", 7, 2), 0x0000FFu);
    EXPECT_EQ(d.CellForeColor("DBG_Liste", 7, 1), 0x000000u);

    // The frame shows row 3; the data source's cursor is then moved elsewhere.
    d.DoubleClickCell("DBG_Liste", 2, 3);
    EXPECT_TRUE(d.Visible("FRM_Detail"));
    EXPECT_EQ(d.Text("CTX_AFF"), "A1002");
    // The cast to a reference throws if the window is of another type, so a wrong window stops the
    // test here. The reference stays in use to the end of the test, while the list remains open.
    auto& list = dynamic_cast<timerec::FHEULISTE&>(d.Window("FHEULISTE"));
    EXPECT_TRUE(list.Ctl<ui::Grid>("DBG_Liste").VirtualMode());
    // The cursor now stands on the row of 9 March while the frame shows the one of 10 March. A
    // save that followed the cursor would write 1.75 into the ZZZ row, which is checked below.
    list.Ctl<ui::DataSource>("DBD_HEU").MoveLast();
    // Text that is no number must leave the frame open, so that the entry can be corrected and
    // saved without choosing the row again.
    d.Click("CMD_Modif").Type("CTX_NBRHREA", "abc");
    d.ExpectMsgBox("Saisie incorrecte").Click("CMD_OKModif");
    EXPECT_TRUE(d.Visible("FRM_Detail"));
    d.Focus("CTX_NBRHREA");
    // The decimal comma is part of the test: "1,75" has to reach the table as 1.75.
    d.app().ActiveForm()->Ctl<ui::TextBox>("CTX_NBRHREA").SetText("1,75");
    d.ExpectMsgBox("Modifier cette saisie de temps ?", ui::vbOK).Click("CMD_OKModif");
    EXPECT_FALSE(d.Visible("FRM_Detail"));
    EXPECT_DOUBLE_EQ(Row(Day(2026, 3, 10), "OP1", "A1002", "TOL")->first, 1.75);
    EXPECT_DOUBLE_EQ(Row(Day(2026, 3, 9), "ZZZ", "A1003", "TOL")->first, 3.0);  // the cursor's row untouched

    d.DoubleClickCell("DBG_Liste", 2, 1);
    list.Ctl<ui::DataSource>("DBD_HEU").MoveLast();
    d.ExpectMsgBox("Supprimer cette saisie de temps ?", ui::vbOK).Click("CMD_Suppr");
    EXPECT_FALSE(Row(Day(2026, 3, 12), "OP1", "A1001", "MEC"));
    EXPECT_TRUE(Row(Day(2026, 3, 9), "ZZZ", "A1003", "TOL"));

    // Filters keep job rows or event rows; a restore goes back to the initial query.
    d.Click("OPT_TypeHeu(1)");
    // Three rows are left after the delete: two jobs, A1002 and A1003, and one event, *CP. A
    // single row therefore means that option 1 keeps the events.
    EXPECT_EQ(list.Ctl<ui::Grid>("DBG_Liste").MaxRows(), 1);
    d.Click("Cmd_RestaureSQL");
    EXPECT_EQ(list.Ctl<ui::Grid>("DBG_Liste").MaxRows(), 3);
}

TEST_F(Tools, ReadOnlyWindowsWriteNothing) {
    // One row is needed so that the double click below has something to show: the three buttons
    // are checked with a row in the frame, where they could otherwise act on it.
    Hours(Day(2026, 3, 12), "OP1", "A1001", "MEC", 1.0);
    Open("M_LISTHEU", true);
    auto& d = *driver;
    d.DoubleClickCell("DBG_Liste", 2, 1);
    for (const char* b : {"CMD_Modif", "CMD_OKModif", "CMD_Suppr"}) EXPECT_FALSE(d.Enabled(b)) << b;
    d.Click("CMD_Fermer").Click("Cmd_Quitter");
    Open("M_POINTEUSE", true);
    EXPECT_FALSE(d.Enabled("Cmd_Cloturer"));
    d.Click("Cmd_Close");
    for (const char* item : {"M_TMPS_IMPORT_ASCII", "M_TMPS_IMPORT_CODBAR"}) {
        Open(item, true);
        EXPECT_NE(d.Active().Caption().find(" (Lecture seule)"), std::string::npos) << item;
        EXPECT_FALSE(d.Enabled("Cmd_OK")) << item;
        d.Click("Cmd_Quitter");
    }
    // The expectation comes before Open because the archive window shows this box while it opens.
    // The other openings of the archive and restore windows follow the same order.
    d.ExpectMsgBox("Tous les utilisateurs");
    Open("M_ARCHIVE", true);
    EXPECT_FALSE(d.Enabled("Cmd_OK"));
}

// ---- Monitor ---------------------------------------------------------------------------------------

TEST_F(Tools, MonitorClosesTheTerminalsOperationsOnly) {
    const db::Date today = core::Today();
    const auto op = [&](const char* who, const char* number, const char* sec, db::Value endDay, db::Value endTime) {
        // The start is midnight today, so it does not lie after the closing time at whatever hour
        // the test runs. The end is passed as two values so that both can be Null.
        Main().Execute("insert into TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB, DATFIN, HEUFIN) values (?, ?, ?, ?, ?, ?, ?)",
                       {who, number, sec, today, At(0, 0), endDay, endTime});
    };
    // The empty braces give Null ends: these two operations are still running. The third row has
    // an end already, and that is what sets it apart when the day is closed.
    op("OP1", "A1001", "MEC", {}, {});
    op("OP2", "*FOR", "*", {}, {});
    op("OP2", "A1002", "TOL", today, At(0, 30));  // the other source's segment
    Open("M_POINTEUSE");
    auto& d = *driver;
    EXPECT_EQ(d.Cell("DBG_SAI", 2, 1), "Martin");
    // One by one: Yes to the first, No to the second.
    d.ExpectMsgBox("Toutes les opérations en cours vont être clôturées", ui::vbOK)
        .ExpectMsgBox("Cloturer tous les opérateurs", ui::vbNo)
        .ExpectMsgBox("Cloturer l'opérateur OP1", ui::vbYes)
        .ExpectMsgBox("Cloturer l'opérateur OP2", ui::vbNo)
        .Click("Cmd_Cloturer");
    // The No to "all" is what leads to one question for each operator. Only OP1 is confirmed, so
    // of three TPALUSK rows two stay: *FOR, still running, and the finished segment A1002.
    EXPECT_TRUE(Row(today, "OP1", "A1001", "MEC"));
    EXPECT_EQ(Count("select count(*) from TPALUSK"), 2);
    // All: the event is booked, the segment stays.
    d.ExpectMsgBox("Toutes les opérations", ui::vbOK).ExpectMsgBox("Cloturer tous", ui::vbYes).Click("Cmd_Cloturer");
    EXPECT_TRUE(Row(today, "OP2", "*FOR", "*"));
    // A1002 belongs to OP2 as *FOR does, yet closing everything neither books it in THEU nor
    // removes it from TPALUSK: having an end decides, not the operator.
    EXPECT_FALSE(Row(today, "OP2", "A1002", "TOL"));
    EXPECT_EQ(Count("select count(*) from TPALUSK"), 1);
    // Row 1 of the grid is now A1002, which shows that the window read the table again after
    // closing.
    EXPECT_EQ(d.Cell("DBG_SAI", 6, 1), "A1002");
    // Only the segment is left: nothing to close.
    d.ExpectMsgBox("Toutes les opérations", ui::vbOK)
        .ExpectMsgBox("Cloturer tous", ui::vbYes)
        .ExpectMsgBox("Aucune opération en cours ...")
        .Click("Cmd_Cloturer");
    // The clock ticks and the dot blinks.
    const std::string before = d.Caption("CTL_Time");
    d.AdvanceClock(1000);
    EXPECT_NE(d.Caption("CTL_Time"), before);
    EXPECT_TRUE(d.Visible("SHP_Bip") || d.Caption("CTL_Time").size() == 8);
}

// Calls Close_Operations directly, without windows, to get a case hard to time on screen: a key in
// the list whose row no longer exists when its turn comes.
TEST(CloseAll, ARowClosedMeanwhileBooksNothingAndTheWalkGoesOn) {
    support::TempDir dir("closeall");
    const fs::path file = dir / "DURVINAS.mdb";
    {
        db::Database p = schema::CreateProductionDatabase(file);
        const db::Date d = Day(2026, 3, 12);
        p.Execute("insert into TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB) values ('OP1', 'A1001', 'MEC', ?, ?)", {d, At(8, 0)});
        // Only the second key has a row in TPALUSK. The missing one is put first in the list
        // below, so the live one is closed only if the walk continues past it.
        record::Operation_Key gone{"OP9", "A9999", "MEC", d, At(7, 0)};
        record::Operation_Key live{"OP1", "A1001", "MEC", d, At(8, 0)};
        // Close_Operations is handed the hours table already open, with its index chosen; both are
        // set up by the caller.
        db::Recordset hours = p.OpenRecordset("THEU", db::RecordsetType::Table);
        hours.SetIndex("PrimaryKey");
        int goneSeen = 0;
        record::Close_All_Hooks h;
        h.gone = [&](const record::Operation_Key&) { ++goneSeen; };
        // The fixed clock makes the result exact: from 8:00:00 to 8:17:24 is 17.4 minutes, and
        // 17.4 / 60 = 0.29 hours.
        h.now = [&] { return db::Date::FromYmdHms(2026, 3, 12, 8, 17, 24); };
        EXPECT_EQ(record::Close_Operations(p, hours, {gone, live}, h), 1);
        EXPECT_EQ(goneSeen, 1);
        db::Recordset r = p.OpenRecordset("select THEU_NbrHRea from THEU", db::RecordsetType::Snapshot);
        EXPECT_DOUBLE_EQ(r.Get(0).AsDouble(), 0.29);  // 17 min 24 s
    }
    // The file is deleted after the block, when the recordsets and the database opened in it have
    // been destroyed.
    db::DeleteDatabaseFile(file);
}

// ---- Import ----------------------------------------------------------------------------------------

TEST_F(Tools, ImportReplacesAndStopsAtABadRecord) {
    Hours(Day(2024, 3, 15), "OP1", "A1001 ", "MEC", 2.0, 1.0);  // stored with a trailing blank
    // Each record is 30 bytes: date 10, operator 4, number 6, section 3, hours 5, line end 2. The
    // second leaves its section blank, which is stored as "*".
    const std::string good1 = "15/03/2024OP1 A1001 MEC07.50\r\n", good2 = "15/03/2024OP2 *CP   " "   07.50\r\n";
    const std::string bad = "31/02/2024OP1 A1001 MEC01.00\r\n", after = "16/03/2024OP1 A1001 MEC01.00\r\n";
    {
        // The stream is a temporary, destroyed at the end of the statement, so the file is written
        // out and closed before the import reads it.
        std::ofstream(root / "DATA" / "IMPORT_TMPS.ASC", std::ios::binary) << good1 << good2;
    }
    Open("M_TMPS_IMPORT_ASCII");
    auto& d = *driver;
    d.Type("CTX_PATHFIC", (root / "DATA").string());
    // The same file goes in twice. If hours were added, the first row would hold 2 + 7.5 = 9.5
    // after one run and 17 after two; it stays at 7.5, and its planned hour is kept. The count of
    // 2 shows that the number stored with a trailing blank was matched and not inserted a second
    // time.
    for (int run = 0; run < 2; ++run) {
        d.Click("Cmd_OK");
        EXPECT_EQ(d.Text("CTX_CTR"), "2");
        EXPECT_EQ(d.FocusName(), "Cmd_Quitter");
        EXPECT_DOUBLE_EQ(Row(Day(2024, 3, 15), "OP1", "A1001 ", "MEC")->first, 7.5);  // replaced, not added
        EXPECT_DOUBLE_EQ(Row(Day(2024, 3, 15), "OP1", "A1001 ", "MEC")->second, 1.0);
        EXPECT_DOUBLE_EQ(Row(Day(2024, 3, 15), "OP2", "*CP", "*")->first, 7.5);
        EXPECT_EQ(Count("select count(*) from THEU"), 2);
    }
    {
        // The first 23 bytes are the key (10 + 4 + 6 + 3), so this is the same row with 3 hours. A
        // good record thus stands before the bad one and another after it.
        std::ofstream(root / "DATA" / "IMPORT_TMPS.ASC", std::ios::binary) << good1.substr(0, 23) + "03.00\r\n" << bad << after;
    }
    d.ExpectMsgBox("Enregistrement 2").Click("Cmd_OK");
    // The 2 is left from the previous run. The record before the bad one is kept, with 3 hours,
    // and the one after it is not imported.
    EXPECT_EQ(d.Text("CTX_CTR"), "2");  // not updated
    EXPECT_DOUBLE_EQ(Row(Day(2024, 3, 15), "OP1", "A1001 ", "MEC")->first, 3.0);
    EXPECT_FALSE(Row(Day(2024, 3, 16), "OP1", "A1001", "MEC"));
}

// A line that ended early stops the import at its number: the records after it are not read
// across the lines (before, "RO\r\n" became an operator and the next line's date its number).
TEST_F(Tools, ImportRefusesALineThatEndedEarly) {
    // The short line has 12 characters, so its line end begins at column 13. The file is 30 + 14 +
    // 30 + 30 = 104 bytes, which cut by thirties gives three records and 14 bytes over: the second
    // record spans the short line and the start of the next.
    const std::string good = "15/03/2024OP1 A1001 MEC07.50\r\n", shortLine = "15/03/2024RO\r\n",
                      next = "16/03/2024OP2 A1002 TOL04.00\r\n";
    {
        std::ofstream(root / "DATA" / "IMPORT_TMPS.ASC", std::ios::binary) << good << shortLine << next << next;
    }
    Open("M_TMPS_IMPORT_ASCII");
    auto& d = *driver;
    d.Type("CTX_PATHFIC", (root / "DATA").string());
    d.ExpectMsgBox("Enregistrement 2 : la ligne se termine à la colonne 13 ; 28 caractères sont attendus avant la "
                   "fin de ligne.").Click("Cmd_OK");
    EXPECT_EQ(d.Text("CTX_CTR"), "");
    EXPECT_DOUBLE_EQ(Row(Day(2024, 3, 15), "OP1", "A1001", "MEC")->first, 7.5);  // the record before stays
    EXPECT_EQ(Count("select count(*) from THEU"), 1);
    d.Verify();
}

// What is not a regular file is refused before it is opened: a folder would read as "0" lines, a
// pipe would hold the window until something writes into it.
TEST_F(Tools, ImportRefusesAFolderOrAPipe) {
    fs::create_directory(root / "DATA" / "DOSSIER.ASC");
    ASSERT_EQ(mkfifo((root / "DATA" / "TUBE.ASC").c_str(), 0600), 0);
    Open("M_TMPS_IMPORT_ASCII");
    auto& d = *driver;
    // The folder is typed with its final slash here and without it in the other import tests. The
    // path in the messages has a single slash either way.
    d.Type("CTX_PATHFIC", (root / "DATA").string() + "/");
    struct Case {
        const char* name;
        const char* why;
    };
    // A null reason selects the other message, the one for a file that does not exist; AUCUN.ASC
    // is never created.
    for (const Case& c : {Case{"DOSSIER.ASC", "est un dossier, pas un fichier."},
                          Case{"TUBE.ASC", "n'est pas un fichier ordinaire."},
                          Case{"AUCUN.ASC", nullptr}}) {
        SCOPED_TRACE(c.name);
        const std::string file = (root / "DATA" / c.name).string();
        d.Type("CTX_NomFic", c.name);
        d.ExpectMsgBox(c.why ? "Erreur d'accès au chemin/fichier : '" + file + "' " + c.why : "Fichier introuvable : " + file)
            .Click("Cmd_OK");
        EXPECT_EQ(d.Text("CTX_CTR"), "");
        d.Verify();
    }
}

// A full disk: the failing record's number and the engine's French description, nothing of the run
// booked, no English; the next import, once there is room, is a transaction of its own that
// another program sees written.
TEST_F(Tools, ImportOnAFullDiskSaysSoAndTheNextOneIsWritten) {
    std::string content;
    // The numbers A00000 to A02999 differ, so no record replaces another and 3000 records must
    // give 3000 rows. The day is 1 + i % 28, from 1 to 28, valid in March. Each record is again 30
    // bytes, which with the final zero fits the buffer of 40.
    for (int i = 0; i < 3000; ++i) {
        char rec[40];
        std::snprintf(rec, sizeof rec, "%02d/03/2024O%03dA%05dMEC07.50\r\n", 1 + i % 28, i % 1000, i);
        content += rec;
    }
    {
        std::ofstream(root / "DATA" / "IMPORT_TMPS.ASC", std::ios::binary) << content;
    }
    Open("M_TMPS_IMPORT_ASCII");
    auto& d = *driver;
    d.Type("CTX_PATHFIC", (root / "DATA").string());
    // With the page limit this low the database cannot grow, which the engine reports as it would
    // a full disk.
    db::testing::LimitPages(Main(), 1);
    d.ExpectMsgBox("Enregistrement ").Click("Cmd_OK");
    // The box is matched on its first word only, because the record at which space runs out is not
    // fixed by the test; the rest of the text is then checked piece by piece.
    const std::string shown = d.LastMessage();
    const std::string kFull = "Erreur du moteur de base de données : le disque ou la base de données est plein.";
    EXPECT_NE(shown.find(" : " + kFull + "\r"), std::string::npos) << shown;
    // The description is quoted inside parentheses without its final full stop, hence the last
    // character cut off.
    EXPECT_NE(shown.find("Transaction annulée par le moteur de base de données après une erreur (" + kFull.substr(0, kFull.size() - 1) +
                         ") : rien n'a été enregistré."),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("transaction is"), std::string::npos) << shown;
    EXPECT_EQ(d.Text("CTX_CTR"), "");
    // Unlike a bad record, which keeps those before it, an engine error undoes the whole run: no
    // row remains.
    EXPECT_EQ(Count("select count(*) from THEU"), 0);
    d.Verify();

    db::testing::LimitPages(Main(), 1 << 30);
    d.Click("Cmd_OK");
    EXPECT_EQ(d.Text("CTX_CTR"), "3000");
    // The count is asked of another process because this connection would also see its own
    // uncommitted rows. A transaction left open by the failed run would show there as fewer than
    // 3000.
    EXPECT_EQ(support::Peer::Output({"count", Production().string()}), (std::vector<std::string>{"3000"}));
    d.Verify();
}

// ---- Integration ------------------------------------------------------------------------------------

TEST_F(Tools, IntegrationWritesTheGroupedPiecesAndARunAgainGivesTheSame) {
    const db::Date D = Day(2026, 3, 10);
    const auto seg = [&](const char* number, const char* sec, db::Date t1, db::Date t2) {
        Main().Execute("insert into TPALUSK (CODOPE, AFFOF, CODSEC, DATDEB, HEUDEB, DATFIN, HEUFIN) values ('OP1', ?, ?, ?, ?, ?, ?)",
                       {number, sec, D, t1, D, t2});
    };
    // The four hours of A1234 are cut at 9:00 and 10:30 by the TOL segment: 1 + 1.5 / 2 + 1.5 =
    // 3.25. TOL gets the other half of the shared time, 0.75, and the two add up to the 4 hours
    // worked. The entry at 7:55 is over before 8:00 and divides nothing.
    seg("A1234", "MEC", At(8, 0), At(12, 0));
    seg("123456", "TOL", At(9, 0), At(10, 30));
    seg("ABS", "", At(13, 0), At(14, 0));
    seg("/E/", "", At(7, 55), At(7, 55));
    seg("A9999", "MEC", At(16, 0), At(15, 0));  // ends before it starts
    // This row has the key of a result to come. The integration replaces its 1 hour by 3.25 and
    // sets its planned hours to 0, whereas the text import keeps them.
    Hours(D, "OP1", "A1234", "MEC", 1.0, 3.0);
    Open("M_TMPS_IMPORT_CODBAR");
    auto& d = *driver;
    // Sets a box's text with the focus in it. A date is checked when the focus leaves its box, so
    // the message for a bad one comes with the next Focus call, as "abc" shows at the end of this
    // test.
    const auto set = [&](const char* box, const std::string& text) {
        d.Focus(box);
        d.Active().Ctl<ui::TextBox>(box).SetText(text);
    };
    set("CTX_DATDEB", "10/03/2026");
    // Earlier than the last day with hours: a warning, nothing blocked.
    d.ExpectMsgBox("ATTENTION : Risque de doublons");
    set("CTX_DATFIN", "10/03/2026");
    d.Focus("CTX_CODOPE");
    for (int run = 0; run < 2; ++run) {
        d.ExpectMsgBox("Confirmation de l'intégration ?", ui::vbYes)
            .ExpectMsgBox("Pointages ignorés (fin avant début) : 1");
        if (run == 0) d.Click("Cmd_OK");
        else d.Keys("%x");  // "E&xécuter", after the boxes of the first run
        // Three rows for five clock rows: the pieces of A1234 are grouped into one, TOL and ABS
        // give one each, the entry gives none and the inverted segment is only counted in the
        // message. ABS is stored as *ABS with section "*".
        EXPECT_EQ(d.Text("CTX_CTRLIG"), "3");
        EXPECT_NEAR(Row(D, "OP1", "A1234", "MEC")->first, 3.25, 1e-9);
        EXPECT_DOUBLE_EQ(Row(D, "OP1", "A1234", "MEC")->second, 0.0);
        EXPECT_NEAR(Row(D, "OP1", "123456", "TOL")->first, 0.75, 1e-9);
        EXPECT_NEAR(Row(D, "OP1", "*ABS", "*")->first, 1.0, 1e-9);
        EXPECT_EQ(Count("select count(*) from THEU"), 3);
    }
    // Another operator's prefix selects nothing.
    set("CTX_CODOPE", "OP2");
    d.ExpectMsgBox("Confirmation", ui::vbYes).ExpectMsgBox("Aucun pointage sélectionné !").Click("Cmd_OK");
    set("CTX_DATFIN", "abc");
    d.ExpectMsgBox("Date incorrecte").Focus("CTX_CODOPE");
    // The refused date keeps the focus in its own box, although CTX_CODOPE was asked for.
    EXPECT_EQ(d.FocusName(), "CTX_DATFIN");
}

// ---- Archive and restore ----------------------------------------------------------------------------

class Archive_Tools : public Tools {
protected:
    void SetUp() override {
        Tools::SetUp();
        // The days stand just outside and exactly on the bounds of the period 05/01 to 31/03/2024
        // used below: two rows are inside, both on a bound, and one lies a day beyond each end.
        Hours(Day(2024, 1, 4), "OP1", "A1001", "MEC", 1.0);
        Hours(Day(2024, 1, 5), "OP1", "A1001", "MEC", 2.0);
        Hours(Day(2024, 3, 31), "OP2", "A1002", "TOL", 3.0);
        Hours(Day(2024, 4, 1), "OP2", "A1002", "TOL", 4.0);
        // The tests type only the folder, so this path relies on the window proposing the name
        // ARCHIVE_TMPS.
        archive = (root / "ARCHIVE_TMPS.MDB").string();
    }
    // Runs the archive of a period; the program ends after it.
    void Archive(const std::string& from, const std::string& to, int deleteAnswer) {
        auto& d = *driver;
        d.ExpectMsgBox("Tous les utilisateurs");
        Open("M_ARCHIVE");
        d.Type("CTX_DateDeb", from).Type("CTX_DateFin", to).Type("CTX_PathArchive", root.string() + "/");
        d.ExpectMsgBox("Supprimer les heures archivées.", deleteAnswer)
            .ExpectMsgBox("Archivage des heures terminé.")
            .ExpectMsgBox("KORVATEL va maintenant s'arrêter")
            .Click("Cmd_OK");
        EXPECT_TRUE(app->Ended());
    }
    // Needed after each Archive or Restore before the test goes on, since both end the program.
    // The old driver is dropped first, then a new model is started and the production database
    // opened again for Main().
    void Restart() {
        driver.reset();
        Start_Model();
        core::Declare().Main_Db = db::Database::Open(Production());
    }
    // The boxes are given in the order in which they must appear after Cmd_OK; the one shown on
    // opening is expected here for every caller.
    void Restore(const std::vector<std::string>& messages) {
        auto& d = *driver;
        d.ExpectMsgBox("Tous les utilisateurs");
        Open("M_RESTAURE");
        d.Type("CTX_PathArchive", root.string() + "/");
        for (const auto& m : messages) d.ExpectMsgBox(m);
        d.Click("Cmd_OK");
    }
    long Archived() {
        // The archive is counted through a read-only connection of its own, so this also works
        // while the program is ended.
        db::Database a = db::Database::Open(archive, {.readOnly = true});
        db::Recordset r = a.OpenRecordset("select count(*) from THEU", db::RecordsetType::Snapshot);
        return static_cast<long>(r.Get(0).AsInt());
    }
    std::string archive;
};

TEST_F(Archive_Tools, APeriodCopiedDeletedThenRestored) {
    Archive("05/01/2024", "31/03/2024", ui::vbYes);
    EXPECT_EQ(Archived(), 2);
    Restart();
    EXPECT_EQ(Count("select count(*) from THEU"), 2);
    Restore({"Restauration Terminée.", "KORVATEL va maintenant s'arrêter"});
    EXPECT_TRUE(app->Ended());
    Restart();
    EXPECT_EQ(Count("select count(*) from THEU"), 4);
    // Its check date is in THEU again.
    Restore({"a déjà été restaurée.", "KORVATEL va maintenant s'arrêter"});
    Restart();
    // Still 4 and not 6: the second restore was refused before it added anything.
    EXPECT_EQ(Count("select count(*) from THEU"), 4);
}

TEST_F(Archive_Tools, RowsOfAVanishedOperatorStayOutAndADuplicateRestoresNothing) {
    // Empty bounds take in all four rows, and the No leaves them in production too, which is why
    // THEU is emptied by hand before the restore.
    Archive("", "", ui::vbNo);
    EXPECT_EQ(Archived(), 4);
    {
        db::Database a = db::Database::Open(archive);
        // Two of the four archived rows now belong to OLD, an operator not in TOPE. One of them is
        // the row moved to 2030, so the latest date of the archive never reaches THEU.
        a.Execute("update THEU set THEU_CodOpe = 'OLD' where THEU_CodOpe = 'OP2'");
        // A year read on two digits would be 1930.
        a.Execute("update THEU set THEU_Date = ? where THEU_Date = ?", {Day(2030, 6, 3), Day(2024, 4, 1)});
    }
    Restart();
    Main().Execute("delete from THEU");
    Restore({"3201", "Restauration Terminée.", "KORVATEL va maintenant s'arrêter"});
    Restart();
    // The two OP1 rows of 4 and 5 January came back and the two OLD rows did not, yet the restore
    // went on to its normal end.
    EXPECT_EQ(Count("select count(*) from THEU"), 2);
    // The same rows again: the check date (2030) is absent, the keys are not: nothing is added.
    Main().Execute("delete from THEU where THEU_Date = ?", {Day(2024, 1, 5)});
    Main().Execute("update THEU set THEU_CodOpe = 'OP1'");
    Restore({"3 - RESTAURATION D'ARCHIVE", "KORVATEL va maintenant s'arrêter"});
    Restart();
    // The row of 5 January was free to come back, but the one of 4 January was still there. The
    // single duplicate undoes the whole restore, so the count stays 1 instead of becoming 2.
    EXPECT_EQ(Count("select count(*) from THEU"), 1);
}

TEST_F(Archive_Tools, RefusalsTouchNoFile) {
    auto& d = *driver;
    d.ExpectMsgBox("Tous les utilisateurs");
    Open("M_ARCHIVE");
    // A bad date: nothing created.
    d.Type("CTX_PathArchive", root.string() + "/");
    d.Active().Ctl<ui::TextBox>("CTX_DateDeb").SetText("31/02/2024");
    d.ExpectMsgBox("Crea_Requetes ERR. 13").ExpectMsgBox("Abandon de l'archivage.").Click("Cmd_OK");
    EXPECT_FALSE(fs::exists(archive));
    // The bad date is cleared so that the refusals below can only come from the path and the name.
    d.Active().Ctl<ui::TextBox>("CTX_DateDeb").SetText("");
    // The production database itself, and a database that is not an archive.
    d.Active().Ctl<ui::TextBox>("CTX_PathArchive").SetText((root / "DATA").string() + "/");
    d.Active().Ctl<ui::TextBox>("CTX_NomArchive").SetText("durvinas.MDB");
    d.ExpectMsgBox("] ne peut pas être remplacée.").Click("Cmd_OK");
    d.Active().Ctl<ui::TextBox>("CTX_PathArchive").SetText((root / "work").string() + "/");
    d.Active().Ctl<ui::TextBox>("CTX_NomArchive").SetText("BDLOC.MDB");
    d.ExpectMsgBox("] ne peut pas être remplacée.").Click("Cmd_OK");
    // A refusal leaves the program running with the window open, which is why one window serves
    // all three cases, unlike a finished archive run.
    EXPECT_FALSE(app->Ended());
    EXPECT_EQ(Count("select count(*) from THEU"), 4);
}

TEST_F(Archive_Tools, TheOldArchiveStaysWhenTheCopyFails) {
    {
        db::Database a = db::Database::Create(archive);
        a.CreateTable(schema::ArchiveHoursTable());
        a.Execute("insert into THEU (THEU_Date, THEU_CodOpe, THEU_NumAff, THEU_CodSec) values (?, 'OP1', 'X', 'MEC')",
                  {Day(2020, 1, 1)});
    }
    // Another connection holds the production database: the exclusive open is refused.
    db::Database other = db::Database::Open(Production());
    auto& d = *driver;
    d.ExpectMsgBox("Tous les utilisateurs");
    Open("M_ARCHIVE");
    d.Type("CTX_PathArchive", root.string() + "/");
    // The replacement of the old archive is confirmed here, and still its single row of 2020 must
    // survive: the failure comes after the question and before the old file is lost.
    d.ExpectMsgBox("existe déjà.", ui::vbOK).ExpectMsgBox("Cmd_Ok (ERR. ").ExpectMsgBox("KORVATEL va maintenant").Click("Cmd_OK");
    EXPECT_TRUE(app->Ended());
    EXPECT_EQ(Archived(), 1);
    // The program has ended and is not restarted, so production is counted through the second
    // connection.
    db::Recordset r = other.OpenRecordset("select count(*) from THEU", db::RecordsetType::Snapshot);
    EXPECT_EQ(r.Get(0).AsInt(), 4);
}

}  // namespace
