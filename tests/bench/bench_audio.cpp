// The work a click does before its sound is queued: decoding the wave data
// held in memory, and the whole play call on the real player (when there is a
// sound device). Both should stay far below a millisecond for a spoken word.
#include <QAudioDevice>
#include <QMediaDevices>

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/audio.h"
#include "platform/wait.h"
#include "platform/wave.h"

namespace {

QByteArray spoken(double seconds) {
    platform::Pcm p{22050, 1, {}};
    const int n = int(seconds * 22050);
    p.samples.reserve(size_t(n));
    for (int i = 0; i < n; ++i) p.samples.push_back(0.3f * float(std::sin(i * 0.07) * std::sin(i * 0.0011)));
    return platform::writeWave(p);
}

void BM_ParseWave(benchmark::State& state) {
    const QByteArray file = spoken(double(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::parseWave(file));
    state.SetBytesProcessed(qint64(state.iterations()) * file.size());
}
BENCHMARK(BM_ParseWave)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

// One click's play call: each cuts the last sound off and queues the next.
void BM_PlayNoWait(benchmark::State& state) {
    if (QMediaDevices::audioOutputs().isEmpty()) {
        state.SkipWithError("no sound output device");
        return;
    }
    auto player = platform::createAudioPlayer();
    const platform::SoundData word{spoken(1.0), QStringLiteral("word")};
    player->play(word, platform::PlayMode::NoWait);  // opens the stream
    for (auto _ : state) player->play(word, platform::PlayMode::NoWait);
    player->stop();
    platform::Wait::forMs(50);
    player.reset();
    platform::shutdownAudio();
}
BENCHMARK(BM_PlayNoWait)->Unit(benchmark::kMicrosecond);

}  // namespace
