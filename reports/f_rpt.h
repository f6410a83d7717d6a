// F_RPT, the report viewer: applies the report request to its template and previews the report in
// its page view, or prints it; empties the request when it closes.
#pragma once

#include <memory>

#include "ui/ui.h"

namespace reports {

class F_RPT : public ui::Form {
public:
    explicit F_RPT(ui::App& app);
    static const ui::FormDesign& Design();

private:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& Cancel) override;
    void Refuse(const std::string& description);

    ui::PageView& Report_View = Ctl<ui::PageView>("Report_View");
    bool activated_ = false;
    std::shared_ptr<ui::PageSource> report_;
};

}  // namespace reports
