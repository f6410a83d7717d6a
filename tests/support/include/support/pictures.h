// The window model of a test drawn through the Qt view (offscreen): the pictures of its windows
// written into a folder and read back, their colours looked up in twips.
//
//   class Pictures : public ::testing::Test, protected support::Pictures {
//       void SetUp() override { Reset_Core(); /* the site, the declarations */ Start_View(KORV_TEST_OUTPUT); }
//       void TearDown() override { End_View(); }
//   };
//   QImage fope = Draw(app->Get<FOPE>(), "snapshot_fope.png");
//
// A test that holds the program on its own stack instead:
//
//   support::Offscreen_Environment();
//   support::View_Program program;
//   ui::App& app = program.app;
#pragma once

#include "qtview/view.h"
#include "support/program.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

namespace support {

// Virtual, so that a fixture already built on Program (a site with its model) can add pictures.
class Pictures : protected virtual Program {
protected:
    // A new window model named `name` under a Qt application, the core's messages going through
    // it (the view answers the boxes: no test driver); the pictures go to `folder`.
    void Start_View(const std::string& folder, const char* name = "KORVATEL");
    // The Qt application and the model gone, then the core reset.
    void End_View();
    // The window's client area drawn into `file` of the folder, and read back.
    QImage Draw(ui::Form& form, const std::string& file);
    // The colour at a point of a picture of a client area, in twips.
    static QRgb At(const QImage& image, double x, double y) { return image.pixel(int(x / 15), int(y / 15)); }

    std::unique_ptr<qtview::Application> qt;
    std::string out;  // the pictures' folder, with its closing separator
};

// The Qt view's offscreen platform and the C locale, set before the test's Qt application starts.
void Offscreen_Environment();

// The folder a test's pictures go to: $KORV_SNAPSHOT_DIR when it is set and not empty, else
// `otherwise`.
std::filesystem::path Snapshot_Folder(const std::filesystem::path& otherwise);

// A window model named `name` under a Qt application (its program name "korvatel"), the core's
// messages going through it (the view answers the boxes: no test driver). The Qt application goes
// before the model.
struct View_Program {
    explicit View_Program(const char* name = "KORVATEL");
    View_Program(const View_Program&) = delete;
    View_Program& operator=(const View_Program&) = delete;

    ui::App app;
    qtview::Application qt;
};

}  // namespace support
