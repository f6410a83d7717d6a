// The Qt side of the view, for code that may include Qt (the report engine's rendering and the
// tests of the view): the widgets of a window and of a control, colour and font conversion, the
// printer the program prints on.
#pragma once

#include <QColor>
#include <QFont>
#include <QPrinter>
#include <QPainter>
#include <QWidget>
#include <memory>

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

// The printer the program prints on: the one chosen in the set-up dialog, else the platform's
// default printer, else the PDF file of KORV_PRINT_TO_PDF. nullptr when there is none.
std::unique_ptr<QPrinter> MakePrinter(View& view);

}  // namespace qtview
