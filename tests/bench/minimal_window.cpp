// The bare references for scripts/bench.sh: the least a Qt program can do for
// each job the benchmark times in the real program, made full screen the way
// the program's windows are (the screen's whole geometry, then full-screen
// state, which a window manager may or may not honour).
//
//   minimal_window                  one window filled with #C0C0FF, until ended
//   minimal_window --switch         two windows, #C0C0FF and #FFC0A0: a click
//                                   (on its release) shows the other one and
//                                   hides the clicked one once the other has
//                                   painted, as the program switches windows
//   minimal_window --sound FILE.wav [--press]
//                                   the window, with a QAudioSink opened at
//                                   start that plays the file's samples from
//                                   the click's release (or its press)
//
// The benchmark watches the screen for the colours, and the sound server's
// monitor for the sound.
#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

class Window : public QWidget {
public:
    explicit Window(QColor colour) : colour_(colour) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
    void showAsTheProgramDoes() {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        showFullScreen();
    }
    std::function<void()> onPress, onRelease, onPainted;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), colour_);
        if (onPainted)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (onPainted) std::exchange(onPainted, nullptr)();
                },
                Qt::QueuedConnection);
    }
    void mousePressEvent(QMouseEvent*) override {
        if (onPress) onPress();
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onRelease) onRelease();
    }

private:
    QColor colour_;
};

// The PCM samples and format of a plain wave file; an invalid format when the
// file is not one.
struct Wave {
    QAudioFormat format;
    QByteArray samples;
};

Wave readWave(const QString& path) {
    QFile f(path);
    Wave w;
    if (!f.open(QIODevice::ReadOnly)) return w;
    const QByteArray b = f.readAll();
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return w;
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype n = qFromLittleEndian<quint32>(b.constData() + at + 4);
        const char* body = b.constData() + at + 8;
        if (id == "fmt " && n >= 16) {
            w.format.setChannelCount(qFromLittleEndian<quint16>(body + 2));
            w.format.setSampleRate(int(qFromLittleEndian<quint32>(body + 4)));
            const int bits = qFromLittleEndian<quint16>(body + 14);
            w.format.setSampleFormat(bits == 8    ? QAudioFormat::UInt8
                                     : bits == 32 ? QAudioFormat::Int32
                                                  : QAudioFormat::Int16);
        } else if (id == "data") {
            w.samples = b.mid(at + 8, n);
        }
        at += 8 + n + (n & 1);
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    Window first(QColor(0xC0, 0xC0, 0xFF));
    first.setWindowTitle(QStringLiteral("minimal window"));

    Window second(QColor(0xFF, 0xC0, 0xA0));
    second.setWindowTitle(QStringLiteral("minimal window 2"));
    if (args.contains(QStringLiteral("--switch"))) {
        auto switchTo = [](Window& from, Window& to) {
            to.onPainted = [&from] { from.hide(); };
            to.showAsTheProgramDoes();
        };
        first.onRelease = [&] { switchTo(first, second); };
        second.onRelease = [&] { switchTo(second, first); };
    }

    std::unique_ptr<QAudioSink> sink;
    QBuffer buffer;
    const qsizetype soundAt = args.indexOf(QStringLiteral("--sound"));
    if (soundAt >= 0 && soundAt + 1 < args.size()) {
        const Wave w = readWave(args[soundAt + 1]);
        if (!w.format.isValid()) return 2;
        buffer.setData(w.samples);
        sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), w.format);
        auto play = [&] {
            sink->stop();
            buffer.close();
            buffer.open(QIODevice::ReadOnly);
            sink->start(&buffer);
        };
        (args.contains(QStringLiteral("--press")) ? first.onPress : first.onRelease) = play;
    }

    first.showAsTheProgramDoes();
    return app.exec();
}
