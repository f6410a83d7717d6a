// The window pictures printed so far: the window's name, and whether its page was landscape.
#pragma once

#include "ui/ui.h"

#include <string>
#include <vector>

namespace admin_test {

struct Printed_Window {
    std::string name;
    bool landscape;
    friend bool operator==(const Printed_Window&, const Printed_Window&) = default;
};

inline std::vector<Printed_Window> Printed_Windows(ui::App& app) {
    std::vector<Printed_Window> out;
    for (const auto* doc : app.RecordedPages().Printed())
        for (const ui::Page& page : doc->pages)
            for (const ui::PagePicture& picture : page.pictures) out.push_back({picture.name, page.Landscape()});
    return out;
}

}  // namespace admin_test
