// The routing editor's operations on the whole routing, through the driver: the composer's
// hand-over, the labour cost, the renumbering, the insertion of another routing and the listing.
#include "site.h"

#include "routing/routing.h"

namespace routing_test {

using ui::testing::Driver;

// Each test opens the editor first and then loads a routing; what it expects comes from the grid,
// from Stored, which reads the table, or from the recording printer.
class Operations : public Routing_Site {
protected:
    void Open() {
        auto& w = app->Get<routing::FGAMM>();
        app->Dispatch([&] { w.Show(); });
    }
    // Return in the article box moves on to the variant, and Tab out of the variant loads the
    // routing. Open must have shown the window before.
    void Load(const std::string& article, const std::string& variant = "00") {
        d().Type("CTX_CODART_PERE", article).Press(ui::key::Return);
        d().Type("CTX_TGAM_VarGam", variant).Keys("{TAB}");
    }
    ui::Grid& Grid() { return d().Get<ui::Grid>("DBG_SaisieGam"); }
    // The operation numbers as the grid shows them, saved or not; compare with Stored to see what
    // was written.
    std::vector<std::string> Numbers() {
        std::vector<std::string> out;
        for (int r = 1; r <= Grid().MaxRows(); ++r) out.push_back(Grid().Text(1, r));
        return out;
    }
    // Fits the first print of a test: after a second one the count would be 2 and the check would
    // fail, so later prints are read from RecordedPages directly.
    const ui::RecordingPageOutput::Document& Printed() {
        const auto printed = app->RecordedPages().Printed();
        EXPECT_EQ(printed.size(), 1u);
        return *printed.back();
    }
};

TEST_F(Operations, AFamilyCodeComposesTheArticleCode) {
    Open();
    d().Type("CTX_CODART_PERE", "ROB").Press(ui::key::Return);
    ASSERT_EQ(d().Active().Name(), "FCOMPART");
    EXPECT_EQ(d().Text("CTX_CODFAM"), "ROB");
    EXPECT_EQ(d().Text("CTX_ARG(0)"), "X");         // the constant, skipped
    EXPECT_EQ(d().FocusName(), "CTX_ARG(1)");
    EXPECT_FALSE(d().Visible("CTX_ARG(3)"));
    d().Type("IN").Press(ui::key::Return);
    EXPECT_EQ(d().FocusName(), "CTX_ARG(2)");
    d().Type("12.5").Press(ui::key::Return);
    // The number is filled out to three digits before the point and two after it, so 12.5 becomes
    // 012.50 and codes of one family keep the same length.
    EXPECT_EQ(d().Text("CTX_ARG(2)"), "012.50");
    EXPECT_EQ(d().Text("CTX_SUITE_CODE"), "XIN012.50");
    d().Click("Cmd_OK");
    EXPECT_EQ(d().Active().Name(), "FGAMM");
    // The family code and the composed rest are joined: ROB and XIN012.50.
    EXPECT_EQ(d().Text("CTX_CODART_PERE"), "ROBXIN012.50");
    // The exchange variable is emptied once the code has arrived, so nothing is left over for a
    // later composition.
    EXPECT_EQ(core::Declare().Article_Code_Exchange, "");
    // Composing only fills the box. This Enter is what looks the article up and shows its label.
    d().Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_LIBART"), "Robinet inox 12,5");
}

TEST_F(Operations, TheComposerChecksEachSegmentOnEnterAndGivesTheFamilyBackOnEsc) {
    Open();
    d().Type("CTX_CODART_PERE", "ROB").Press(ui::key::Return);
    // An expected message is announced before the action that raises it. ABC has three characters
    // where exactly two are required, so the cursor stays in the segment.
    d().ExpectMsgBox("Longueur obligatoire : 2 caractères").Type("ABC").Press(ui::key::Return);
    EXPECT_EQ(d().FocusName(), "CTX_ARG(1)");
    // 1.234 has three decimals where two are allowed.
    d().Focus("CTX_ARG(2)").ExpectMsgBox("Maximum 2 décimales").Type("1.234").Press(ui::key::Return);
    // This button empties the typed segments, keeps the constant X and leaves the composer open.
    d().Click("Cmd_Annuler");
    EXPECT_EQ(d().Text("CTX_ARG(1)"), "");
    EXPECT_EQ(d().Text("CTX_ARG(2)"), "");
    EXPECT_EQ(d().Text("CTX_ARG(0)"), "X");
    d().Click("Cmd_Fermer");
    EXPECT_EQ(d().Active().Name(), "FGAMM");
    EXPECT_EQ(d().Text("CTX_CODART_PERE"), "ROB");  // the family code back

    // A family of constants: the code is there at once.
    d().Type("CTX_CODART_PERE", "KST").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_SUITE_CODE"), "ABCD");
    d().Click("Cmd_OK");
    EXPECT_EQ(d().Text("CTX_CODART_PERE"), "KSTABCD");
}

TEST_F(Operations, AFamilyOfMoreThanTenSegmentsShowsTheFirstTen) {
    Stock().Execute("INSERT INTO TFAM (TFAM_CODE, TFAM_LIBELLE) VALUES ('ELV', 'Onze segments')");
    // The values go in by position, without a column list, so this insert depends on the column
    // order of TFAM_DETAIL.
    for (int k = 1; k <= 11; ++k)
        Stock().Execute("INSERT INTO TFAM_DETAIL VALUES ('ELV', ?, 'C', 1, Null, ?)", {k, "Lettre " + std::to_string(k)});
    Open();
    d().Type("CTX_CODART_PERE", "ELV").Press(ui::key::Return);  // no message box
    ASSERT_EQ(d().Active().Name(), "FCOMPART");
    // The boxes count from 0, so index 9 is the tenth and carries "Lettre 10"; the eleventh
    // segment has none.
    EXPECT_TRUE(d().Visible("CTX_ARG(9)"));
    EXPECT_EQ(d().Caption("CTL_ARG(9)"), "Lettre 10");
}

TEST_F(Operations, LabourCostOfTheRouting) {
    // Together with the next update this leaves row 30 without times and without section, so it
    // adds nothing to the cost and must not raise the unknown section message.
    Main().Execute("UPDATE TGAM SET TGAM_TmpPie = 0 WHERE TGAM_CodArt = 'CAI2800AC' AND TGAM_NumOpe = 30");
    Main().Execute("UPDATE TGAM SET TGAM_TmpPrep = 0, TGAM_CodSec = Null WHERE TGAM_CodArt = 'CAI2800AC' AND TGAM_NumOpe = 30");
    Open();
    Load("CAI2800AC");
    // (0.1 x 10 + 0.5) x 40 + (0.25 x 10) x 30, the third row without section.
    d().ExpectInputBox("Pour une quantité fabriquée de", std::string("10")).Click("Cmd_Calcul_PDR");
    EXPECT_EQ(d().Text("CTX_VALMO"), "135,00");
    d().ExpectInputBox("Pour une quantité fabriquée de", std::string("2,5")).Click("Cmd_Calcul_PDR");
    EXPECT_EQ(d().Text("CTX_VALMO"), "48,75");  // (0.25 + 0.5) x 40 + 0.625 x 30
    // Text that is not a number counts as quantity 0: 0.5 x 40 for TOL, and nothing for PEI, which
    // has no setup time.
    d().ExpectInputBox("Pour une quantité fabriquée de", std::string("abc")).Click("Cmd_Calcul_PDR");
    EXPECT_EQ(d().Text("CTX_VALMO"), "20,00");  // the setup times alone
    d().ExpectInputBox("Pour une quantité fabriquée de", std::nullopt).Click("Cmd_Calcul_PDR");
    EXPECT_EQ(d().Text("CTX_VALMO"), "20,00");
    // A section no longer in the table.
    Main().Execute("DELETE FROM TSEC WHERE TSEC_CodSec = 'PEI'");
    // The section was deleted behind the window's back. Unloading it first makes the editor start
    // anew from the table as it is now.
    app->Get<routing::FGAMM>().Unload();
    Open();
    Load("CAI2800AC");
    // Two dialogs follow one click, so both are announced in the order they appear: first the
    // quantity, then the message.
    d().ExpectInputBox("Pour une quantité fabriquée de", std::string("1"));
    d().ExpectMsgBox("Erreur interne : La section PEI n'existe plus !").Click("Cmd_Calcul_PDR");
    // The cost is left empty, not as a partial sum of the sections that were found.
    EXPECT_EQ(d().Text("CTX_VALMO"), "");
}

TEST_F(Operations, RenumberingWritesTheNewNumbersInOneSave) {
    // Done before loading, so that the routing has a row without section between two that have
    // one.
    Main().Execute("UPDATE TGAM SET TGAM_CodSec = Null WHERE TGAM_CodArt = 'CAI2800AC' AND TGAM_NumOpe = 20");
    Open();
    Load("CAI2800AC");
    // Unsaved edits first: refused.
    d().TypeInCell("DBG_SaisieGam", 3, 1, "Découpe laser").ClickCell("DBG_SaisieGam", 3, 2);
    d().ExpectMsgBox("Annulez ou enregistrez d'abord votre saisie").Click("Cmd_Renumeroter");
    // Cancelling drops the edit; otherwise the next attempts would be refused for the same reason.
    d().Click("Cmd_Annul");
    // Declined: the routing as stored.
    d().Type("CTX_Pas", "5");
    d().ExpectMsgBox("Confirmez la renumérotation", ui::vbCancel).Click("Cmd_Renumeroter");
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_FALSE(Grid().ChangeMade());
    // Step 5 over 10 (TOL), 20 (no section), 30 (MEC): 5, kept, 15.
    d().ExpectMsgBox("Confirmez la renumérotation", ui::vbOK).Click("Cmd_Renumeroter");
    // The row without section keeps 20 but still uses up a step: the third row gets 3 x 5 = 15,
    // not 10. The rows are then ordered by number, which puts the kept 20 last.
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"5", "15", "20"}));
    EXPECT_EQ(Stored("CAI2800AC"), (std::vector<std::string>{"5 TOL Découpe 0.5 0.1", "15 MEC Montage 1 0.5",
                                                              "20 - Peinture 0 0.25"}));
    // A step that makes a number pass 32767 changes nothing.
    d().Type("CTX_Pas", "20000");
    d().ExpectMsgBox("Saisie incorrecte.").Click("Cmd_Renumeroter");
    EXPECT_EQ(d().Text("CTX_Pas"), "10");
    EXPECT_EQ(Stored("CAI2800AC").front(), "5 TOL Découpe 0.5 0.1");
}

