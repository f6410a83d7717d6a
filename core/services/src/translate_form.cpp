/*
 * Walks a loaded window once and swaps its texts for their translations, leaving early when no
 * language is chosen. The window's caption goes first and decides whether the walk goes on; each
 * control then gets the translation font and has the texts that its kind carries translated.
 * Nearly every property change runs as its own step, so a control that refuses one still gets the
 * others. The language, font and character set come from the shared state of Declare(), and the
 * look-ups go through TRAD.
 */
#include "services/translate_form.h"

#include "db/db.h"
#include "services/declare.h"
#include "services/trad.h"
#include "ui/ui.h"

namespace core {

namespace {

// Runs one step of the walk; a step that fails is skipped.
template <class F>
void Step(F&& f) {
    // Only std::exception and its descendants are swallowed; anything else thrown leaves the walk.
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Each property has its own Step, so a failing caption does not cost the control its tooltip or
// tag. An empty text is neither looked up nor written back.
void Translate_If_Set(ui::Control& c, bool caption, bool toolTip, bool tag) {
    if (caption) Step([&] { if (!c.Caption().empty()) c.SetCaption(TRAD(c.Caption())); });
    if (toolTip) Step([&] { if (!c.ToolTipText().empty()) c.SetToolTipText(TRAD(c.ToolTipText())); });
    if (tag) Step([&] { if (!c.Tag().empty()) c.SetTag(TRAD(c.Tag())); });
}

}  // namespace

void Translate_Form(ui::Form& form) {
    Declare_State& s = Declare();
    if (s.Translation_Language == 0) return;
    // Every look-up of the walk read in one state of the scratch database, its locks taken once
    // (a look-up each took and gave them back: a window of fifty texts paid four hundred system
    // calls). Only this program uses that file, and its own writes end the reading first.
    db::ReadTogether together(s.Local_Db);
    // The caption is translated outside Step on purpose of control flow: if it fails, the walk
    // ends here and no control has been touched, neither its text nor its font.
    try {
        form.SetCaption(TRAD(form.Caption()));
    } catch (const std::exception&) {
        return;
    }
    const std::string& fontName = s.Translation_Font;
    const int charset = s.Translation_Charset;
    for (ui::Control* c : form.Controls()) {
        const ui::Kind kind = c->GetKind();
        auto setFont = [&] {
            Step([&] { c->SetFontName(fontName); });
            Step([&] { c->SetFontCharset(charset); });
        };
        // Kinds with no case below still get the font here. A text box is left to its own case.
        if (kind != ui::Kind::TextBox) setFont();
        switch (kind) {
            case ui::Kind::Label:
            case ui::Kind::CommandButton:
            case ui::Kind::OptionButton:
                Translate_If_Set(*c, true, true, true);
                break;
            // The caption flag is off for combo and text boxes: only their tooltip and tag are
            // translated, and what they contain is not touched.
            case ui::Kind::ComboBox:
                setFont();
                Translate_If_Set(*c, false, true, true);
                break;
            case ui::Kind::CheckBox:
                setFont();
                Translate_If_Set(*c, true, false, true);
                break;
            case ui::Kind::TextBox:
                setFont();
                Translate_If_Set(*c, false, true, true);
                break;
            case ui::Kind::Frame:
                setFont();
                // The true asks TRAD for the raw translation, without code-page conversion; frame
                // captions are the only texts here read that way.
                Step([&] { if (!c->Caption().empty()) c->SetCaption(TRAD(c->Caption(), true)); });
                break;
            case ui::Kind::Menu:
                Step([&] {
                    // A menu caption of "-" draws a separator line, so it must not be looked up or
                    // replaced.
                    if (!c->Caption().empty() && c->Caption() != "-") c->SetCaption(TRAD(c->Caption()));
                });
                break;
            case ui::Kind::TabSet: {
                auto* tabs = dynamic_cast<ui::TabSet*>(c);
                if (tabs)
                    for (int i = 0; i < tabs->Tabs(); ++i)
                        Step([&] {
                            // Tabs count from 0, and each has its own Step: if tab 1 fails, tab 2
                            // is still translated.
                            std::string t = tabs->TabCaption(i);
                            if (!t.empty()) tabs->SetTabCaption(i, TRAD(t));
                        });
                Translate_If_Set(*c, false, true, false);
                break;
            }
            case ui::Kind::Grid: {
                auto* grid = dynamic_cast<ui::Grid*>(c);
                if (grid) {
                    // Columns count from 1. The font setters take no position, so the row and
                    // column are set before them. With MaxCols 2, column 1 is styled at rows -1
                    // and 0 and its row 0 text translated, then column 2 likewise. Texts in rows 1
                    // and up are never translated.
                    for (int col = 1; col <= grid->MaxCols(); ++col) {
                        for (int row : {-1, 0}) {
                            Step([&] {
                                grid->SetRow(row);
                                grid->SetCol(col);
                                grid->SetCellFontName(fontName);
                            });
                            Step([&] { grid->SetCellFontCharset(charset); });
                        }
                        Step([&] { grid->SetText(col, 0, TRAD(grid->Text(col, 0))); });
                    }
                }
                Translate_If_Set(*c, false, true, false);
                break;
            }
            case ui::Kind::PressButton: {
                auto* button = dynamic_cast<ui::PressButton*>(c);
                if (button) {
                    Step([&] { if (!button->Text().empty()) button->SetText(TRAD(button->Text())); });
                    Step([&] { if (!button->CellTag().empty()) button->SetCellTag(TRAD(button->CellTag())); });
                }
                Translate_If_Set(*c, false, true, true);
                break;
            }
            default:
                break;
        }
    }
}

// The paths are set even when translation is off, because that test sits inside Translate_Form. No
// Step guards them: an exception from a data source reaches the caller before any text is
// translated.
void Set_Data_Controls(ui::Form& form, const std::string& databasePath) {
    for (ui::Control* c : form.Controls())
        if (auto* ds = dynamic_cast<ui::DataSource*>(c)) ds->SetDatabaseName(databasePath);
    Translate_Form(form);
}

}  // namespace core
