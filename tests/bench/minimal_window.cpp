// The start-up reference for scripts/bench.sh: the least a Qt Widgets program
// can do to put a full-screen window on the screen. Like the program under
// PLINKETT_EXIT_AFTER_FIRST_PAINT, it prints "first-paint MS" (milliseconds
// since main began) once its first paint on the exposed window has reached the
// screen, and leaves at once.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

class Window : public QWidget {
public:
    explicit Window(const QElapsedTimer& t) : t_(t) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0xC0, 0xC0, 0xFF));
        if (windowHandle() && windowHandle()->isExposed())
            QTimer::singleShot(0, [this] {
                std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(t_.elapsed()));
                std::fflush(stderr);
                std::_Exit(0);
            });
    }

private:
    const QElapsedTimer& t_;
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    Window w(sinceStart);
    w.setWindowTitle(QStringLiteral("minimal window"));
    w.showFullScreen();
    return app.exec();
}
