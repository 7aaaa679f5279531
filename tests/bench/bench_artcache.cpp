// The menu's pictures from the art cache at the three screen sizes the
// start-up benchmark uses (the menu's own jobs, sized as it sizes them):
// reading and checking the cache file should cost well under drawing the
// pictures anew, at every size.
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/artcache.h"

namespace {

// The menu's layout: a title strip 10U wide of ten pictures over the whole
// height, nine buttons of 10U x 25V/3, two icons at the foot of the strip.
std::vector<platform::ArtJob> menuJobs(int w, int h) {
    std::vector<platform::ArtJob> jobs;
    for (int i = 0; i <= 9; ++i)
        jobs.push_back({QStringLiteral(":/shell/menu/title%1.svg").arg(i), QSize(w / 4, h / 10)});
    for (int i = 1; i <= 9; ++i)
        jobs.push_back({QStringLiteral(":/shell/menu/button%1.svg").arg(i), QSize(w / 4, h / 3)});
    jobs.push_back({QStringLiteral(":/shell/icons/question.svg"), QSize(w * 3 / 40 - 8, h / 10 - 8)});
    jobs.push_back({QStringLiteral(":/shell/icons/stop.svg"), QSize(w * 3 / 40 - 8, h / 10 - 8)});
    return jobs;
}

void BM_MenuArt(benchmark::State& state) {
    const auto jobs = menuJobs(int(state.range(0)), int(state.range(1)));
    QTemporaryDir dir;
    const QString file = state.range(2) ? dir.filePath(QStringLiteral("menu.art")) : QString();
    if (!file.isEmpty()) platform::drawArt(jobs, file);  // writes the cache
    for (auto _ : state) benchmark::DoNotOptimize(platform::drawArt(jobs, file));
}
// Third argument: 1 from the cache, 0 drawn.
BENCHMARK(BM_MenuArt)
    ->Args({1024, 768, 1})
    ->Args({1024, 768, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Args({3840, 2160, 1})
    ->Args({3840, 2160, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
