#include "support/pictures.h"

#include "services/translate_form.h"

#include <gtest/gtest.h>

namespace support {

void Pictures::Start_View(const std::string& folder, const char* name) {
    static int argc = 1;
    static char program[] = "korv_test_pictures";
    static char* argv[] = {program, nullptr};
    out = folder + "/";
    app = std::make_unique<ui::App>(name);
    qt = std::make_unique<qtview::Application>(argc, argv, *app);
    core::Connect_Host_To_App();
}

void Pictures::End_View() {
    qt.reset();
    End_Model();
}

QImage Pictures::Draw(ui::Form& form, const std::string& file) {
    qt->view().ProcessEvents();
    EXPECT_TRUE(qt->view().Snapshot(form, out + file, false)) << file;
    return QImage(QString::fromStdString(out + file));
}

}  // namespace support
