// A grid of 500 columns by 300 rows, every cell with its own colour and a text, in an 800 x 600
// window on the offscreen platform: a full repaint, and a scroll by one screen then its repaint.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>
#include <memory>

#include "qtview/qt.h"
#include "qtview/view.h"
#include "ui/design.h"
#include "ui/ui.h"

namespace {

struct Board {
    ui::App app{"KORVATEL"};
    std::unique_ptr<qtview::View> view;
    ui::Form* form = nullptr;
    ui::Grid* grid = nullptr;
    QAbstractScrollArea* area = nullptr;

    Board() {
        view = std::make_unique<qtview::View>(app);
        using namespace ui::design;
        form = &app.FormFromDesign(
            Window("FHEUPLAN", "Planning", 12000, 9000).Controls({Grid("DBG_PLANGRAPH", {0, 0, 11880, 8475})}));
        form->Load();
        grid = &form->Ctl<ui::Grid>("DBG_PLANGRAPH");
        grid->SetMaxCols(500);
        grid->SetMaxRows(300);
        grid->SetColWidth(-1, 3);
        for (int r = 1; r <= 300; ++r)
            for (int c = 1; c <= 500; ++c) {
                grid->SetText(c, r, (c + r) % 3 == 0 ? "8" : "");
                grid->SetBackColorRange(c, r, c, r, ui::RGB((c * 7) & 255, (r * 5) & 255, ((c + r) * 3) & 255));
            }
        form->Show();
        view->ProcessEvents();
        area = qobject_cast<QAbstractScrollArea*>(qtview::ControlWidget(*view, *grid));
    }
};

// Made by the first case that needs it, and ended in main() while the application still exists
// (the board's windows cannot outlive it).
std::unique_ptr<Board> g_board;

Board& TheBoard() {
    if (!g_board) g_board = std::make_unique<Board>();
    return *g_board;
}

void BM_GridFullRepaint(benchmark::State& state) {
    Board& b = TheBoard();
    QWidget* vp = b.area->viewport();
    for (auto _ : state) vp->repaint();
    state.counters["cells"] = static_cast<double>(vp->width() / 24) * (vp->height() / 16);
}
BENCHMARK(BM_GridFullRepaint)->Unit(benchmark::kMillisecond);

void BM_GridScrollOneScreen(benchmark::State& state) {
    Board& b = TheBoard();
    QWidget* vp = b.area->viewport();
    int page = std::max(1, b.area->verticalScrollBar()->pageStep());
    for (auto _ : state) {
        int top = b.grid->TopRow() + page;
        if (top > 300 - page) top = 1;
        b.grid->SetTopRow(top);
        vp->repaint();
    }
}
BENCHMARK(BM_GridScrollOneScreen)->Unit(benchmark::kMillisecond);

// Colouring every cell one by one with the window shown, as the planning board is built: the
// view's share is the damage it records for each cell.
void BM_GridColourEveryCell(benchmark::State& state) {
    Board& b = TheBoard();
    int shade = 0;
    for (auto _ : state) {
        ++shade;
        for (int r = 1; r <= 300; ++r)
            for (int c = 1; c <= 500; ++c) b.grid->SetBackColorRange(c, r, c, r, ui::RGB(shade & 255, r & 255, c & 255));
        b.view->ProcessEvents();
    }
    state.counters["cells"] = 150000;
}
BENCHMARK(BM_GridColourEveryCell)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GridRenderToImage(benchmark::State& state) {
    Board& b = TheBoard();
    QWidget* vp = b.area->viewport();
    QImage img(vp->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        vp->render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_GridRenderToImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_board.reset();
    return 0;
}