TEST_F(Operations, AnotherRoutingIsInsertedBeforeTheCurrentRow) {
    Open();
    Load("CAI2800AC");
    // The click makes row 3 the current one, and the insertion works from that row.
    d().ClickCell("DBG_SaisieGam", 2, 3);  // on 30, below 20
    d().Click("Cmd_Inserer");
    EXPECT_TRUE(d().Visible("FRM_Inserer"));
    EXPECT_EQ(d().FocusName(), "CTX_CodartINS");
    d().Type("HAY0750AL").Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_LibartIns"), "Hayon charge 750 kg");
    EXPECT_EQ(d().Text("CTX_VarGamIns"), "00");
    d().ExpectMsgBox("Vous allez incorporer 2 d'opérations devant la ligne courante.", ui::vbOK).Click("Cmd_OKInserer");
    EXPECT_FALSE(d().Visible("FRM_Inserer"));
    // The two new operations count up to the current row: 30 - 2 = 28 and 30 - 1 = 29. The
    // existing numbers don't change.
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"10", "20", "28", "29", "30"}));
    EXPECT_EQ(d().GridRow("DBG_SaisieGam", 3)[2], "Vérin");
    // GridRow gives a vector from 0, so index 9 is grid column 10. The copied rows must carry the
    // target's article, or a save would file them under HAY0750AL.
    EXPECT_EQ(d().GridRow("DBG_SaisieGam", 3)[9], "CAI2800AC");  // under the header's article
    // The insertion changes the grid alone; the table follows with F10.
    EXPECT_TRUE(Grid().ChangeMade());
    d().Press(ui::key::F10);
    EXPECT_EQ(Stored("CAI2800AC").size(), 5u);
    EXPECT_EQ(Stored("CAI2800AC")[2], "28 MEC Vérin 0.2 1");

    // No room in front of 29 (below 28): refused, nothing inserted.
    d().ClickCell("DBG_SaisieGam", 2, 4).Click("Cmd_Inserer").Type("HAY0750AL").Press(ui::key::Return);
    // The confirmation comes first and the check for free numbers after it, so a refusal takes two
    // messages.
    d().ExpectMsgBox("Vous allez incorporer 2", ui::vbOK);
    d().ExpectMsgBox("Le nombre de n° d'opération disponible est insuffisant").Click("Cmd_OKInserer");
    EXPECT_EQ(Grid().MaxRows(), 5);
    // An article without routing: said, and the grid counts as changed.
    d().Click("Cmd_Inserer").Type("L'ART[1]").Press(ui::key::Return);
    d().ExpectMsgBox("L'article L'ART[1] n'a pas de gamme.").Click("Cmd_OKInserer");
    EXPECT_TRUE(Grid().ChangeMade());
    EXPECT_FALSE(d().Visible("FRM_Inserer"));
}

