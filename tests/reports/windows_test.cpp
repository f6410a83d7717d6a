// The print windows through the test driver: FIMPPAYE and FIMPHTPS on a small workshop, the
// templates beside the test program, printing into the recording page output.
#include "reports/fimphtps.h"
#include "reports/fimppaye.h"
#include "workshop.h"

namespace {

using reports_test::D;
using ui::testing::Driver;

class PrintWindows : public reports_test::Workshop {
protected:
    std::vector<std::string> Printed() {
        auto docs = app.RecordedPages().Printed();
        return docs.empty() ? std::vector<std::string>{} : docs.back()->pages.at(0).TextLines();
    }
    Driver d{app};
};

TEST_F(PrintWindows, PayrollWeekTypedCorrectedAndPrinted) {
    app.Dispatch([&] { app.Get<reports::FIMPPAYE>().Show(ui::vbModeless); });
    d.ExpectMsgBox("La date saisie ne correspond pas a un Lundi.", ui::vbOK);
    d.Type("CTX_DATE(0)", "5/6/24").Keys("{ENTER}");
    EXPECT_EQ(d.Text("CTX_DATE(0)"), "03/06/2024");
    EXPECT_EQ(d.Text("CTX_DATE(1)"), "08/06/2024");
    EXPECT_EQ(d.Beeps(), 1);
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    d.Click("Cmd_Imprimer(1)");
    auto lines = Printed();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Atelier \"Le Lion\"");
    EXPECT_EQ(lines[3], "OP1  D'ALMEIDA José");
    EXPECT_EQ(lines[5], "Travaux 0,00 3,00 0,00 0,00 0,00 0,00 3,00");

    // A week without hours, and a box whose text is no date at the press.
    app.Dispatch([&] { d.Window("FIMPPAYE").Ctl<ui::TextBox>("CTX_DATE", 0).SetText("06/01/2025"); });
    app.Dispatch([&] { d.Window("FIMPPAYE").Ctl<ui::TextBox>("CTX_DATE", 1).SetText("11/01/2025"); });
    d.ExpectMsgBox("Aucun relevé de temps pour cette période.", ui::vbOK);
    d.Click("Cmd_Imprimer(0)");
    app.Dispatch([&] { d.Window("FIMPPAYE").Ctl<ui::TextBox>("CTX_DATE", 1).SetText("32/01/2025"); });
    d.ExpectMsgBox("Date incorrecte.", ui::vbOK);
    d.Click("Cmd_Imprimer(0)");
    EXPECT_EQ(d.Text("CTX_DATE(1)"), "");
    EXPECT_EQ(d.FocusName(), "CTX_DATE(1)");
    d.Verify();
    EXPECT_EQ(app.RecordedPages().Printed().size(), 1u);
}

TEST_F(PrintWindows, HistoryOptionsListsAndQuickSearch) {
    app.Dispatch([&] { app.Get<reports::FIMPHTPS>().Show(ui::vbModeless); });
    EXPECT_TRUE(d.Visible("CTL_Infos"));
    EXPECT_EQ(d.Caption("CTL_Infos"), "Aucun sélection");
    EXPECT_FALSE(d.Visible("CMD_ClearAff"));
    EXPECT_FALSE(d.Visible("DBG_Liste"));

    d.Click("BXO_AFFOF(0)");
    EXPECT_TRUE(d.Visible("DBG_Liste"));
    EXPECT_TRUE(d.Visible("CMD_ClearAff"));
    EXPECT_EQ(d.Cell("DBG_Liste", 1, 0), "N° OF");
    EXPECT_EQ(d.Cell("DBG_Liste", 1, 1), "000123");
    d.Type("CTX_NumOF", "000123");
    d.Click("BXO_AFFOF(1)");  // standard jobs through the attached commercial base
    EXPECT_EQ(d.GridRow("DBG_Liste", 1), (std::vector<std::string>{"S1000", "ART1", ""}));
    EXPECT_EQ(d.Text("CTX_NumOF"), "");
    d.Click("BXO_AFFOF(3)");
    EXPECT_FALSE(d.Visible("CTX_NumOF"));
    EXPECT_EQ(d.Text("CTX_NumOF"), "");

    // Jobs, newest first; typing moves the list to the first that begins with the text.
    d.Click("BXO_AFFOF(2)");
    EXPECT_EQ(d.GridRow("DBG_Liste", 1).at(0), "B2000");
    d.Type("CTX_AffSM", "A1");
    EXPECT_EQ(d.Get<ui::Grid>("DBG_Liste").ActiveRow(), 2);  // A1002 before A1001
    d.Type("CTX_AffSM", "Z");                           // "A1Z" begins nothing: the list stays
    EXPECT_EQ(d.Get<ui::Grid>("DBG_Liste").ActiveRow(), 2);

    // Events: a click puts the code into the box; an apostrophe is a character like another.
    d.Click("BXO_AFFOF(4)");
    d.ClickCell("DBG_Liste", 1, 2);
    EXPECT_EQ(d.Text("CTX_EVP"), "CP");
    d.ClickCell("DBG_Liste", 1, 0);  // the header row changes nothing
    EXPECT_EQ(d.Text("CTX_EVP"), "CP");
    app.Dispatch([&] { d.Window("FIMPHTPS").Ctl<ui::TextBox>("CTX_EVP").SetText(""); });
    d.Type("CTX_EVP", "'");
    EXPECT_EQ(d.Get<ui::Grid>("DBG_Liste").ActiveRow(), 1);
    EXPECT_EQ(d.Cell("DBG_Liste", 1, 1), "'X");
    d.Verify();
}

