// The planning window's editing half through the Qt view on the offscreen platform, on the demo
// site: the pop-up menu of a planned cell of tab 1 and the message box that follows it, answered as
// a person would (No, then Yes), the rows read back; then pictures of the frames, the operator
// choice and the entry sheet with a pick list open, to $KORV_SNAPSHOT_DIR as FHEUPLAN_*.png when
// it is set.
#include "planning/fheuplan.h"

#include "app/app_state.h"
#include "app/menu.h"
#include "korvsys/clock.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "services/declare.h"
#include "services/host.h"
#include "services/translate_form.h"
#include "support/pictures.h"
#include "support/support.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

long Count(const std::string& number, const std::string& section) {
    return core::Declare()
        .Main_Db
        .OpenRecordset("SELECT THEU_Date FROM THEU WHERE THEU_NumAff = ? AND THEU_CodSec = ?", db::RecordsetType::Snapshot,
                       {number, section})
        .RecordCount();
}

}  // namespace

TEST(Planning_Edit_View, PopUpAndMessageBoxAsAPersonAnswersThemAndTheFrames) {
    support::Offscreen_Environment();
    sys::FixedClock clock{{2026, 3, 11, 9, 0, 0}};
    sys::SetCurrentClock(&clock);
    support::TempDir root("fheuplan_view");
    support::MakeDemoSite(root.path(), db::Date::FromYmd(2026, 3, 11));
    support::CurrentFolder folder(root / "work");
    const fs::path out = support::Snapshot_Folder(fs::path());
    support::View_Program program;
    ui::App& app = program.app;
    qtview::Application& qt = program.qt;
    planning::Wire_Planning();
    app.Dispatch([&] { app.Get<core::MENUTMPS>().Show(); });
    ASSERT_FALSE(app.Ended());
    app.Dispatch([&] { app.Get<core::MENUTMPS>().Choose("M_PLAN_MAN"); });
    auto& w = app.Get<planning::FHEUPLAN>();
    auto& board = w.Ctl<ui::Grid>("DBG_PLANGRAPH");
    auto shot = [&](const char* file) {
        qt.view().ProcessEvents();
        EXPECT_TRUE(qt.view().Snapshot(w, (out / file).string())) << file;
        EXPECT_GT(QImage((out / file).string().c_str()).width(), 400) << file;
    };
    app.Dispatch([&] { w.Ctl<ui::TabSet>("SST_PlanGraph").SetTab(planning::tab::Detail); });
    // A planned cell of a job and section: the first black cell of a planning row.
    int row = 0, col = 0;
    for (int r = 1; r <= board.MaxRows() && !row; r += 2)
        for (int c = 1; c < 60 && !row; ++c)
            if (board.BackColorAt(c, r) == planning::colour::Black) {
                row = r;
                col = c;
            }
    ASSERT_GT(row, 0);
    const std::string number = w.Get_Row_Job(row);
    std::string section;
    app.Dispatch([&] { section = w.Get_Row_Section(row); });
    const long before = Count(number, section);
    ASSERT_GT(before, 0);

    // The person picks "Supprimer la période" in the pop-up menu, then answers the question.
    QStringList items, texts;
    QString answer_text;
    std::function<void()> step;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : m->actions()) items << a->text();
            for (QAction* a : m->actions())
                if (a->text() == QString::fromUtf8("Supprimer la période")) {
                    a->trigger();
                    m->close();
                }
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            if (step) step();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == answer_text) {
                    b->click();
                    return;
                }
        }
    });
    for (const char* answer : {"&Non", "&Oui"}) {
        answer_text = QString::fromUtf8(answer);
        items.clear();
        person.start(10);
        app.Dispatch([&] {
            const ui::CellRect cell = board.CellPosition(col, row);
            board.UserRightClickCell(col, row, cell.x + 20, cell.y + 20);
        });
        person.stop();
        if (std::string(answer) == "&Non") {
            EXPECT_EQ(Count(number, section), before);
        }
        EXPECT_EQ(items, (QStringList{QString::fromUtf8("Choisir un opérateur"), QString::fromUtf8("Supprimer la période"),
                                      QString::fromUtf8("Rallonger la période")}));
    }
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QString::fromUtf8("Confirmez-vous la suppression de cette période"));
    EXPECT_LT(Count(number, section), before);
    EXPECT_NE(board.BackColorAt(col, row), planning::colour::Black);

    // The frames, as a person sees them: pictures for a person to look at, made when asked for
    // (the board's drawing loads a fallback font whose memory the leak check reports).
    if (out.empty()) {  // no $KORV_SNAPSHOT_DIR
        app.Dispatch([&] { w.Unload(); });
        sys::SetCurrentClock(nullptr);
        return;
    }
    app.Dispatch([&] { w.Ctl<ui::TabSet>("SST_PlanGraph").SetTab(planning::tab::Summary); });
    app.Dispatch([&] { board.UserDblClickCell(0, 1); });
    shot("FHEUPLAN_detail_affaire.png");
    app.Dispatch([&] { app.DeliverKey({.keyCode = ui::key::Escape}); });
    app.Dispatch([&] { board.UserClickCell(3, 1); });
    app.Dispatch([&] { app.DeliverKey({.keyCode = ui::key::F5}); });
    shot("FHEUPLAN_info.png");
    app.Dispatch([&] { w.Ctl<ui::TabSet>("SST_PlanGraph").SetTab(planning::tab::Sections); });
    app.Dispatch([&] { board.UserDblClickCell(0, 2); });
    shot("FHEUPLAN_detail_section.png");
    app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_Fermer_DetSec").Click(); });
    qt.view().ProcessEvents();
    app.Dispatch([&] { w.Ctl<ui::TabSet>("SST_PlanGraph").SetTab(planning::tab::Operators); });
    app.Dispatch([&] { board.UserDblClickCell(0, 2); });
    shot("FHEUPLAN_detail_operateur.png");
    app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_Fermer_DetOper").Click(); });
    qt.view().ProcessEvents();
    app.Dispatch([&] { w.Ctl<ui::TabSet>("SST_PlanGraph").SetTab(planning::tab::Detail); });
    int planned = 0, pcol = 0;
    for (int r = 1; r <= board.MaxRows() && !planned; r += 2)
        for (int c = 1; c < 60 && !planned; ++c)
            if (board.BackColorAt(c, r) == planning::colour::Black) {
                planned = r;
                pcol = c;
            }
    ASSERT_GT(planned, 0);
    app.Dispatch([&] {
        board.SetActiveCell(pcol, planned);
        w.Ctl<ui::Menu>("M_ChoixOpe").Click();
    });
    app.Dispatch([&] { w.Ctl<ui::Grid>("DBG_SELECT").UserToggleCell(4, 2); });
    app.Dispatch([&] { w.Ctl<ui::Grid>("DBG_SELECT").UserToggleCell(4, 3); });
    shot("FHEUPLAN_choix_operateur.png");
    app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_Fermer_ChoixOpe").Click(); });

    // The entry sheet with the operators' list open.
    app.Dispatch([&] { w.Ctl<ui::CommandButton>("Cmd_Close_Graph").Click(); });
    app.Dispatch([&] {
        auto& date = w.Ctl<ui::TextBox>("CTX_Date");
        date.SetFocus();
        date.SetText("12/03/2026");
        w.Ctl<ui::Grid>("DBG_HEUP").SetFocus();
    });
    app.DoEvents();
    auto& grid = w.Ctl<ui::Grid>("DBG_HEUP");
    ASSERT_GT(grid.MaxRows(), 0);
    app.Dispatch([&] { grid.UserClickCell(1, 1); });
    app.Dispatch([&] { app.DeliverKey({.keyCode = ui::key::F4}); });
    EXPECT_TRUE(w.Ctl<ui::Frame>("FRM1_OPE").Visible());
    shot("FHEUPLAN_saisie_liste.png");
    app.Dispatch([&] { app.DeliverKey({.keyCode = ui::key::Escape}); });
    app.Dispatch([&] { w.Unload(); });
    sys::SetCurrentClock(nullptr);
}
