// The routing windows drawn through the Qt view on the offscreen platform, over the small site:
// the pictures are written beside the test program and a few of their pixels checked; the listing
// printed to a PDF file.
#include "site.h"

#include "routing/routing.h"
#include "qtview/view.h"
#include "support/pictures.h"

#include <QImage>

#include <fstream>

namespace routing_test {

class Pictures : public Routing_Site, protected support::Pictures {
protected:
    const std::string pdf = std::string(KORV_TEST_OUTPUT) + "/listing_fgamm.pdf";

    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("KORV_SCREEN_TWIPS", "15360x11520", 1);
        ::setenv("KORV_PRINT_TO_PDF", pdf.c_str(), 1);
        Routing_Site::SetUp();
        driver.reset();  // the view answers the boxes from here on
        Start_View(KORV_TEST_OUTPUT);
        app->FormFromDesign(core::MENUTMPS::Design()).Load();
    }
    void TearDown() override {
        qt.reset();
        ::unsetenv("KORV_PRINT_TO_PDF");
        Routing_Site::TearDown();
    }
    template <class F>
    void Do(F&& f) {
        app->Dispatch(std::forward<F>(f));
    }
};

TEST_F(Pictures, TheEditorItsListsTheComposerAndThePrint) {
    auto& w = app->Get<routing::FGAMM>();
    Do([&] {
        w.Show();
        w.Ctl<ui::TextBox>("CTX_CODART_PERE").SetText("CAI2800AC");
        w.Ctl<ui::TextBox>("CTX_LIBART").SetText("Caisse L. 2800 mm");
        w.Ctl<ui::TextBox>("CTX_TGAM_VarGam").SetText("00");
        w.Affiche_Detail();
        w.Ctl<ui::Grid>("DBG_SaisieGam").SetFocus();
    });
    auto editor = Draw(w, "snapshot_fgamm.png");
    EXPECT_EQ(At(editor, 9800, 7800), qRgb(0x7D, 0xAD, 0xFD));  // the window's light blue

    Do([&] { w.Ctl<ui::Grid>("DBG_SaisieGam").UserMoveTo(2, 2); });
    Do([&] { app->DeliverKey({ui::key::F4, 0, 0}); });
    auto sections = Draw(w, "snapshot_fgamm_sections.png");
    EXPECT_NE(At(sections, 6000, 2500), At(editor, 6000, 2500));  // the list over the grid
    Do([&] { app->DeliverKey({ui::key::Escape, 0, 0}); });

    Do([&] { w.Ctl<ui::CommandButton>("Cmd_Inserer").UserClick(); });
    Draw(w, "snapshot_fgamm_inserer.png");
    Do([&] { w.Ctl<ui::CommandButton>("Cmd_AnnulerInserer").UserClick(); });

    // The listing goes to the PDF file.
    std::filesystem::remove(pdf);
    Do([&] { w.Ctl<ui::CommandButton>("Cmd_Imprimer").UserClick(); });
    EXPECT_TRUE(std::filesystem::exists(pdf));

    Do([&] {
        core::Declare().Article_Code_Exchange = "ROB";
        app->Get<routing::FCOMPART>().Show();
    });
    auto composer = Draw(app->Get<routing::FCOMPART>(), "snapshot_fcompart.png");
    EXPECT_EQ(At(composer, 6900, 5400), qRgb(0x0D, 0x6B, 0xEC));  // the composer's blue
}

TEST_F(Pictures, TheLotAndTemplateDialogs) {
    core::Declare_State& s = core::Declare();
    s.Stock_Label_1 = "Chantier";
    s.Stock_Label_2 = "Client";
    s.Stock_Lot_Record = {"CAI2800AC", 10, "TOURS"};
    const double quantities[] = {4, 3, 5};
    for (std::size_t k = 1; k <= 3; ++k) {
        s.Stock_Lot_Arrays.Lot_Sites[k] = "TOURS";
        s.Stock_Lot_Arrays.Lot_Aisles[k] = "A" + std::to_string(k);
        s.Stock_Lot_Arrays.Lot_Positions[k] = "P1";
        s.Stock_Lot_Arrays.Lot_Numbers[k] = static_cast<std::int16_t>(100 + k);
        s.Stock_Lot_Arrays.Lot_Quantities[k] = quantities[k - 1];
        s.Stock_Lot_Arrays.Lot_Imputations_1[k] = "Atelier";
        s.Stock_Lot_Arrays.Lot_Dates[k] = db::Date::FromYmd(2024, 3, static_cast<int>(k));
    }
    s.Stock_Lot_Arrays.Lot_Numbers[4] = -1;
    auto& lots = app->Get<routing::FCHXLOTS>();
    Do([&] {
        lots.Load();
        lots.SetTag("FARNOLIS");
        lots.Show();
    });
    auto lot_picture = Draw(lots, "snapshot_fchxlots.png");
    EXPECT_EQ(At(lot_picture, 6000, 5100), qRgb(0xC0, 0xFF, 0xFF));  // the light cyan

    const std::string folder = (dir / "MODELES").string() + "/";
    std::filesystem::create_directories(folder);
    for (const char* f : {"FACT.dot", "FACTA.dot", "FACTB.dotx"}) std::ofstream(folder + f) << "x";
    auto& templates = app->Get<routing::FCHXMODL>();
    Do([&] {
        lots.Unload();
        templates.Load();
        templates.Ctl<ui::TextBox>("CTX_PATH").SetText(folder);
        templates.Ctl<ui::TextBox>("CTX_PREFDOT").SetText("FACT");
        templates.Show();
    });
    auto template_picture = Draw(templates, "snapshot_fchxmodl.png");
    EXPECT_EQ(At(template_picture, 1500, 3200), qRgb(0x7D, 0xAD, 0xFD));
}

}  // namespace routing_test
