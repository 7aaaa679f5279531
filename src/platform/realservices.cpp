/*
 * Keeps one process-wide table of service pointers and fills it with implementations backed by Qt
 * and the platform's audio and printing. The table owns nothing: installRealServices() builds a
 * holder that owns the objects and points the table at them, and shutdownRealServices() empties
 * the table before destroying that holder. Code that runs before the first or after the second
 * must expect null entries, as tellParent() does.
 */
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>

#include <memory>
#include <random>

#include "platform/audio.h"
#include "platform/geometry.h"
#include "platform/help.h"
#include "platform/printer.h"
#include "platform/services.h"
#include "platform/wait.h"

namespace platform {

Services& services() {
    static Services s;
    return s;
}

void tellParent(const QString& text, const QString& title) {
    if (MessageBox* box = services().messages) box->show(text, title, MessageBox::Ok);
}

namespace {

class RealClock : public Clock {
public:
    void pause(double seconds) override {
        // Negated so that NaN is turned away along with zero and negative values; seconds <= 0
        // would let it through.
        if (!(seconds > 0)) return;
        Wait::forMs(whole(seconds * 1000.0));
    }
};

class RealRandom : public Random {
public:
    void seedFromTime() override {
        // Two calls within the same millisecond restart the same sequence.
        gen_.seed(static_cast<std::mt19937_64::result_type>(QDateTime::currentMSecsSinceEpoch()));
    }
    double next() override {
        // 53 random bits: uniform in [0, 1), never 1.
        return double(gen_() >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    std::mt19937_64 gen_{std::random_device{}()};
};

class RealMessageBox : public MessageBox {
public:
    int show(const QString& text, const QString& title, Buttons buttons) override {
        // Owned by the window that asked, so it stays in front of it.
        QMessageBox box(QMessageBox::Information, title, text,
                        buttons == OkCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok,
                        askingWindow());
        // Escape or closing the window counts as Cancel when that button is offered, and as Ok
        // when Ok is the only one.
        return box.exec() == QMessageBox::Ok ? ResultOk : ResultCancel;
    }
};

struct Holder {
    // Null until installRealServices() fills them in, unlike the members built with the holder.
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<Recorder> recorder;
    QtHelpViewer help;
    RealMessageBox messages;
    RealClock clock;
    RealRandom random;
    std::unique_ptr<Printer> printer = createPrinter();
};
std::unique_ptr<Holder> g_real;

}  // namespace

std::unique_ptr<Clock> createRealClock() { return std::make_unique<RealClock>(); }
std::unique_ptr<Random> createRealRandom() { return std::make_unique<RealRandom>(); }
std::unique_ptr<MessageBox> createRealMessageBox() { return std::make_unique<RealMessageBox>(); }

void installRealServices() {
    g_real = std::make_unique<Holder>();
    g_real->sound = createAudioPlayer();
    g_real->recorder = createAudioRecorder();
    Services& s = services();
    s.sound = g_real->sound.get();
    s.recorder = g_real->recorder.get();
    s.help = &g_real->help;
    s.messages = &g_real->messages;
    s.clock = &g_real->clock;
    s.random = &g_real->random;
    s.printer = g_real->printer.get();
}

void shutdownRealServices() {
    if (!g_real) return;
    // A running take is dropped and playback stopped while the audio layer is still up.
    if (g_real->recorder && g_real->recorder->isRecording()) g_real->recorder->cancel();
    if (g_real->sound) g_real->sound->stop();
    shutdownAudio();
    // The services go while the application still exists, never from a
    // static destructor (whose order against Qt's own is anyone's guess).
    services() = Services{};
    g_real.reset();
}

}  // namespace platform