TEST_F(Operations, TheListingOnTheRecordingPrinter) {
    Open();
    Load("CAI2800AC");
    // Unsaved changes: nothing printed.
    d().TypeInCell("DBG_SaisieGam", 6, 1, "voir plan").ClickCell("DBG_SaisieGam", 3, 2);
    d().ExpectMsgBox("Annulez ou enregistrez d'abord votre saisie").Click("Cmd_Imprimer");
    // Looks at all documents, not just the finished ones, so a listing that was begun and dropped
    // would show up here too.
    EXPECT_TRUE(app->RecordedPages().documents.empty());
    d().Press(ui::key::F10).Click("Cmd_Imprimer");
    const auto& doc = Printed();
    ASSERT_EQ(doc.pages.size(), 1u);
    const ui::Page& page = doc.pages[0];
    EXPECT_TRUE(page.Landscape());
    std::vector<std::string> lines;
    for (const ui::PageText& t : page.texts) lines.push_back(t.text);
    // Eleven heading lines and one line for each of the three operations; the first operation is
    // therefore at index 11.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0].rfind("  Date ", 0), 0u);
    EXPECT_EQ(lines[3], "LISTE DES ELEMENTS DE GAMME");
    EXPECT_TRUE(page.texts[3].font.Bold && page.texts[3].font.Underline);
    EXPECT_EQ(page.texts[3].font.Name, "Courier New");
    EXPECT_EQ(lines[6], "ARTICLE : CAI2800AC - Caisse L. 2800 mm");
    EXPECT_EQ(lines[7], "INDICE  : 00");
    EXPECT_EQ(lines[9].rfind("N° opé. Section", 0), 0u);
    EXPECT_TRUE(page.texts[9].font.Underline);
    // The heading styles must be switched off again before the operations are printed.
    EXPECT_FALSE(page.texts[11].font.Bold || page.texts[11].font.Underline);
    EXPECT_EQ(lines[11], "    10  TOL-Tôlerie                 Découpe                                 0,5000          "
                         "0,1000   0,00 voir plan");
    EXPECT_EQ(lines[13].rfind("    30  MEC-Mécanique", 0), 0u);
}