TEST_F(PrintWindows, HistoryStandardJobsChosenFirstAndQuickSearchWithoutCase) {
    // The standard jobs' list as the first list shown: its database opened to attach the jobs' base.
    app.Dispatch([&] { app.Get<reports::FIMPHTPS>().Show(ui::vbModeless); });
    d.Click("BXO_AFFOF(1)");
    EXPECT_TRUE(d.Visible("DBG_Liste"));
    EXPECT_EQ(d.GridRow("DBG_Liste", 1), (std::vector<std::string>{"S1000", "ART1", ""}));
    // Events in code order ("'X", "CP"): a code typed in small letters finds its row.
    d.Click("BXO_AFFOF(4)");
    d.Type("CTX_EVP", "c");
    EXPECT_EQ(d.Get<ui::Grid>("DBG_Liste").ActiveRow(), 2);
    // And the standard jobs again after another list.
    d.Click("BXO_AFFOF(1)");
    EXPECT_EQ(d.GridRow("DBG_Liste", 1), (std::vector<std::string>{"S1000", "ART1", ""}));
    d.Verify();
}

TEST_F(PrintWindows, HistoryPrintsTheSelection) {
    app.Dispatch([&] { app.Get<reports::FIMPHTPS>().Show(ui::vbModeless); });
    d.Type("DBC_OPE", "OPX");
    d.ExpectMsgBox("Opérateur inconnu", ui::vbOK);
    d.Click("Cmd_Imprimer(1)");
    EXPECT_EQ(d.FocusName(), "DBC_OPE");
    d.Focus("DBC_OPE").Press(ui::key::Delete);
    EXPECT_EQ(d.Text("DBC_OPE"), "");
    d.Choose("DBC_OPE", "OP1");
    d.Type("CTX_DATE(0)", "1/6/24").Keys("{TAB}");
    EXPECT_EQ(d.Text("CTX_DATE(0)"), "01/06/2024");
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    d.Click("Cmd_Imprimer(1)");
    auto lines = Printed();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Atelier \"Le Lion\"");
    EXPECT_EQ(lines[2], "Période à partir du 01/06/2024");
    EXPECT_EQ(lines[3].rfind("       Opérateur: OP1", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "OP1  D'ALMEIDA José");
    EXPECT_EQ(lines[6], "04/06/2024 000123 Mécanique ART1 10 3,00 5,00");
    // The other end alone.
    app.Dispatch([&] { d.Window("FIMPHTPS").Ctl<ui::TextBox>("CTX_DATE", 0).SetText(""); });
    d.Type("CTX_DATE(1)", "30/6/24").Keys("{TAB}");
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    d.Click("Cmd_Imprimer(1)");
    lines = Printed();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Période jusqu'au 30/06/2024");

    // Through the end box: the operator's row of the end day is in, the day before it leaves none.
    d.Type("CTX_DATE(1)", "4/6/24").Keys("{TAB}");
    d.ExpectMsgBox("Confirmation", ui::vbYes);
    d.Click("Cmd_Imprimer(1)");
    lines = Printed();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[2], "Période jusqu'au 04/06/2024");
    EXPECT_EQ(lines[6], "04/06/2024 000123 Mécanique ART1 10 3,00 5,00");
    const std::size_t printed = app.RecordedPages().Printed().size();
    d.Type("CTX_DATE(1)", "3/6/24").Keys("{TAB}");
    d.ExpectMsgBox("Sélection vide ... Continuer ?", ui::vbCancel);
    d.Click("Cmd_Imprimer(1)");
    EXPECT_EQ(app.RecordedPages().Printed().size(), printed);
    d.Type("CTX_DATE(1)", "").Keys("{TAB}");

    // Nothing selected: the question; Cancel opens no viewer.
    d.Type("CTX_DATE(0)", "").Keys("{TAB}");
    app.Dispatch([&] { d.Window("FIMPHTPS").Ctl<ui::TextBox>("CTX_DATE", 0).SetText("01/01/2030"); });
    d.ExpectMsgBox("Sélection vide ... Continuer ?", ui::vbCancel);
    d.Click("Cmd_Imprimer(1)");
    d.Verify();
    EXPECT_EQ(app.RecordedPages().Printed().size(), printed);
}

}  // namespace
