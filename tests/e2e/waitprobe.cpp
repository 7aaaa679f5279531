// A small window for the end-to-end tests and the latency benchmark, built on
// the platform's blocking steps and its real sound player.
//
// Buttons, left to right, each 100 x 100 pixels from the window's top-left
// corner at (0, 0):
//   A  waits 1500 ms (platform::Wait::forMs)            "A begin" ... "A end"
//   S  plays a 1.5 s tone and waits for it to end          "S begin" ... "S end"
//   B  "B"
//   C  "C"
//   T  plays a short tone without waiting                  "T"
// Every line goes to standard output at once, so a test sees the order in
// which the clicks were handled.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "platform/audio.h"
#include "platform/sound.h"
#include "platform/wait.h"

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void putLe(QByteArray& b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// A 16-bit mono sine at 48 kHz with a 5 ms fade at both ends, so that it
// starts and ends without a click that could be mistaken for its onset.
platform::SoundData tone(const char* name, double seconds, double hz) {
    const int rate = 48000;
    const int n = int(seconds * rate);
    const int fade = rate / 200;
    QByteArray pcm;
    pcm.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        double g = 0.5;
        if (i < fade) g *= double(i) / fade;
        if (n - 1 - i < fade) g *= double(n - 1 - i) / fade;
        const auto s = qint16(std::lround(32767.0 * g * std::sin(2 * std::numbers::pi * hz * i / rate)));
        putLe(pcm, quint16(s), 2);
    }
    QByteArray w("RIFF");
    putLe(w, 36 + pcm.size(), 4);
    w.append("WAVEfmt ");
    putLe(w, 16, 4);
    putLe(w, 1, 2);  // PCM
    putLe(w, 1, 2);  // mono
    putLe(w, rate, 4);
    putLe(w, rate * 2, 4);  // bytes per second
    putLe(w, 2, 2);         // block align
    putLe(w, 16, 2);        // bits
    w.append("data");
    putLe(w, pcm.size(), 4);
    w.append(pcm);
    return platform::SoundData{w, QString::fromLatin1(name)};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::unique_ptr<platform::SoundPlayer> player = platform::createAudioPlayer();
    const platform::SoundData longTone = tone("long.wav", 1.5, 440);
    const platform::SoundData shortTone = tone("short.wav", 0.2, 880);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Plinkett wait probe"));
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 500, 100);

    auto button = [&window](const char* caption, int slot, auto action) {
        auto* b = new QPushButton(QString::fromLatin1(caption), &window);
        b->setGeometry(100 * slot, 0, 100, 100);
        QObject::connect(b, &QPushButton::clicked, &window, action);
    };
    button("A", 0, [] {
        say("A begin");
        platform::Wait::forMs(1500);
        say("A end");
    });
    button("S", 1, [&] {
        say("S begin");
        player->play(longTone, platform::PlayMode::Wait);
        say("S end");
    });
    button("B", 2, [] { say("B"); });
    button("C", 3, [] { say("C"); });
    button("T", 4, [&] {
        player->play(shortTone, platform::PlayMode::NoWait);
        say("T");
    });

    window.show();
    const int rc = app.exec();
    platform::shutdownAudio();
    return rc;
}