TEST_F(Operations, TheListingStopsAtAnEmptyNumberGoesOnOverPagesAndIsDroppedOnAnError) {
    // Adds 57 rows to the three stored ones, numbered 40 to 600. Number 70 gets a section that is
    // not in the table.
    for (int k = 4; k <= 60; ++k)
        Main().Execute("INSERT INTO TGAM (TGAM_CodArt, TGAM_VarGam, TGAM_NumOpe, TGAM_CodSec, TGAM_LibOpe) "
                       "VALUES ('CAI2800AC', '00', ?, ?, 'Opération')",
                       {k * 10, k == 7 ? "ZZZ" : "MEC"});
    Open();
    Load("CAI2800AC");
    d().Click("Cmd_Imprimer");
    const auto& doc = Printed();
    ASSERT_EQ(doc.pages.size(), 2u);  // no blank page after the last line
    std::vector<std::string> all;
    for (const auto& page : doc.pages)
        for (const auto& t : page.texts) all.push_back(t.text);
    EXPECT_EQ(all.size(), 11u + 60u);
    // Number 70 is the seventh operation, hence index 6 after the eleven headings. The unknown
    // section is named in its line and doesn't stop the listing.
    EXPECT_NE(all[11 + 6].find("ZZZ-?? section inconnue"), std::string::npos);
    // The heading's first line starts with two spaces and "Date", so three spaces show that the
    // second page doesn't begin with the heading again.
    EXPECT_EQ(doc.pages[1].texts.front().text.rfind("   ", 0), 0u);  // operation lines only

    // A row without number ends the listing.
    Grid().SetText(1, 3, "");
    Grid().SetChangeMade(false);
    d().Click("Cmd_Imprimer");
    ASSERT_EQ(app->RecordedPages().Printed().size(), 2u);
    // Rows 1 and 2 are printed; row 3 ends the listing although 57 numbered rows follow it.
    EXPECT_EQ(app->RecordedPages().Printed().back()->pages[0].texts.size(), 11u + 2u);

    // A printer failing in the middle: its description, and the document dropped whole.
    struct Failing : ui::Printer {
        int lines = 0;
        bool killed = false, ended = false;
        void SetFont(const ui::Font&) override {}
        void SetOrientation(int) override {}
        void Print(const std::string&) override {
            // The eleven headings go through and the first operation line fails, so the document
            // is already under way when the error comes.
            if (++lines == 12) throw ui::Error(482, "Le papier est coincé.");
        }
        void NewPage() override {}
        void EndDoc() override { ended = true; }
        void KillDoc() override { killed = true; }
        int Orientation() const override { return 2; }
        void PrintForm(ui::Form&) override {}
    } failing;
    app->SetPrinter(&failing);
    d().ExpectMsgBox("Le papier est coincé.").Click("Cmd_Imprimer");
    // After an error the listing must call KillDoc and not EndDoc, or half a routing would come
    // out on paper.
    EXPECT_TRUE(failing.killed);
    EXPECT_FALSE(failing.ended);
    // The printer is a local object, so the application must let go of it before the test ends.
    app->SetPrinter(nullptr);
}

}  // namespace routing_test

