/*
 * Stands in for sound, recording, time, chance, help and message boxes, and writes requests to one
 * shared trace so a test can check their order across services. Random numbers leave no trace
 * line. FakeServices puts its own members into the global service table and restores the whole
 * table when it goes, so code that asks platform::services() meets the doubles meanwhile.
 */
#include "support/doubles.h"

#include <utility>

#include "platform/safefile.h"
#include "platform/wave.h"

namespace testing_support {

QStringList Trace::only(const QStringList& prefixes) const {
    QStringList out;
    for (const QString& l : lines_)
        for (const QString& p : prefixes)
            if (l.startsWith(p)) {
                out << l;
                // A line that matches two prefixes is still listed once.
                break;
            }
    return out;
}

void FakeSound::doPlay(const platform::SoundData& d, platform::PlayMode m) {
    trace_.add(QStringLiteral("play %1 %2")
                   .arg(d.name.isEmpty() ? QStringLiteral("-") : d.name,
                        m == platform::PlayMode::Wait ? QStringLiteral("wait") : QStringLiteral("nowait")));
}

bool FakeRecorder::start(const QString& path, const QString&) {
    // Only the file name is traced, because the temporary folder's path differs from run to run.
    trace_.add(QStringLiteral("record %1").arg(path.section(u'/', -1)));
    if (!available) return false;
    recording_ = true;
    path_ = path;
    return true;
}

platform::RecordResult FakeRecorder::stop() {
    trace_.add(QStringLiteral("record stop"));
    // Clears the flag while reading it, so a second stop() without a start() captures nothing.
    if (!std::exchange(recording_, false)) return platform::RecordResult::NothingCaptured;
    if (!opens) return platform::RecordResult::NoMicrophone;
    if (!captures) return platform::RecordResult::NothingCaptured;
    if (take.isEmpty()) {
        // 22050 Hz 16-bit mono, 100 samples of a square wave.
        platform::Pcm pcm;
        pcm.rate = 22050;
        pcm.channels = 1;
        // Ten samples low, then ten high: samples 0 to 9 are -0.5, 10 to 19 are 0.5.
        for (int i = 0; i < 100; ++i) pcm.samples.push_back((i / 10) % 2 ? 0.5f : -0.5f);
        take = platform::writeWave(pcm, 16);
    }
    error_.clear();
    return platform::writeFileSafely(path_, take, &error_) ? platform::RecordResult::Saved
                                                           : platform::RecordResult::SaveFailed;
}

void FakeRecorder::cancel() {
    trace_.add(QStringLiteral("record cancel"));
    recording_ = false;
}

void FakeClock::pause(double seconds) { trace_.add(QStringLiteral("pause %1").arg(seconds)); }

// Only counted: the sequence stays the same, so tests repeat exactly.
void FakeRandom::seedFromTime() { ++seeds; }

double FakeRandom::next() {
    if (!scripted.empty()) {
        const double v = scripted.front();
        scripted.pop_front();
        return v;
    }
    // A small fixed linear congruential sequence.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits times 2^-53 give a value from 0 up to but not including 1.
    return double(state_ >> 11) * (1.0 / 9007199254740992.0);
}

void FakeHelp::show(const QString& helpFile, int topic) {
    lastFile = helpFile;
    trace_.add(QStringLiteral("help %1").arg(topic));
}

int FakeMessages::show(const QString& text, const QString& title, Buttons) {
    trace_.add(QStringLiteral("message %1: %2").arg(title, text));
    return answer;
}

FakeServices::FakeServices() : saved_(platform::services()) {
    platform::Services& s = platform::services();
    s.sound = &sound;
    s.recorder = &recorder;
    s.clock = &clock;
    s.random = &random;
    s.help = &help;
    s.messages = &messages;
}

FakeServices::~FakeServices() { platform::services() = saved_; }

}  // namespace testing_support
