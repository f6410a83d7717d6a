// The routing windows drawn through the Qt view on the offscreen platform, over the small site:
// the pictures are written beside the test program and a few of their pixels checked; the listing
// printed to a PDF file.
#include "site.h"

#include "routing/routing.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "support/boxes.h"
#include "support/pictures.h"

#include <QApplication>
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

// A message box is no change of window: the composer's refusals through the view, keys sent to the
// widgets, under a window manager that hands the activation to the main menu as each box goes.
// The refused segment keeps the focus and is not built into the code; Alt+O then gives the code
// to the routing editor, which has the activation and the keyboard again.
TEST_F(Pictures, TheComposersMessagesLeaveTheFocusInTheSegment) {
    Stock().Execute("INSERT INTO TFAM (TFAM_CODE, TFAM_LIBELLE) VALUES ('TUB', 'Tubes')");
    Stock().Execute("INSERT INTO TFAM_DETAIL VALUES ('TUB', 1, 'N', 3, 0, 'Longueur')");
    Stock().Execute("INSERT INTO TFAM_DETAIL VALUES ('TUB', 2, 'N', 6, 2, 'Diamètre')");
    ui::Form& menu = app->FormFromDesign(core::MENUTMPS::Design());
    auto& editor = app->Get<routing::FGAMM>();
    Do([&] {
        menu.Show();
        editor.Show();
    });
    auto& article = editor.Ctl<ui::TextBox>("CTX_CODART_PERE");
    // The composer's instance goes with its OK: found again each time.
    auto composer = [&]() -> ui::Form& { return app->Get<routing::FCOMPART>(); };
    auto segment = [&](int i) -> ui::TextBox& { return composer().Ctl<ui::TextBox>("CTX_ARG", i); };
    auto window = [&](ui::Form& f) { return qtview::WindowWidget(qt->view(), f); };
    auto widget = [&](ui::Control& c) { return qtview::ControlWidget(qt->view(), c); };
    auto settled = [&](ui::Form& f, ui::Control& c) {
        qt->view().ProcessEvents();
        const bool there = support::Wait_For([&] {
            return QApplication::activeWindow() == window(f) && QApplication::focusWidget() == widget(c);
        });
        qt->view().ProcessEvents();
        return there && app->ActiveForm() == &f && app->ActiveControl() == &c;
    };
    // The family code and Enter: the composer, on its first segment.
    auto compose = [&] {
        Do([&] { article.SetFocus(); });
        ASSERT_TRUE(settled(editor, article));
        Do([&] { article.SetText(""); });
        ASSERT_TRUE(support::Type_Keys("TUB"));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Return));
        ASSERT_TRUE(settled(composer(), segment(0)));
    };
    compose();
    {
        support::Box_Answers boxes({window(menu)}, app.get());
        ASSERT_TRUE(support::Type_Keys("1.5"));
        ASSERT_TRUE(support::Press_Key(Qt::Key_Return));
        EXPECT_TRUE(settled(composer(), segment(0)));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Un nombre entier est attendu"});
    }
    // Alt+O: the composer's OK, and the routing editor takes the code.
    ASSERT_TRUE(support::Press_Key(Qt::Key_O, Qt::AltModifier));
    ui::Form* gone = app->FormByName("FCOMPART", false);
    EXPECT_TRUE(!gone || !gone->IsLoaded());
    EXPECT_TRUE(settled(editor, article));
    EXPECT_EQ(article.Text().substr(0, 3), "TUB");

    compose();
    support::Box_Answers boxes({window(menu)}, app.get());
    ASSERT_TRUE(support::Type_Keys("12"));
    ASSERT_TRUE(support::Press_Key(Qt::Key_Return));
    ASSERT_TRUE(settled(composer(), segment(1)));
    const std::string built = composer().Ctl<ui::TextBox>("CTX_SUITE_CODE").Text();
    EXPECT_EQ(built, "012");
    ASSERT_TRUE(support::Type_Keys("1.234"));
    ASSERT_TRUE(support::Press_Key(Qt::Key_Return));
    EXPECT_TRUE(settled(composer(), segment(1)));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Maximum 2 décimales"});
    EXPECT_EQ(composer().Ctl<ui::TextBox>("CTX_SUITE_CODE").Text(), built) << "the refused segment is not in the code";
}

// Through the view, with another program changing the routing shown: F10 brings up the refusal,
// which closes on its default button; the grid shows the stored routing and has the keys again,
// and what is typed over it is saved.
TEST_F(Pictures, ASaveRefusedForAnotherProgramsChangeGivesTheKeysBackToTheGrid) {
    ui::Form& menu = app->FormFromDesign(core::MENUTMPS::Design());
    auto& w = app->Get<routing::FGAMM>();
    auto& grid = w.Ctl<ui::Grid>("DBG_SaisieGam");
    Do([&] {
        menu.Show();
        w.Show();
        w.Ctl<ui::TextBox>("CTX_CODART_PERE").SetText("CAI2800AC");
        w.Ctl<ui::TextBox>("CTX_TGAM_VarGam").SetText("00");
        w.Affiche_Detail();
    });
    QWidget* gridWidget = qtview::ControlWidget(qt->view(), grid);
    auto typeInLabel = [&](const QString& text) {
        Do([&] { grid.UserClickCell(3, 2); });
        ASSERT_TRUE(support::Wait_For([&] { return QApplication::focusWidget() == gridWidget; }));
        ASSERT_TRUE(support::Type_Keys(text));
    };
    typeInLabel("Retouche");
    ASSERT_EQ(grid.Text(3, 2), "Retouche");
    support::Peer other({"exec", (dir / "DATA" / "DURVINAS.mdb").string(),
                         "UPDATE TGAM SET TGAM_LibOpe = 'Pliage' WHERE TGAM_CodArt = 'CAI2800AC' AND "
                         "TGAM_VarGam = '00' AND TGAM_NumOpe = 10"});
    ASSERT_EQ(other.Finish(), 0);
    {
        support::Box_Answers boxes({qtview::WindowWidget(qt->view(), menu)}, app.get());
        ASSERT_TRUE(support::Press_Key(Qt::Key_F10));
        qt->view().ProcessEvents();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find("modifié par un autre utilisateur"), std::string::npos) << boxes.Texts()[0];
    }
    EXPECT_EQ(Stored("CAI2800AC"), (std::vector<std::string>{"10 TOL Pliage 0.5 0.1", "20 PEI Peinture 0 0.25",
                                                              "30 MEC Montage 1 0.5"}));
    EXPECT_EQ(grid.Text(3, 1), "Pliage");
    EXPECT_EQ(grid.Text(3, 2), "Peinture");
    EXPECT_FALSE(grid.ChangeMade());
    EXPECT_TRUE(support::Wait_For([&] { return QApplication::focusWidget() == gridWidget; }));

    typeInLabel("Laquage");
    support::Box_Answers none({}, app.get());
    ASSERT_TRUE(support::Press_Key(Qt::Key_F10));
    qt->view().ProcessEvents();
    EXPECT_EQ(none.Texts(), std::vector<std::string>{});
    EXPECT_EQ(Stored("CAI2800AC"), (std::vector<std::string>{"10 TOL Pliage 0.5 0.1", "20 PEI Laquage 0 0.25",
                                                              "30 MEC Montage 1 0.5"}));
}

}  // namespace routing_test
