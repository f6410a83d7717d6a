// The lot choice and the document template choice, shown as their callers show them.
#include "site.h"

#include "routing/routing.h"

#include <fstream>

namespace routing_test {

using ui::testing::Driver;

// The lots travel through the shared arrays in both directions: Hand_Over fills them, the window
// replaces the quantities with those taken, and Taken reads them back. Hand_Over must therefore
// come before Show.
class Lot_Dialog : public Routing_Site {
protected:
    // Lots of these quantities for a stock exit of `total`; the list ends with -1.
    void Hand_Over(double total, const std::vector<double>& quantities) {
        core::Declare_State& s = core::Declare();
        s.Stock_Decimals = 3;
        s.Stock_Label_1 = "Chantier";
        s.Stock_Label_2 = "Client";
        s.Stock_Lot_Record = {"CAI2800AC", total, "TOURS"};
        auto& lots = s.Stock_Lot_Arrays;
        // The shared arrays are used from index 1, while the vector starts at 0, hence
        // quantities[k - 1].
        for (std::size_t k = 1; k <= quantities.size(); ++k) {
            lots.Lot_Sites[k] = "TOURS";
            lots.Lot_Numbers[k] = static_cast<std::int16_t>(k);
            lots.Lot_Quantities[k] = quantities[k - 1];
        }
        // Three lots put the -1 at index 4. A hundred lots leave no place for it, so a full list
        // ends at its last entry.
        if (quantities.size() < 100) lots.Lot_Numbers[quantities.size() + 1] = -1;
    }
    // The tag chooses the opening: with "FARNOLIS" the total is already spread over the lots, with
    // an empty tag the quantities to take start at zero. It is set after Load and before Show, so
    // it is there when the window appears.
    routing::FCHXLOTS& Show(const std::string& tag) {
        auto& w = app->Get<routing::FCHXLOTS>();
        w.Load();
        w.SetTag(tag);
        app->Dispatch([&] { w.Show(); });
        return w;
    }
    bool Loaded() const {
        for (ui::Form* f : app->Forms())
            if (f->Name() == "FCHXLOTS" && f->IsLoaded()) return true;
        return false;
    }
    // After Hand_Over this is what the lot holds; once the window has applied or been abandoned,
    // it is what was taken from it. k counts from 1.
    double Taken(int k) { return core::Declare().Stock_Lot_Arrays.Lot_Quantities[static_cast<std::size_t>(k)]; }
};

TEST_F(Lot_Dialog, TheStockProductsOpeningSpreadsTheTotalAndApplyHandsItBack) {
    Hand_Over(10, {4, 3, 5});
    Show("FARNOLIS");
    EXPECT_EQ(d().Text("CTX_QteOut"), "10");
    EXPECT_EQ(d().Cell("DBG_ChoixLot", 7, 0), "Chantier");
    EXPECT_EQ(d().Cell("DBG_ChoixLot", 6, 3), "3,000");
    EXPECT_EQ(d().Get<ui::Grid>("DBG_ChoixLot").MaxRows(), 100);
    d().Click("Cmd_Terminer");
    EXPECT_FALSE(Loaded());
    // The total of 10 is used up in list order: 4 from the first lot, 3 from the second, and the
    // remaining 3 of the 5 in the third. Index 4, past the last lot, reads 0.
    EXPECT_EQ(Taken(1), 4);
    EXPECT_EQ(Taken(2), 3);
    EXPECT_EQ(Taken(3), 3);
    EXPECT_EQ(Taken(4), 0);
}

TEST_F(Lot_Dialog, EntriesAreCheckedAndTheSumMustMatch) {
    Hand_Over(10, {4, 3, 5});
    Show("");
    EXPECT_EQ(d().Cell("DBG_ChoixLot", 7, 0), "Imput. 1");
    EXPECT_EQ(d().Cell("DBG_ChoixLot", 6, 1), "0,000");
    // More than the lot holds: three beeps, back to 0, the cursor stays.
    const int beeps = d().Beeps();
    // The third lot holds 5, so 6 is too many. The check comes when the click leaves the cell, and
    // the cursor is held on row 3 although row 1 was clicked.
    d().TypeInCell("DBG_ChoixLot", 6, 3, "6").ClickCell("DBG_ChoixLot", 6, 1);
    EXPECT_EQ(d().Beeps(), beeps + 3);
    EXPECT_EQ(d().Cell("DBG_ChoixLot", 6, 3), "0");
    EXPECT_EQ(d().Get<ui::Grid>("DBG_ChoixLot").ActiveRow(), 3);
    // A quantity that is not a number: said, the window stays.
    d().Get<ui::Grid>("DBG_ChoixLot").SetText(6, 5, "abc");
    d().ExpectMsgBox("Incompatibilité de type").Press(ui::key::F10);
    EXPECT_TRUE(Loaded());
    d().Get<ui::Grid>("DBG_ChoixLot").SetText(6, 5, "0");
    // 0.001 short at three decimals: refused, the window stays with what was typed.
    d().TypeInCell("DBG_ChoixLot", 6, 1, "4").TypeInCell("DBG_ChoixLot", 6, 2, "3").TypeInCell("DBG_ChoixLot", 6, 3, "2,999");
    d().ExpectMsgBox("La somme des qtés saisies ne correspond pas").Press(ui::key::F10);
    EXPECT_TRUE(Loaded());
    // 4 + 3 + 2.999 makes 9.999 against 10. The arrays already hold the typed quantities although
    // the sum was refused, so a caller can't take changed arrays as a sign of acceptance.
    EXPECT_DOUBLE_EQ(Taken(3), 2.999);
    // 0.0004 short rounds to nothing.
    d().TypeInCell("DBG_ChoixLot", 6, 3, "2,9996");
    d().Press(ui::key::F10);
    EXPECT_FALSE(Loaded());
    // Rounding serves the comparison alone: 9.9996 counts as 10.000, but the quantity handed back
    // keeps its fourth decimal.
    EXPECT_DOUBLE_EQ(Taken(3), 2.9996);
}

TEST_F(Lot_Dialog, AbandonGivesNothingAndAHundredLotsFillTheGrid) {
    std::vector<double> hundred(100, 1);
    // The total of 150 is more than the 100 in stock, and the list has no -1 to end it. Escape
    // must still bring all hundred entries to zero, the quantities handed over included.
    Hand_Over(150, hundred);
    Show("FARNOLIS");
    EXPECT_EQ(d().Cell("DBG_ChoixLot", 4, 100), "100");
    EXPECT_EQ(d().Cell("DBG_ChoixLot", 6, 100), "1,000");
    d().Press(ui::key::Escape);
    EXPECT_FALSE(Loaded());
    for (int k = 1; k <= 100; ++k) ASSERT_EQ(Taken(k), 0) << k;
}

// Files must run before Show, since it sets the folder that Show passes to the window.
class Template_Dialog : public Routing_Site {
protected:
    std::string folder;
    void Files(const std::vector<std::string>& names) {
        // The closing slash matters: file names are appended to this text directly, here and in
        // the expected choices.
        folder = (dir / "MODELES").string() + "/";
        fs::create_directories(folder);
        // The stream is a temporary, so each file is written and closed by the end of its
        // statement.
        for (const auto& n : names) std::ofstream(folder + n) << "x";
    }
    // The returned reference lets a test read the choice after the window has hidden itself, as a
    // caller would.
    routing::FCHXMODL& Show(const std::string& prefix) {
        auto& w = app->Get<routing::FCHXMODL>();
        w.Load();
        w.Ctl<ui::TextBox>("CTX_PATH").SetText(folder);
        w.Ctl<ui::TextBox>("CTX_PREFDOT").SetText(prefix);
        app->Dispatch([&] { w.Show(); });
        return w;
    }
};

TEST_F(Template_Dialog, NamesWithoutExtensionTheStandardOneAndTheChoice) {
    Files({"FACT.dot", "FACTA.dot", "FACTB.dotx", "DEVIS.dot", "FACT.txt"});
    auto& w = Show("FACT");
    auto& list = d().Get<ui::Grid>("DBG_Liste");
    // FACT.dot becomes the standard entry, FACTA.dot gives A and FACTB.dotx gives B. DEVIS.dot
    // lacks the prefix and FACT.txt has the wrong extension.
    ASSERT_EQ(list.MaxRows(), 3);
    EXPECT_EQ(d().Cell("DBG_Liste", 1, 1), "*Standard*");
    EXPECT_EQ(d().Cell("DBG_Liste", 1, 2), "A");
    EXPECT_EQ(d().Cell("DBG_Liste", 1, 3), "B");
    EXPECT_EQ(d().Text("CTX_NOMDOT"), "FACT");
    d().ClickCell("DBG_Liste", 1, 3);
    EXPECT_EQ(d().Text("CTX_NOMDOT"), folder + "FACTB");
    d().ClickCell("DBG_Liste", 1, 1);
    EXPECT_EQ(d().Text("CTX_NOMDOT"), folder + "FACT*Standard*");  // as shown while moving
    d().Press(ui::key::Return);
    EXPECT_FALSE(w.Visible());
    // Confirming turns the displayed "*Standard*" into a usable name: the folder and the bare
    // prefix, still without extension.
    EXPECT_EQ(w.Ctl<ui::TextBox>("CTX_NOMDOT").Text(), folder + "FACT");
    // The window was hidden, not unloaded, so it can be shown again with the folder and prefix it
    // already has.
    app->Dispatch([&] { w.Show(); });
    d().DoubleClickCell("DBG_Liste", 1, 2);
    EXPECT_EQ(w.Ctl<ui::TextBox>("CTX_NOMDOT").Text(), folder + "FACTA");
    app->Dispatch([&] { w.Show(); });
    d().Press(ui::key::Escape);
    EXPECT_FALSE(w.Visible());
    // An empty name is how a caller learns that the choice was abandoned.
    EXPECT_EQ(w.Ctl<ui::TextBox>("CTX_NOMDOT").Text(), "");
}

TEST_F(Template_Dialog, NothingToChooseGivesNothing) {
    Files({"DEVIS.dot"});
    auto& w = Show("FACT");
    EXPECT_EQ(d().Get<ui::Grid>("DBG_Liste").MaxRows(), 0);
    d().Click("Cmd_Ok");
    // Ok with an empty list gives the same empty name as Escape, not the bare prefix.
    EXPECT_EQ(w.Ctl<ui::TextBox>("CTX_NOMDOT").Text(), "");
}

}  // namespace routing_test
