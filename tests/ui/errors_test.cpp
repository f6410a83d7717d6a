// The errors of the window layer reach the user with the platform's numbers and French texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/support.h"
#include "ui/design.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

namespace {

// Checks the number and the French text of the errors thrown by controls and windows. One design
// serves both tests: the first runs a table of failing calls, each on its own form, and compares
// the ui::Error caught; the second lets the driver choose a drive and follows the error through
// the window's handler into a message box.
ui::FormDesign EssaiDesign() {
    using namespace ui::design;
    // The lists are left empty on purpose, so that item 0 and index 2 are both out of range. Style
    // 2 makes CBO a drop-down list, which refuses a text that is not among its items.
    return Window("FESSAI", "Essai", 6000, 4000).Controls({
        ListBox("LST", {0, 0, 2000, 1000}),
        ComboBox("CBO", {0, 1200, 2000, 300}).Set("Style", 2),
        DriveList("Drive1", {2200, 0, 2000, 300}),
        DirList("Dir1", {2200, 400, 2000, 1500}),
        CommandButton("Cmd_OK", {2200, 2000, 1200, 375}, "OK"),
    });
}

// A type of its own, because app.Get finds a window by its class.
class FESSAI : public ui::Form {
public:
    explicit FESSAI(ui::App& app) : Form(app, EssaiDesign()) {}
};

TEST(LayerErrors, CarryThePlatformsNumbersAndFrenchTexts) {
    ui::App app("KORVATEL");
    ui::testing::Driver driver(app);
    const support::TempDir folder("ui-errors");
    const std::filesystem::path missing = folder / "absent";
    struct Case {
        const char* name;
        std::function<void(ui::Form&)> act;
        int number;
        std::string text;
    };
    // The folder case captures missing by reference, so that path must be declared before the
    // table and outlive it.
    const std::vector<Case> cases{
        {"an unknown drive", [](ui::Form& f) { f.Ctl<ui::DriveList>("Drive1").SetDrive("q:"); }, 68,
         "Périphérique non disponible"},
        {"a missing folder", [&](ui::Form& f) { f.Ctl<ui::DirList>("Dir1").SetPath(missing.string()); }, 76,
         "Chemin d'accès introuvable"},
        {"a list item that is not there", [](ui::Form& f) { f.Ctl<ui::ListBox>("LST").RemoveItem(0); }, 381,
         "Index de tableau de propriétés non valide"},
        {"a list index past the end", [](ui::Form& f) { f.Ctl<ui::ListBox>("LST").SetListIndex(2); }, 380,
         "Valeur de propriété non valide"},
        {"a text outside a drop-down list", [](ui::Form& f) { f.Ctl<ui::ComboBox>("CBO").SetText("Lundi"); }, 383,
         "Propriété 'Text' en lecture seule"},
        {"a control the window does not have", [](ui::Form& f) { f.Ctl<ui::TextBox>("CTX_CODE"); }, 730,
         "La fenêtre FESSAI n'a pas de contrôle CTX_CODE du type demandé."},
        {"a window shown modal twice",
         [](ui::Form& f) {
             // The first Show succeeds; only the modal one that follows, on a window already
             // visible, must throw.
             f.Show();
             f.Show(ui::vbModal);
         },
         400, "Feuille déjà affichée ; affichage modal impossible"},
        {"a window shown after its unload",
         [](ui::Form& f) {
             f.Unload();
             f.Show();
         },
         364, "L'objet a été déchargé : FESSAI"},
    };
    for (const Case& c : cases) {
        // A new form for each case, since some leave theirs shown or unloaded.
        ui::Form form(app, EssaiDesign());
        try {
            c.act(form);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ui::Error& e) {
            EXPECT_EQ(e.Number(), c.number) << c.name;
            EXPECT_EQ(std::string(e.what()), c.text) << c.name;
        }
        // The last case has already unloaded its form; the others are unloaded here before the
        // form is destroyed.
        if (!form.IsUnloaded()) form.Unload();
    }
}

// The drive list as the user works it: a drive whose folder is gone says so in the message box
// of the window's handler, and the folder list stays where it was.
TEST(LayerErrors, ADriveWithoutItsFolderIsToldInFrench) {
    ui::App app("KORVATEL");
    // Fixes the drive list, so that "q:" can be chosen whatever drives the machine has.
    app.SetDrives({"c:", "q:"});
    ui::testing::Driver d(app);
    const support::TempDir folder("ui-drives");
    const std::filesystem::path here = folder.path();
    auto& form = app.Get<FESSAI>();
    auto& dir = form.Ctl<ui::DirList>("Dir1");
    dir.SetPath(here.string());
    form.Ctl<ui::DriveList>("Drive1").Change = [&] {
        try {
            dir.SetPath((here / "absent").string());
        } catch (const ui::Error& e) {
            app.MsgBox(e.what());
        }
    };
    form.Show();
    // The box is announced first because it opens while Choose is still running the Change
    // handler.
    d.ExpectMsgBox("Chemin d'accès introuvable").Choose("Drive1", "q:");
    EXPECT_EQ(form.Ctl<ui::DriveList>("Drive1").Drive(), "q:");
    // A refused SetPath keeps the former folder, although the drive list has already moved to
    // "q:".
    EXPECT_EQ(dir.Path(), here.string());
}

}  // namespace
