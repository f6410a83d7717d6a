// The Qt view of the window model. It draws every window the model loads as real widgets
// (15 twips to a pixel), keeps them in step with the model, and hands the user's keys, clicks and
// mouse moves back to the model as the platform would. It is the model's dialog service (message
// and input boxes, pop-up menus), its modal loop, its printer and the printer of its grids, and it
// runs the model's timers.
//
// This header carries no Qt type: the programs' main() use it.
//
//   int main(int argc, char** argv) {
//       ui::App app("KORVATEL");
//       qtview::Application qt(argc, argv, app);
//       return qt.Run([&] { app.Get<MENUTMPS>().Show(); });
//   }
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/form.h"

namespace ui {
class App;
struct Screen;
}  // namespace ui

namespace qtview {

// The screen in twips: KORV_SCREEN_TWIPS=<width>x<height> (e.g. 12000x9000) when set and valid,
// else the primary screen of the running Qt application at 15 twips to a pixel.
ui::Screen ScreenInTwips();
// The width and height of a screen size written "<width>x<height>": 3 to 6 digits each, "x" or "X"
// between them, spaces around each part; nothing when the text is not such a size.
std::optional<std::pair<double, double>> ScreenTwipsOf(std::string_view text);

// False, after telling how to run the program under Xvfb, when there is no display to open a
// window on (no DISPLAY nor WAYLAND_DISPLAY, and no QT_QPA_PLATFORM chosen).
bool DisplayAvailable(const char* program);

class View {
public:
    // Attaches to the model. A Qt application (QApplication) must exist already.
    explicit View(ui::App& app);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    ui::App& app() const;

    // Runs the event loop until the program ends (App::End) or its last window is unloaded.
    // Returns the process exit status: the one the program ended with (App::ExitStatus), 0 when
    // its last window was closed.
    int Run();
    // Runs `first` (which shows the first window) as the program's first event, then the loop.
    // An error it does not trap is shown and ends the program with a failure status.
    int Run(const std::function<void()>& first);
    // Lets the pending Qt events run once (tests and tools).
    void ProcessEvents();

    // Draws a loaded window, shown or not, into a PNG file (offscreen works). With the frame the
    // picture is the window's outer size (Width x Height / 15) with a drawn border and title bar;
    // without it, the client area. False when the file cannot be written.
    bool Snapshot(ui::Form& form, const std::string& pngFile, bool withFrame = true);

    // Opens the platform's printer set-up dialog; the printer chosen there is used by the next
    // prints of the program. False when cancelled or when there is no printer.
    bool PrinterSetupDialog();
    // The PDF file that replaces the printer when KORV_PRINT_TO_PDF names one (tests, machines
    // without a printer); empty otherwise.
    std::string PrintToPdfFile() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The program's Qt application with its view: what a main() needs. KORV_EXIT_AFTER_MS=<n> runs the
// program unattended (smoke tests): every n milliseconds the message box open, if any, is answered
// with its default button, else the program ends as when the user quits; the boxes answered
// ("box: <text>") and the windows shown at the end ("window: <name>") go to the standard output.
class Application {
public:
    Application(int& argc, char** argv, ui::App& app);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    View& view() { return *view_; }
    int Run() { return view_->Run(); }
    int Run(const std::function<void()>& first) { return view_->Run(first); }
    // True while the program holds what the user copied (the clipboard, the selection): the
    // toolkit hands it over to the desktop's clipboard keeper only as the application is taken
    // apart. Otherwise nothing of the application outlives the process, which may end at once.
    static bool HoldsClipboard();

private:
    struct QtApp;
    std::unique_ptr<QtApp> qt_;
    std::unique_ptr<View> view_;
};

}  // namespace qtview
