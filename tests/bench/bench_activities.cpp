// Opening the picture activities: from Open to the window painted, with
// every wave file present (read into memory at Open), the pictures of the
// build's run folder when it has been made (build/run beside build/tests),
// and the test doubles for the services. Target: under 30 ms each.
//
// This file also holds the main() of the benchmarks executable: a
// QApplication on the offscreen platform around Google Benchmark.
#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "activities/picture/frmanim.h"
#include "platform/screen.h"
#include "shell/options.h"
#include "support/doubles.h"
#include "support/tempdir.h"

namespace {

using activities::FrmAnim;

// About one second of 22050 Hz 16-bit mono: the size of a spoken word or call.
QByteArray waveOfOneSecond() {
    QByteArray w("RIFF");
    w.append(QByteArray(44100 + 40, '\x01'));
    return w;
}

void openActivity(benchmark::State& state, FrmAnim::Activity a) {
    testing_support::RunFolder folder;
    testing_support::FakeServices fakes;
    const QByteArray wave = waveOfOneSecond();
    for (int k = 1; k <= FrmAnim::kItems; ++k) {
        folder.write(QString::fromLatin1(FrmAnim::table(a)[k].nameSound), wave);
        folder.write(QString::fromLatin1(FrmAnim::table(a)[k].callSound), wave);
    }
    const QDir run(QCoreApplication::applicationDirPath() + QStringLiteral("/../run"));
    for (int k = 1; k <= FrmAnim::kItems; ++k) {
        const QString picture = QString::fromLatin1(FrmAnim::table(a)[k].picture);
        QFile::copy(run.filePath(picture), folder.path(picture));
    }
    folder.write("uhoh.wav", wave);
    folder.write("tada.wav", wave);
    platform::Screen::instance().setPixelSize(int(state.range(0)), int(state.range(1)));
    shell::options().scaleFactor = 2;
    shell::options().aniMode = shell::options().souMode = 1;  // quiz: Open also asks
    for (auto _ : state) {
        FrmAnim w(a);
        w.open();  // ends with the window shown and repainted
        benchmark::DoNotOptimize(w.target);
        state.PauseTiming();
        fakes.trace.clear();
        state.ResumeTiming();
    }
}

void BM_OpenAnimals(benchmark::State& state) { openActivity(state, FrmAnim::Activity::Animals); }
void BM_OpenSounds(benchmark::State& state) { openActivity(state, FrmAnim::Activity::Sounds); }

BENCHMARK(BM_OpenAnimals)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSounds)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform warns at every window shown; keep the table readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type != QtDebugMsg && type != QtInfoMsg && !msg.contains(QLatin1String("does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
