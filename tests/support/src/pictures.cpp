/*
 * Builds a window model with a Qt application on top of it, routes the core's messages through the
 * model, and saves and reloads pictures of its windows.
 */
#include "support/pictures.h"

#include "services/translate_form.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace support {

void Pictures::Start_View(const std::string& folder, const char* name) {
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char program[] = "korv_test_pictures";
    static char* argv[] = {program, nullptr};
    out = folder + "/";
    app = std::make_unique<ui::App>(name);
    qt = std::make_unique<qtview::Application>(argc, argv, *app);
    core::Connect_Host_To_App();
}

void Pictures::End_View() {
    // The Qt application was built on the model, so it goes first.
    qt.reset();
    End_Model();
}

QImage Pictures::Draw(ui::Form& form, const std::string& file) {
    qt->view().ProcessEvents();
    EXPECT_TRUE(qt->view().Snapshot(form, out + file, false)) << file;
    return QImage(QString::fromStdString(out + file));
}

void Offscreen_Environment() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C", 1);
}

std::filesystem::path Snapshot_Folder(const std::filesystem::path& otherwise) {
    const char* dir = std::getenv("KORV_SNAPSHOT_DIR");
    // A variable set but empty counts as unset.
    return dir && *dir ? std::filesystem::path(dir) : otherwise;
}

namespace {
int view_argc = 1;
char view_program[] = "korvatel";
char* view_argv[] = {view_program, nullptr};
}  // namespace

View_Program::View_Program(const char* name) : app(name), qt(view_argc, view_argv, app) {
    core::Connect_Host_To_App();
}

}  // namespace support
