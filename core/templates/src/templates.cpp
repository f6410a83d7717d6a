/*
 * Finds the files matching a prefix and extension, and turns them into one file name for the
 * caller. None gives a message, one is returned directly, and several open the chooser window,
 * which calls List_Templates again to fill its own grid.
 */
#include "templates/templates.h"

#include "services/trad.h"
#include "korvsys/files.h"
#include "ui/ui.h"

#include <algorithm>

namespace core {

namespace {

// Folds A to Z only; accented letters keep their bytes. The length never changes, so sizes taken
// from the lowered copy hold for the original.
std::string Lower(std::string_view s) {
    std::string l(s);
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return l;
}

}  // namespace

std::vector<Template_File> List_Templates(const std::string& folder, const std::string& prefix,
                                          const std::vector<std::string>& extensions, const std::string& standardMarker) {
    const std::string lowPrefix = Lower(prefix);
    std::vector<Template_File> found;
    for (const std::string& name : sys::FindFiles(folder, "*")) {
        const std::string low = Lower(name);
        if (!low.starts_with(lowPrefix)) continue;
        for (const std::string& extension : extensions) {
            const std::string lowExtension = Lower(extension);
            // The size test keeps prefix and extension from overlapping. With prefix "A.rpt", the
            // file "a.rpt" passes both text tests, but 5 is less than 9; without the test, the
            // subtraction below would wrap around.
            if (low.size() < lowPrefix.size() + lowExtension.size() || !low.ends_with(lowExtension)) continue;
            // For "Imppaye_2.rpt" and prefix "IMPPAYE", 13 - 7 - 4 leaves 2 characters: "_2".
            std::string part = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
            found.push_back({name, part.empty() ? standardMarker : part});
            // A file is listed once, even if several extensions fit it.
            break;
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Template_File& a, const Template_File& b) { return Lower(a.file) < Lower(b.file); });
    return found;
}

std::string Choose_Report_Template(const std::string& folder, const std::string& prefix) {
    const std::vector<Template_File> templates = List_Templates(folder, prefix, {".rpt"}, FCHXRPT::Standard);
    ui::App& app = ui::App::Current();
    if (templates.empty()) {
        app.MsgBox(TRAD("Aucun modèle d'impression trouvé"), ui::vbOKOnly);
        return {};
    }
    if (templates.size() == 1) return templates.front().file;
    auto& chooser = app.Get<FCHXRPT>();
    // The boxes must be filled between Load and Show, because activation reads them to build the
    // list.
    chooser.Load();
    chooser.Ctl<ui::TextBox>("CTX_PATH").SetText(folder);
    chooser.Ctl<ui::TextBox>("CTX_PREFRPT").SetText(prefix);
    chooser.Show(ui::vbModal);
    if (chooser.IsUnloaded()) return {};  // abandoned: the window went with its answer
    std::string chosen = chooser.Ctl<ui::TextBox>("CTX_NOMRPT").Text();
    chooser.Unload();
    return chosen;
}

}  // namespace core
