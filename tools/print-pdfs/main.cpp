// print-pdfs SITE DIR [history|payroll|planning|workload|plan|export [inputs...]]
//
// Starts the office program's core on SITE (its working folder) and drives each print window
// through the test driver as a user would: the menu item, the inputs, "&Impr" (the PDF, written
// into DIR/<print>.pdf through KORV_PRINT_TO_PDF), then "&Aperçu" (a picture of the preview,
// DIR/<print>.png), then "&Quit"; the export presses "E&xcel" instead and copies the workbook to
// DIR/export.xlsx. Every message is answered as a user would ("Confirmation" Yes, anything else
// OK; the template chooser's row of the variant asked for, else its first) and printed. With a
// print named, the arguments after it are that window's inputs in screen order:
//   history START END OPERATOR SECTION OPTION VALUE [VARIANT]   (OPTION 0..5 as the window numbers them)
//   payroll START [END [VARIANT]]
//   planning DAY [OPTION]                               (0 summary, 1 detailed)
//   workload START END [SECTION [VARIANT]]              (VARIANT: a template variant, e.g. A3)
//   plan START END [OPTION]                             (0 weekly load, 1 progress)
//   export START END
// A login, when the site asks for one, takes KORV_LOGIN=PROFILE:PASSWORD.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "admin/admin.h"
#include "app/app_state.h"
#include "app/menu.h"
#include "qtview/view.h"
#include "reports/fchardetail.h"
#include "reports/payroll.h"
#include "reports/wiring.h"
#include "services/declare.h"
#include "services/runtime.h"
#include "services/translate_form.h"
#include "ui/testing/driver.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;

// Answers the boxes and runs the modal windows of one print's road.
class User : public ui::DialogService, public ui::ModalLoop {
public:
    User(ui::App& app, qtview::View& view, ui::testing::Driver& d) : app_(app), view_(view), d_(d) {}
    std::function<void(ui::Form&)> script;  // the print window's inputs and presses
    std::string picture;                    // where the preview's picture goes
    std::string variant;                    // the template chooser's row to take ("" the first)

