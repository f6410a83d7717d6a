// The routing editor through the test driver: loading, saving in one transaction, cancelling,
// deleting, the header and the grid's checks, the pick lists, rights.
#include "site.h"

#include "routing/routing.h"

namespace routing_test {

using ui::testing::Driver;

class Editor : public Routing_Site {
protected:
    routing::FGAMM& Open() {
        auto& w = app->Get<routing::FGAMM>();
        app->Dispatch([&] { w.Show(); });
        return w;
    }
    // Types an article and its variant as a person does: code, Enter, variant, Tab.
    void Load(const std::string& article, const std::string& variant = "00") {
        d().Type("CTX_CODART_PERE", article).Press(ui::key::Return);
        d().Type("CTX_TGAM_VarGam", variant).Keys("{TAB}");
    }
    ui::Grid& Grid() { return d().Get<ui::Grid>("DBG_SaisieGam"); }
};

TEST_F(Editor, LoadsEditsSavesAndCancels) {
    Open();
    Load("CAI2800AC");
    EXPECT_EQ(d().Text("CTX_LIBART"), "Caisse L. 2800 mm");
    EXPECT_EQ(d().FocusName(), "DBG_SaisieGam");
    ASSERT_EQ(Grid().MaxRows(), 3);
    EXPECT_EQ(d().GridRow("DBG_SaisieGam", 2)[1], "PEI");
    d().TypeInCell("DBG_SaisieGam", 3, 2, "Laquage");
    d().Press(ui::key::F10);
    EXPECT_EQ(Stored("CAI2800AC"), (std::vector<std::string>{"10 TOL Découpe 0.5 0.1", "20 PEI Laquage 0 0.25",
                                                              "30 MEC Montage 1 0.5"}));
    EXPECT_FALSE(Grid().ChangeMade());

    // A new row below, typed with the keys; a deleted row; then Cancel brings the table back.
    d().ClickCell("DBG_SaisieGam", 1, 3).Press(ui::key::Down);
    ASSERT_EQ(Grid().MaxRows(), 4);
    d().TypeInCell("DBG_SaisieGam", 1, 4, "40").TypeInCell("DBG_SaisieGam", 2, 4, "pei").Keys("{TAB}");
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 2, 4), "PEI");          // the stored code
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 3, 4), "Peinture");     // the section's label
    d().ClickCell("DBG_SaisieGam", 0, 1);                        // the row header selects row 1
    d().ExpectMsgBox("Confirmez-vous la suppression?", ui::vbYes).Press(ui::key::Delete);
    EXPECT_EQ(Grid().MaxRows(), 3);
    EXPECT_EQ(Stored("CAI2800AC").size(), 3u);                   // nothing written yet
    d().ExpectMsgBox("Annulez ou enregistrez d'abord votre saisie").Click("Cmd_Quitter");
    EXPECT_TRUE(d().Window("FGAMM").IsLoaded());
    d().Click("Cmd_Annul");
    EXPECT_EQ(Grid().MaxRows(), 3);
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 2, 1), "TOL");
    EXPECT_FALSE(Grid().ChangeMade());

    // Saved: the grid is the table, the deleted row gone, the row added in.
    d().ClickCell("DBG_SaisieGam", 0, 1);
    d().ExpectMsgBox("Confirmez-vous la suppression?", ui::vbYes).Press(ui::key::Delete);
    d().ClickCell("DBG_SaisieGam", 1, 2).Press(ui::key::Down);
    d().TypeInCell("DBG_SaisieGam", 1, 3, "40").TypeInCell("DBG_SaisieGam", 2, 3, "TOL");
    d().Click("Cmd_Update");
    EXPECT_EQ(Stored("CAI2800AC"), (std::vector<std::string>{"20 PEI Laquage 0 0.25", "30 MEC Montage 1 0.5",
                                                              "40 TOL Tôlerie - -"}));
    EXPECT_EQ(Stored("CAI2800AC", "01").size(), 1u);  // the other variant untouched
    d().Click("Cmd_Quitter");
    EXPECT_FALSE(app->Get<routing::FGAMM>().IsLoaded());
}

