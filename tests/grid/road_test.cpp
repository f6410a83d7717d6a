// A user's road through the grid tools on the host window over the demo's production database:
// search, a sort refined, two selections then none, print, export, a date picked with F4 and with
// the mouse.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "datepicker/datepicker.h"
#include "grid/toolbar.h"
#include "host.h"
#include "support/support.h"
#include "korvsys/clock.h"
#include "make_site/make_site.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"
#include "xlsx/workbook.h"
#include "zip_reader.h"

namespace {

namespace fs = std::filesystem;
using gridtest::FHOST;
using ui::testing::Driver;

TEST(Road, TheGridToolsOnTheDemoHours) {
    support::TempDir dir("road");
    support::CurrentFolder folder(dir.path());
    sys::FixedClock clock{{2030, 3, 14, 9, 0, 0}};
    sys::SetCurrentClock(&clock);
    make_site::MakeDemoProductionDatabase(dir / "DURVINAS.mdb", db::Date::FromYmd(2030, 3, 14), false);
    FHOST::Database() = (dir / "DURVINAS.mdb").string();
    {
        ui::App app;
        xlsx::Workbook_Output workbooks;
        app.SetGridOutput(&workbooks);
        Driver d(app);
        auto& host = app.Get<FHOST>();
        host.Show();
        auto& g = host.Ctl<ui::Grid>("DBG_HEU");
        auto& ds = host.Ctl<ui::DataSource>("DBD_HEU");
        const int all = g.MaxRows();
        ASSERT_GT(all, 1000);
        auto button = [&](int op) { d.Click("Cmd_ToolBar(" + std::to_string(op) + ")"); };

        // Search the notes with an apostrophe: the grid follows each match.
        d.ClickCell("DBG_HEU", 8, 1);
        std::vector<int> rows;
        d.OnModal("FCHERCHE", [&](Driver& m) {
            m.Type("CTX3_CHERCHE", "de l'aile").Click("Cmd_GoCherche");
            rows.push_back(g.ActiveRow());
            m.Click("Cmd_GoCherche");
            rows.push_back(g.ActiveRow());
            m.Click("Cmd_FinCherche");
        });
        button(core::Op_Search);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_LT(rows[0], rows[1]);
        EXPECT_EQ(g.Text(8, rows[1]), "Reprise de l'aile");

        // Sort on the operator, refined by the hours descending.
        d.ClickCell("DBG_HEU", 2, 1);
        d.OnModal("FCLASSE", [](Driver& m) { m.Click("Cmd_GoClasser"); });
        button(core::Op_Sort);
        d.ClickCell("DBG_HEU", 4, 1);
        d.OnModal("FCLASSE", [](Driver& m) { m.Click("FND3_OPTClasser(1)").Tick("CHK_TYPTRI").Click("Cmd_GoClasser"); });
        button(core::Op_Sort);
        EXPECT_EQ(ds.RecordSource(), "SELECT * FROM THEU Order by THEU_CODOPE, THEU_NbrHRea DESC;");
        EXPECT_GE(g.NumberValue(4, 1), g.NumberValue(4, 2));

        // Two selections, then none.
        std::string ope;  // an operator with rows of more than 4.5 hours
        for (int r = 1; r <= g.MaxRows() && ope.empty(); ++r)
            if (g.NumberValue(4, r) > 4.5) ope = g.Text(2, r);
        ASSERT_FALSE(ope.empty());
        auto select = [&](int col, const char* comparison, const std::string& value) {
            d.ClickCell("DBG_HEU", col, 1);
            d.OnModal("FSELECT", [=](Driver& m) {
                m.Choose("DBC3_SELECTION", comparison).Type("CTX3_SELECTION", value).Click("Cmd_GoSelection");
            });
            button(core::Op_Selection);
        };
        select(2, "Egal à", ope);
        const int mine = g.MaxRows();
        EXPECT_LT(mine, all);
        select(4, "Supérieur à", "4,5");
        EXPECT_LT(g.MaxRows(), mine);
        for (int r = 1; r <= g.MaxRows(); ++r) {
            EXPECT_EQ(g.Text(2, r), ope);
            EXPECT_GT(g.NumberValue(4, r), 4.5);
        }
        select(4, "Egal à", "");
        EXPECT_EQ(g.MaxRows(), all);

        // Print (no printer here: the toolbar says so), export.
        d.ExpectMsgBox("Opération_liste: Aucune imprimante");
        button(core::Op_Print);
        d.ExpectMsgBox("Confirmez-vous la création du fichier Excel ?", ui::vbYes);
        d.ExpectMsgBox("Nom du fichier: Liste des heures.XLS");
        button(core::Op_Export);
        EXPECT_TRUE(testzip::Read_Parts(dir / "Liste des heures.XLS"));

        // A date with F4 and the keys, then with the calendar button and the mouse.
        d.OnModal("F_CALENDAR", [](Driver& m) { m.Press(ui::key::Down).Press(ui::key::Return); });
        d.Focus("CTX_DATE2").Press(ui::key::F4);
        EXPECT_EQ(d.Text("CTX_DATE2"), "21/03/2030");
        d.OnModal("F_CALENDAR", [](Driver& m) { m.ChooseDay("CAL", 2030, 4, 1); });
        d.Click("Cmd_Cal1");
        EXPECT_EQ(d.Text("CTX_DATE1"), "01/04/2030");
        EXPECT_FALSE(core::Calendar_Request_Flag());
    }
    sys::SetCurrentClock(nullptr);
}

}  // namespace
