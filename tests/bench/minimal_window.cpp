// The start-up reference for scripts/bench.sh: the least a Qt Widgets program
// can do to put a full-screen window on the screen, made full screen the way
// the program's windows are (the screen's whole geometry, then full-screen
// state, which a window manager may or may not honour). It fills itself with
// one colour (#C0C0FF) and stays until it is ended; the benchmark watches the
// screen for that colour.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class Window : public QWidget {
public:
    Window() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xC0, 0xC0, 0xFF)); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window w;
    w.setWindowTitle(QStringLiteral("minimal window"));
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w.setGeometry(QGuiApplication::primaryScreen()->geometry());
    w.showFullScreen();
    return app.exec();
}