TEST_F(Editor, ARefusedSaveWritesNothingAndKeepsTheTyping) {
    Open();
    Load("CAI2800AC");
    const auto before = Stored("CAI2800AC");
    // Two rows with one number: warned at once, refused by the save with the row in front.
    d().ExpectMsgBox("Attention !! Ce n° d'opération est déjà utilisé.").TypeInCell("DBG_SaisieGam", 1, 3, "20");
    d().ClickCell("DBG_SaisieGam", 3, 1);
    d().ExpectMsgBox("(104): Erreur de saisie, les données n'ont pas été enregistrées.").Click("Cmd_Update");
    EXPECT_EQ(Stored("CAI2800AC"), before);
    EXPECT_EQ(Grid().ActiveRow(), 3);
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 1, 3), "20");
    EXPECT_TRUE(Grid().ChangeMade());
    // A row with content and no number.
    d().TypeInCell("DBG_SaisieGam", 1, 3, "30");
    d().ClickCell("DBG_SaisieGam", 0, 2);
    d().ClickCell("DBG_SaisieGam", 3, 2);
    Grid().SetText(1, 2, "");
    d().ExpectMsgBox("(103): Erreur de saisie").Click("Cmd_Update");
    EXPECT_EQ(Stored("CAI2800AC"), before);
    EXPECT_EQ(Grid().ActiveRow(), 2);
    d().Click("Cmd_Annul");
    // A value its field cannot hold, put in by code past the cell's own checks.
    const struct {
        int col;
        std::string text, code;
    } refused[] = {{4, "1,2,3", "(101)"}, {3, std::string(21, 'x'), "(102)"}};
    for (const auto& c : refused) {
        Grid().SetText(c.col, 3, c.text);
        Grid().SetChangeMade(true);
        d().ExpectMsgBox(c.code + ": Erreur de saisie").Click("Cmd_Update");
        EXPECT_EQ(Stored("CAI2800AC"), before) << c.code;
        EXPECT_EQ(Grid().ActiveRow(), 3) << c.code;
        EXPECT_EQ(d().Cell("DBG_SaisieGam", c.col, 3), c.text) << c.code;
        d().Click("Cmd_Annul");
    }

    // The article gone from the stock: a routing of two rows is refused.
    Stock().Execute("DELETE FROM TARTI WHERE TARTI_CODART = 'CAI2800AC'");
    d().TypeInCell("DBG_SaisieGam", 3, 1, "Découpe laser");
    d().ExpectMsgBox("L'article CAI2800AC vient d'être supprimé !!!").Press(ui::key::F10);
    EXPECT_EQ(Stored("CAI2800AC"), before);
}

TEST_F(Editor, AFlatRateArticleTakesOneLabourLineOnly) {
    Open();
    Load("FORFAIT");
    ASSERT_EQ(Grid().MaxRows(), 1);
    d().TypeInCell("DBG_SaisieGam", 3, 1, "Pose");
    d().Press(ui::key::F10);  // one row: saved
    EXPECT_EQ(Stored("FORFAIT"), (std::vector<std::string>{"10 MEC Pose 2 0"}));
    d().ClickCell("DBG_SaisieGam", 1, 1).Press(ui::key::Down);
    d().TypeInCell("DBG_SaisieGam", 1, 2, "20").TypeInCell("DBG_SaisieGam", 2, 2, "PEI");
    d().ExpectMsgBox("Un forfait ne peut comporter q'une seule ligne de main d'oeuvre").Press(ui::key::F10);
    EXPECT_EQ(Stored("FORFAIT").size(), 1u);
    EXPECT_TRUE(Grid().ChangeMade());
}

TEST_F(Editor, CodesWithQuotesAndBracketsLoadSaveAndDeleteAsTyped) {
    Open();
    Load("L'ART[1]", "A'1");
    EXPECT_EQ(Grid().MaxRows(), 1);  // no routing yet: one empty row to type into
    d().TypeInCell("DBG_SaisieGam", 1, 1, "10").TypeInCell("DBG_SaisieGam", 2, 1, "MEC");
    d().Press(ui::key::F10);
    EXPECT_EQ(Stored("L'ART[1]", "A'1"), (std::vector<std::string>{"10 MEC Mécanique - -"}));
    d().ExpectMsgBox("Confirmez la remise à blanc de la gamme", ui::vbYes).Click("Cmd_Delete");
    EXPECT_TRUE(Stored("L'ART[1]", "A'1").empty());
    EXPECT_EQ(Grid().MaxRows(), 0);
    EXPECT_EQ(Stored("CAI2800AC").size(), 3u);
    // Typed again after the delete, the routing is saved anew.
    d().TypeInCell("DBG_SaisieGam", 1, 1, "20").TypeInCell("DBG_SaisieGam", 2, 1, "PEI");
    d().Press(ui::key::F10);
    EXPECT_EQ(Stored("L'ART[1]", "A'1"), (std::vector<std::string>{"20 PEI Peinture - -"}));
}

