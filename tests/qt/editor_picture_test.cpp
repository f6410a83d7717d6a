// A table editor in the manner of the system's own (a filter box, a bound grid, a button bar)
// drawn offscreen into a PNG: the picture has the window's size and the controls are where the
// design puts them.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>

#include "db/db.h"
#include "support/support.h"
#include "qtview/qt.h"
#include "qtview/view.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace {


ui::FormDesign EditorDesign() {
    using namespace ui::design;
    return Window("FOPE", "Table des opérateurs", 9000, 5400).Border(ui::BorderStyle::FixedSingle).NoMaxButton().Controls({
        DataSource("DBD_TOPE", "select * from TOPE order by TOPE_CodOpe"),
        Label("LBL_FILTRE", {120, 165, 700, 255}, "&Filtre :"),
        TextBox("CTX_FILTRE", {840, 120, 1500, 300}).Tab(0),
        CheckBox("CHK_ACTIFS", {2640, 135, 2000, 270}, "Actifs seulement").Tab(1),
        Grid("DBG_TOPE", {120, 540, 8640, 3300}).Tab(2).Bound("DBD_TOPE").Columns({
            Column("Code", "TOPE_CodOpe", 6).MaxLen(4).Upper(),
            Column("Nom", "TOPE_NomOpe", 24),
            Column("Section", "TOPE_CodSec", 8),
            Column("Taux", "TOPE_Taux", 8).Type(ui::cell::Float),
            Column("Actif", "TOPE_Actif", 5).Type(ui::cell::CheckBox),
            Column("", "", 4).Button("Doc"),
        }),
        Frame("Frm_Boutons_Barre", {120, 3960, 8640, 735}),
        CommandButton("Cmd_Imprimer", {120, 240, 1215, 375}, "&Impr").In("Frm_Boutons_Barre").Tab(3),
        Label("LBL_NB", {1500, 300, 3000, 255}, "4 opérateurs").In("Frm_Boutons_Barre"),
        CommandButton("Cmd_Quitter", {7305, 240, 1215, 375}, "&Quitter").In("Frm_Boutons_Barre").Tab(4),
    });
}

struct EditorPicture : ::testing::Test {
    support::TempDir dir{"qt_editor"};
    std::filesystem::path file = dir / "PROD.MDB";
    db::Database db = support::DatabaseWithTable(
        file,
        {"TOPE",
         {support::Text("TOPE_CodOpe", 4, false), support::Text("TOPE_NomOpe", 50), support::Text("TOPE_CodSec", 6),
          support::Num("TOPE_Taux", db::FieldType::Double), support::Num("TOPE_Actif", db::FieldType::Boolean)},
         {support::PrimaryKey({"TOPE_CodOpe"})}},
        {{"****", "Non affecté", "", 0, true},
         {"OP01", "Martin Jean", "MEC", 38.5, true},
         {"OP02", "Durand Sophie", "SOU", 41.25, false},
         {"OP03", "Lefèvre Paul", "TOL", 36, true}});
    void TearDown() override { db.Close(); }
};

TEST_F(EditorPicture, DrawnToPngAtItsSizeWithTheControlsInPlace) {
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::Form& f = app.FormFromDesign(EditorDesign());
    f.Ctl<ui::DataSource>("DBD_TOPE").SetDatabaseName(file.string());
    f.Load();
    auto& g = f.Ctl<ui::Grid>("DBG_TOPE");
    ASSERT_EQ(g.MaxRows(), 4);
    // The first row is locked and coloured as the editors show their reserved row.
    g.SetRow(1);
    g.SetCol(-1);
    g.SetCellBackColor(ui::RGB(255, 255, 192));
    g.SetLock(true);
    f.Show();
    view.ProcessEvents();

    std::string png = std::string(KORV_TEST_OUTPUT) + "/editor.png";
    ASSERT_TRUE(view.Snapshot(f, png));
    QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 600);   // 9000 twips
    EXPECT_EQ(img.height(), 360);  // 5400 twips

    // Client area: 4 pixels of border, a title bar of 27 pixels.
    const QPoint client(4, 4 + 27);
    auto at = [&](ui::Control& c) {
        QWidget* w = qtview::ControlWidget(view, c);
        return w ? w->mapTo(w->window(), QPoint(0, 0)) : QPoint(-1, -1);
    };
    EXPECT_EQ(at(f.Ctl<ui::TextBox>("CTX_FILTRE")), QPoint(56, 8));
    EXPECT_EQ(at(g), QPoint(8, 36));
    EXPECT_EQ(qtview::ControlWidget(view, g)->size(), QSize(576, 220));
    EXPECT_EQ(at(f.Ctl<ui::CommandButton>("Cmd_Quitter")), QPoint(8 + 487, 264 + 16));
    EXPECT_EQ(qtview::ControlWidget(view, f.Ctl<ui::CommandButton>("Cmd_Quitter"))->size(), QSize(81, 25));

    // The picture agrees: the title bar, the grid's header, the coloured first row.
    // The title bar's blue begins dark at its left end (0A 24 6A) and pales to the right.
    const QColor left = img.pixelColor(5, 10), right = img.pixelColor(590, 10);
    EXPECT_NEAR(left.red(), 0x0A, 4);
    EXPECT_NEAR(left.green(), 0x24, 4);
    EXPECT_NEAR(left.blue(), 0x6A, 4);
    EXPECT_GT(right.red(), 0x90);
    EXPECT_GT(right.blue(), 0xE0);
    ui::CellRect head = g.CellPosition(2, 0), first = g.CellPosition(2, 1);
    QPoint grid = client + QPoint(8, 36);
    QColor h = img.pixelColor(grid + QPoint(static_cast<int>(head.x / 15) + 5, static_cast<int>(head.y / 15) + 5));
    EXPECT_EQ(h, QColor(0xF0, 0xF0, 0xF0));
    QColor c = img.pixelColor(grid + QPoint(static_cast<int>((first.x + first.width) / 15) - 3, static_cast<int>(first.y / 15) + 2));
    EXPECT_EQ(c, QColor(255, 255, 192));
    // Without the frame: the client area alone.
    std::string bare = std::string(KORV_TEST_OUTPUT) + "/editor_client.png";
    ASSERT_TRUE(view.Snapshot(f, bare, false));
    QImage client_img(QString::fromStdString(bare));
    EXPECT_EQ(client_img.size(), QSize(600 - 8, 360 - 8 - 27));
    f.Unload();
    view.ProcessEvents();
}

}  // namespace
