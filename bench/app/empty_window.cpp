// The yardstick of the start-up benchmark: a minimal Qt program that shows one empty window and
// ends once it has been drawn (as the office program ends with KORV_EXIT_AFTER_PAINT).
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class EndAfterPaint : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EndAfterPaint end;
    app.installEventFilter(&end);
    QWidget window;
    window.setWindowTitle("KORVATEL");
    window.resize(800, 600);
    window.show();
    return app.exec();
}