// Another program changes the routing the grid shows (a row changed, one added, one removed): the
// save is refused with its reason and writes nothing over; the grid then shows the stored routing,
// and a save typed over it goes through.
TEST_F(Editor, ARoutingAnotherProgramChangedIsRefusedNotOverwritten) {
    using Lines = std::vector<std::string>;
    const std::string file = (dir / "DATA" / "DURVINAS.mdb").string();
    const std::string routing = "WHERE TGAM_CodArt = 'CAI2800AC' AND TGAM_VarGam = '00'";
    const struct {
        const char* what;
        std::string sql;
        Lines refused;  // stored after the refusal
        const char* typed;
        Lines saved;  // stored after the save typed over it
    } cases[] = {
        {"a row changed", "UPDATE TGAM SET TGAM_LibOpe = 'Pliage' " + routing + " AND TGAM_NumOpe = 10",
         {"10 TOL Pliage 0.5 0.1", "20 PEI Peinture 0 0.25", "30 MEC Montage 1 0.5"}, "Laquage",
         {"10 TOL Pliage 0.5 0.1", "20 PEI Laquage 0 0.25", "30 MEC Montage 1 0.5"}},
        {"a row added",
         "INSERT INTO TGAM (TGAM_CodArt, TGAM_VarGam, TGAM_NumOpe, TGAM_CodSec, TGAM_LibOpe, TGAM_TmpPrep, TGAM_TmpPie) "
         "VALUES ('CAI2800AC', '00', 40, 'MEC', 'Contrôle', 0, 0.1)",
         {"10 TOL Pliage 0.5 0.1", "20 PEI Laquage 0 0.25", "30 MEC Montage 1 0.5", "40 MEC Contrôle 0 0.1"}, "Vernis",
         {"10 TOL Pliage 0.5 0.1", "20 PEI Vernis 0 0.25", "30 MEC Montage 1 0.5", "40 MEC Contrôle 0 0.1"}},
        {"a row removed", "DELETE FROM TGAM " + routing + " AND TGAM_NumOpe = 30",
         {"10 TOL Pliage 0.5 0.1", "20 PEI Vernis 0 0.25", "40 MEC Contrôle 0 0.1"}, "Apprêt",
         {"10 TOL Pliage 0.5 0.1", "20 PEI Apprêt 0 0.25", "40 MEC Contrôle 0 0.1"}},
    };
    // The grid's rows as "number section label".
    auto shown = [&] {
        Lines out;
        for (int r = 1; r <= Grid().MaxRows(); ++r)
            out.push_back(d().Cell("DBG_SaisieGam", 1, r) + " " + d().Cell("DBG_SaisieGam", 2, r) + " " +
                          d().Cell("DBG_SaisieGam", 3, r));
        return out;
    };
    auto first_three = [](const Lines& stored) {
        Lines out;
        for (const std::string& line : stored) out.push_back(line.substr(0, line.rfind(' ', line.rfind(' ') - 1)));
        return out;
    };
    Open();
    Load("CAI2800AC");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d().TypeInCell("DBG_SaisieGam", 3, 2, "Retouche");
        support::Peer other({"exec", file, c.sql});
        ASSERT_EQ(other.Finish(), 0);
        d().ExpectMsgBox("L'enregistrement a été modifié par un autre utilisateur depuis sa lecture").Press(ui::key::F10);
        EXPECT_EQ(Stored("CAI2800AC"), c.refused);
        EXPECT_EQ(shown(), first_three(c.refused));
        EXPECT_FALSE(Grid().ChangeMade());
        EXPECT_EQ(d().FocusName(), "DBG_SaisieGam");

        d().TypeInCell("DBG_SaisieGam", 3, 2, c.typed);
        d().Press(ui::key::F10);
        EXPECT_EQ(Stored("CAI2800AC"), c.saved);
        EXPECT_EQ(shown(), first_three(c.saved));
    }
    EXPECT_EQ(Stored("CAI2800AC", "01").size(), 1u);
}

TEST_F(Editor, LeavingTheHeaderWithUnsavedEditsKeepsThem) {
    Open();
    Load("CAI2800AC");
    d().TypeInCell("DBG_SaisieGam", 3, 1, "Découpe laser");
    d().Type("CTX_TGAM_VarGam", "01");
    d().ExpectMsgBox("Annulez ou enregistrez d'abord votre saisie").Focus("CTX_CODART_PERE");
    EXPECT_EQ(d().Text("CTX_TGAM_VarGam"), "00");
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 3, 1), "Découpe laser");
    // Saved, the other variant loads.
    d().Press(ui::key::F10);
    d().Type("CTX_TGAM_VarGam", "01").Keys("{TAB}");
    EXPECT_EQ(Grid().MaxRows(), 1);
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 3, 1), "Découpe seule");
    // Deleting with an empty article box deletes nothing.
    d().Focus("CTX_CODART_PERE").Press(ui::key::Delete).Click("Cmd_Delete");
    EXPECT_EQ(d().FocusName(), "CTX_CODART_PERE");
}