    int MsgBox(const std::string& prompt, int buttons, const std::string&) override {
        int answer = prompt.find("Confirmation") != std::string::npos && (buttons & 7) == ui::vbYesNo ? ui::vbYes : ui::vbOK;
        std::printf("message: %s -> %s\n", prompt.c_str(), answer == ui::vbYes ? "Oui" : "OK");
        return answer;
    }
    std::optional<std::string> InputBox(const std::string& prompt, const std::string&, const std::string&) override {
        std::printf("input box left unanswered: %s\n", prompt.c_str());
        return std::nullopt;
    }
    ui::Menu* PopupMenu(ui::Form&, ui::Menu&, double, double) override { return nullptr; }
    void Run(ui::Form& form) override {
        const std::string name = form.Name();
        if (name == "F_MDP") {
            const char* login = std::getenv("KORV_LOGIN");
            std::string l = login ? login : "";
            auto colon = l.find(':');
            if (colon == std::string::npos) {
                std::fprintf(stderr, "The site asks for a login: set KORV_LOGIN=PROFILE:PASSWORD.\n");
                std::exit(1);
            }
            d_.Type("F_MDP.CTX_MDP_PROFIL", l.substr(0, colon)).Keys("{ENTER}");
            d_.Type("F_MDP.CTX_MDP_PSWD", l.substr(colon + 1)).Keys("{ENTER}");
        } else if (name == "FCHXRPT") {
            auto& list = form.Ctl<ui::Grid>("DBG_Liste");
            int row = 1;
            for (int r = 1; r <= list.MaxRows(); ++r)
                if (!variant.empty() && list.Text(1, r) == variant) row = r;
            std::printf("template: %s\n", list.Text(1, row).c_str());
            d_.ClickCell("FCHXRPT.DBG_Liste", 1, row).Click("FCHXRPT.Cmd_Ok");
        } else if (name == "F_RPT") {
            view_.ProcessEvents();
            if (!picture.empty()) view_.Snapshot(form, picture);
            std::printf("preview: %s, %s\n", form.Ctl<ui::PageView>("Report_View").PageLabel().c_str(), picture.c_str());
            form.Unload();
        } else if (script) {
            auto s = std::move(script);
            s(form);
        }
        if (form.Visible() && !form.IsUnloaded()) form.Unload();
    }

private:
    ui::App& app_;
    qtview::View& view_;
    ui::testing::Driver& d_;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: print-pdfs SITE DIR [history START END OPERATOR SECTION OPTION VALUE [VARIANT] | payroll START [END [VARIANT]] |\n"
                 "                            planning DAY [OPTION] | workload START END [SECTION [VARIANT]] |\n"
                 "                            plan START END [OPTION] | export START END]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) Usage();
    // The offscreen platform says for every window that it cannot raise it.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (!msg.contains("does not support raise")) std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "" : "", msg.toLocal8Bit().constData());
    });
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path site = fs::absolute(argv[1]), out = fs::absolute(argv[2]);
    std::vector<std::string> args(argv + 3, argv + argc);
    fs::create_directories(out);
    QApplication qt(argc, argv);
    fs::current_path(site / "work");
    ui::App app("KORVATEL");
    qtview::View view(app);
    ui::testing::Driver d(app);
    User user(app, view, d);
    app.SetDialogs(&user);
    app.SetModalLoop(&user);
    core::Wire_Administration();
    core::Connect_Host_To_App();
    reports::Wire_Prints();
    app.Dispatch([&] { app.Get<core::MENUTMPS>().Show(); });
    if (app.Ended()) {
        std::fprintf(stderr, "The program did not start on %s.\n", site.c_str());
        return 1;
    }
    std::vector<std::string> prints;
    if (args.empty()) prints = {"history", "payroll", "planning", "workload", "plan", "export"};
    else prints = {args.front()};
    static const std::map<std::string, std::string> menus = {
        {"history", "MENUTMPS.M_STAT_HIST"}, {"payroll", "MENUTMPS.M_STAT_PAYE"}, {"planning", "MENUTMPS.M_PLAN_EDIT"},
        {"workload", "MENUTMPS.M_PLANN_CHAR"}, {"plan", "MENUTMPS.M_PLANN_CHARDET"}, {"export", "MENUTMPS.M_PLANN_CHARDET"}};
    const db::Date today = core::Today();
    auto day = [](const db::Date& d) { return core::Format(d, "dd/mm/yyyy"); };
    for (const std::string& print : prints) {
        auto menu = menus.find(print);
        if (menu == menus.end()) Usage();
        std::vector<std::string> in;
        if (!args.empty()) in.assign(args.begin() + 1, args.end());
        if (in.empty()) {  // the demo's days: the last full week, the weeks around today
            if (print == "payroll") in = {day(reports::Monday_On_Or_Before(today.AddDays(-7)))};
            else if (print == "planning") in = {day(today)};
            else if (print == "workload") in = {day(today), day(today.AddDays(13))};
            else if (print != "history") in = {day(today.AddDays(-7)), day(today.AddDays(27))};
        }
        auto arg = [in](size_t i) { return i < in.size() ? in[i] : std::string(); };
        std::string name = print;
        if (print == "planning" && arg(1) == "1") name += "-detail";
        if (print == "plan" && arg(2) == "1") name += "-progress";
        // The template variant (a row of the chooser, e.g. A3), where the print takes one.
        const std::string variant = print == "workload" ? arg(3) : print == "history" ? arg(6) : print == "payroll" ? arg(2) : "";
        if (!variant.empty()) name += "-" + variant;
        user.variant = variant;
        std::printf("== %s\n", name.c_str());
        const std::string pdf = (out / (name + ".pdf")).string();
        auto fill = [&, print, arg](ui::testing::Driver& dr) {
            if (print == "planning") {
                dr.Type("CTX_DATE", arg(0)).Keys("{TAB}");
                if (!arg(1).empty()) dr.Click("BXO_TYPIMP(" + arg(1) + ")");
                return;
            }
            if (!arg(0).empty()) dr.Type("CTX_DATE(0)", arg(0)).Keys("{TAB}");
            if (!arg(1).empty()) dr.Type("CTX_DATE(1)", arg(1)).Keys("{TAB}");
            if (print == "history") {
                if (!arg(2).empty()) dr.Type("DBC_OPE", arg(2));
                if (!arg(3).empty()) dr.Type("DBC_SEC", arg(3));
                if (!arg(4).empty()) {
                    int option = std::atoi(arg(4).c_str());
                    dr.Click("BXO_AFFOF(" + std::to_string(option) + ")");
                    static const char* boxes[] = {"CTX_NumOF", "CTX_AffSTD", "CTX_AffSM", "", "CTX_EVP", "CTX_TYPTRAV"};
                    if (!arg(5).empty() && option >= 0 && option <= 5 && *boxes[option]) dr.Type(boxes[option], arg(5));
                }
            } else if (print == "workload") {
                if (!arg(2).empty()) dr.Type("DBC_SEC", arg(2));
            } else if (print == "plan") {
                if (!arg(2).empty()) dr.Click("BXO_Type(" + arg(2) + ")");
            }
        };
        user.script = [&, fill, print, name](ui::Form&) {
            fill(d);
            if (print == "export") {
                reports::Workbook_Opener() = [&](const std::string& file) {
                    const fs::path copy = out / "export.xlsx";
                    std::error_code ec;
                    fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
                    std::printf("workbook: %s, copied to %s\n", file.c_str(), ec ? "(nothing)" : copy.c_str());
                };
                d.Click("Cmd_Excel");
                reports::Workbook_Opener() = nullptr;
            } else {
                setenv("KORV_PRINT_TO_PDF", pdf.c_str(), 1);
                d.Click("Cmd_Imprimer(1)");
                unsetenv("KORV_PRINT_TO_PDF");
                std::printf("printed: %s%s\n", pdf.c_str(), fs::exists(pdf) ? "" : " (nothing written)");
                user.picture = (out / (name + ".png")).string();
                d.Click("Cmd_Imprimer(0)");
                user.picture.clear();
            }
            d.Click("Cmd_Quitter");
        };
        d.ChooseMenu(menu->second);
        if (user.script) {  // a window the menu shows modeless
            auto script = std::move(user.script);
            user.script = nullptr;
            app.Dispatch([&] { script(d.Window("FCHARDETAIL")); });
        }
    }
    app.Dispatch([&] { app.End(); });
    core::Reset_Declare();  // every database closed with its journal
    return 0;
}