namespace routing_test {

// A user's road: a code composed from its family, operations typed with the lists, saved,
// renumbered, another routing inserted, priced; the table holds exactly the grid.
TEST_F(Operations, TheRoadOfARoutingFromItsFamilyToItsCost) {
    Open();
    d().Type("CTX_CODART_PERE", "ROB").Press(ui::key::Return);
    // No box is named here: Enter moves from segment to segment, which leaves the typing to the
    // keyboard focus.
    d().Type("IN").Press(ui::key::Return).Type("12.5").Press(ui::key::Return).Click("Cmd_OK");
    d().Press(ui::key::Return);  // the article is known: on to the variant
    EXPECT_EQ(d().FocusName(), "CTX_TGAM_VarGam");
    d().Keys("{TAB}");
    // The article has no routing yet, so the editor offers one empty row.
    ASSERT_EQ(Grid().MaxRows(), 1);
    d().TypeInCell("DBG_SaisieGam", 1, 1, "10").GoToCell("DBG_SaisieGam", 2, 1).Press(ui::key::F4).Press('M')
        .Press(ui::key::Return);
    d().TypeInCell("DBG_SaisieGam", 4, 1, "0,5").TypeInCell("DBG_SaisieGam", 5, 1, "0,2");
    d().GoToCell("DBG_SaisieGam", 9, 1).Press(ui::key::F4).Press('F').Press(ui::key::Return);
    // Down on the last row adds the row that the next line fills.
    d().GoToCell("DBG_SaisieGam", 1, 1).Press(ui::key::Down);
    d().TypeInCell("DBG_SaisieGam", 1, 2, "20").TypeInCell("DBG_SaisieGam", 2, 2, "tol").Keys("{TAB}");
    d().Press(ui::key::F10);
    // Dashes stand for times that were never typed. The labels come from the sections, and "tol"
    // is stored as TOL.
    EXPECT_EQ(Stored("ROBXIN012.50"), (std::vector<std::string>{"10 MEC Mécanique 0.5 0.2", "20 TOL Tôlerie - -"}));

    // A step of 100 turns 10 and 20 into 100 and 200, which leaves free numbers in front of 200
    // for the two rows inserted next.
    d().Type("CTX_Pas", "100");
    d().ExpectMsgBox("Confirmez la renumérotation", ui::vbOK).Click("Cmd_Renumeroter");
    d().ClickCell("DBG_SaisieGam", 2, 2).Click("Cmd_Inserer").Type("HAY0750AL").Press(ui::key::Return);
    d().ExpectMsgBox("Vous allez incorporer 2", ui::vbOK).Click("Cmd_OKInserer");
    d().Press(ui::key::F10);
    d().ExpectInputBox("Pour une quantité fabriquée de", std::string("10")).Click("Cmd_Calcul_PDR");
    // (0.2 x 10 + 0.5) x 35 + (1 x 10 + 0.2) x 35 + (0.3 x 10) x 30 + 0 x 40 = 87.5 + 357 + 90
    EXPECT_EQ(d().Text("CTX_VALMO"), "534,50");

    std::vector<std::string> grid;
    for (int r = 1; r <= Grid().MaxRows(); ++r) {
        // An empty cell becomes a dash, as Stored writes an empty field, so both sides can be
        // compared as text.
        auto cell = [&](int c) {
            const std::string t = Grid().Text(c, r);
            return t.empty() ? std::string("-") : t;
        };
        grid.push_back(cell(1) + " " + cell(2) + " " + cell(3));
    }
    std::vector<std::string> stored;
    // Cuts off the last two fields, the times: "198 MEC Vérin 0.2 1" becomes "198 MEC Vérin".
    // Searching from the end keeps a label with spaces whole.
    for (const auto& line : Stored("ROBXIN012.50")) stored.push_back(line.substr(0, line.rfind(' ', line.rfind(' ') - 1)));
    EXPECT_EQ(stored, grid);
    EXPECT_EQ(grid, (std::vector<std::string>{"100 MEC Mécanique", "198 MEC Vérin", "199 PEI Laque", "200 TOL Tôlerie"}));
    EXPECT_FALSE(Grid().ChangeMade());
}

}  // namespace routing_test
