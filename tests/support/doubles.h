#pragma once
// Test doubles for the system services. They record what was asked in one
// trace, in order, and make every wait instant:
//   "play red.wav wait", "pause 0.5", "help 3", "message Title: text".
#include <QString>
#include <QStringList>

#include <deque>

#include "platform/services.h"

namespace testing_support {

class Trace {
public:
    void add(const QString& line) { lines_ << line; }
    const QStringList& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Only the lines that start with one of the prefixes ("play", "pause" ...).
    QStringList only(const QStringList& prefixes) const;

private:
    QStringList lines_;
};

class FakeSound : public platform::SoundPlayer {
public:
    explicit FakeSound(Trace& t) : trace_(t) {}
    bool isPlaying() const override { return false; }

protected:
    void doPlay(const platform::SoundData& d, platform::PlayMode m) override;
    void doStop() override {}

private:
    Trace& trace_;
};

// Records "record NAME", "record stop" and "record cancel". A take that
// captures writes `take` to the file through the same safe write as the real
// recorder, so tests see what lands on disk.
class FakeRecorder : public platform::Recorder {
public:
    explicit FakeRecorder(Trace& t) : trace_(t) {}
    bool start(const QString& path, const QString& templatePath) override;
    platform::RecordResult stop() override;
    void cancel() override;
    bool isRecording() const override { return recording_; }
    bool broken() const override { return recording_ && !opens; }
    QString lastError() const override { return error_; }
    bool available = true;  // false: start() finds no microphone
    bool opens = true;      // false: the take's microphone never opens
    bool captures = true;   // false: a take delivers no samples
    QByteArray take;        // written at stop(); a short valid wave by default

private:
    Trace& trace_;
    bool recording_ = false;
    QString path_;
    QString error_;
};

class FakeClock : public platform::Clock {
public:
    explicit FakeClock(Trace& t) : trace_(t) {}
    void pause(double seconds) override;

private:
    Trace& trace_;
};

// Numbers given by the test come first (in order), then a fixed-seed sequence.
class FakeRandom : public platform::Random {
public:
    void seedFromTime() override;
    double next() override;
    std::deque<double> scripted;
    int seeds = 0;

private:
    unsigned long long state_ = 12345;
};

class FakeHelp : public platform::HelpViewer {
public:
    explicit FakeHelp(Trace& t) : trace_(t) {}
    void show(const QString& helpFile, int topic) override;
    QString lastFile;

private:
    Trace& trace_;
};

class FakeMessages : public platform::MessageBox {
public:
    explicit FakeMessages(Trace& t) : trace_(t) {}
    int show(const QString& text, const QString& title, Buttons buttons) override;
    int answer = ResultOk;

private:
    Trace& trace_;
};

// All doubles installed as the program's services for the lifetime of the object.
class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    Trace trace;
    FakeSound sound{trace};
    FakeRecorder recorder{trace};
    FakeClock clock{trace};
    FakeRandom random;
    FakeHelp help{trace};
    FakeMessages messages{trace};

private:
    platform::Services saved_;
};

}  // namespace testing_support
