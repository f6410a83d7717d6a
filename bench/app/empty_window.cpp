// The yardstick of the start-up benchmark: a minimal Qt program that shows one empty window and ends.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("KORVATEL");
    window.resize(800, 600);
    window.show();
    QCoreApplication::processEvents();
    return 0;
}