TEST_F(Editor, ReadOnlyWritesNothing) {
    auto& w = app->Get<routing::FGAMM>();
    // The menu item carries the read-only mark.
    auto& menu = *app->Forms().front();
    menu.Ctl<ui::Menu>("M_GAMM").SetTag("*RO*");
    app->Dispatch([&] { w.Show(); });
    EXPECT_EQ(w.Level(), core::Access_Read_Only);
    Load("CAI2800AC");
    const auto before = Stored("CAI2800AC");
    d().ClickCell("DBG_SaisieGam", 3, 1).Type("X");
    d().Press(ui::key::F10).Click("Cmd_Update");
    Grid().SetChangeMade(false);
    d().Click("Cmd_Renumeroter");
    d().Click("Cmd_Delete");
    EXPECT_EQ(Stored("CAI2800AC"), before);
}

TEST_F(Editor, SectionSupplierAndArticleLists) {
    Open();
    d().Type("CTX_CODART_PERE", "CAI").Press(ui::key::Return);  // no such article: the list at the nearest code
    EXPECT_TRUE(d().Visible("FRM1_ListeArti"));
    EXPECT_EQ(d().FocusName(), "DBG_ListeArti");
    EXPECT_EQ(d().Cell("DBG_ListeArti", 1, d().Get<ui::Grid>("DBG_ListeArti").ActiveRow()), "CAI2800AC");
    d().Press('H');
    d().Press(ui::key::Return);
    EXPECT_EQ(d().Text("CTX_CODART_PERE"), "HAY0750AL");
    EXPECT_EQ(d().Text("CTX_LIBART"), "Hayon charge 750 kg");
    EXPECT_FALSE(d().Visible("FRM1_ListeArti"));
    d().Keys("{TAB}{TAB}");
    ASSERT_EQ(Grid().MaxRows(), 2);

    // An unknown section empties the cell and opens the list; Enter there takes the section.
    d().TypeInCell("DBG_SaisieGam", 2, 1, "ZZ").Keys("{TAB}");
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 2, 1), "");
    EXPECT_TRUE(d().Visible("FRM1_ListeSec"));
    EXPECT_EQ(d().FocusName(), "DBG_ListeSec");
    d().Press('T').Press(ui::key::Return);
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 2, 1), "TOL");
    EXPECT_FALSE(d().Visible("FRM1_ListeSec"));
    EXPECT_EQ(d().FocusName(), "DBG_SaisieGam");
    // A letter past every code goes to the last section.
    d().GoToCell("DBG_SaisieGam", 2, 1).Press(ui::key::F4).Press('Z');
    EXPECT_EQ(d().Cell("DBG_ListeSec", 1, d().Get<ui::Grid>("DBG_ListeSec").ActiveRow()), "TOL");
    d().Press(ui::key::Escape);
    EXPECT_FALSE(d().Visible("FRM1_ListeSec"));

    // An unknown subcontractor is said once per visit of the column.
    d().ExpectMsgBox("Sous traitant inconnu au fichier fournisseurs").TypeInCell("DBG_SaisieGam", 9, 1, "NOPE");
    d().ClickCell("DBG_SaisieGam", 3, 1);
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 9, 1), "");
    d().GoToCell("DBG_SaisieGam", 9, 1).Press(ui::key::F4);
    EXPECT_TRUE(d().Visible("Frm_Fou"));
    d().Press('S').Press(ui::key::Return);
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 9, 1), "S200");
    EXPECT_FALSE(d().Visible("Frm_Fou"));
}

TEST_F(Editor, WithoutThePurchasingProductSubcontractorsGoUnchecked) {
    core::Declare().Purchasing_Db_Folder.clear();
    Open();  // no message at load
    Load("CAI2800AC");
    d().GoToCell("DBG_SaisieGam", 9, 1).Press(ui::key::F4);
    EXPECT_FALSE(d().Visible("Frm_Fou"));
    d().TypeInCell("DBG_SaisieGam", 9, 1, "NOPE").ClickCell("DBG_SaisieGam", 3, 1);
    EXPECT_EQ(d().Cell("DBG_SaisieGam", 9, 1), "NOPE");
}

}  // namespace routing_test
