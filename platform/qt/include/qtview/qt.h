// The Qt side of the view, for code that may include Qt (the report engine's rendering and the
// tests of the view): the widgets of a window and of a control, colour and font conversion, the
// print module.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "qtview/view.h"
#include "ui/page.h"

namespace qtview {

// 0x00BBGGRR, or a system colour 0x800000nn, as Qt colour.
QColor ToQColor(ui::Color c);
// The model's font with the free metric-compatible family (Liberation Sans for Arial and MS Sans
// Serif, Liberation Mono for Courier New), sized in pixels at 96 dpi.
QFont ToQFont(const ui::Font& f);
// The platform key code (13, 27, 115...) of a Qt key; 0 when it has none.
int KeyCodeOf(int qtKey, Qt::KeyboardModifiers mods);

// The top-level widget of a loaded window; nullptr when the view has none.
QWidget* WindowWidget(View& view, ui::Form& form);
// The widget of a control; nullptr for controls drawn without one (timers, menu items...).
QWidget* ControlWidget(View& view, ui::Control& control);

// Draws a page of the model with its top-left corner at origin (device pixels), scale device
// pixels to the twip: the printer, PDF files, the page view and pictures of pages share it.
void DrawPage(QPainter& p, const ui::Page& page, QPointF origin, double scale);

// Qt's print support is a module the view loads the first time something prints, opens a print
// dialog or lists the printers; a print asked for when it cannot be loaded fails with Error(482)
// saying why, in French. It is looked for beside the program, then where the build made it; a test
// names the files to look in instead.
void SetPrintModuleFiles(View& view, std::vector<std::string> files);
// The names of the printers installed (loads the print module).
std::vector<std::string> PrinterNames(View& view);

}  // namespace qtview
