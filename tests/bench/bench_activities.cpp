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

#include "activities/board/subjects.h"
#include "activities/picture/frmanim.h"
#include "activities/picture/frmcolor.h"
#include "activities/picture/frmlet.h"
#include "activities/picture/frmnum.h"
#include "activities/picture/frmshape.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "shell/options.h"
#include "shell/session.h"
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

// The screen of the benchmark's arguments (width and height in pixels).
void useScreen(const benchmark::State& state) {
    platform::Screen::instance().setPixelSize(int(state.range(0)), int(state.range(1)));
}

// The scale factor the menu works out for the screen: 3 from 1080 lines, else 2.
int scaleFor(const benchmark::State& state) { return state.range(1) >= 1080 ? 3 : 2; }

// Times one new window W(args...) opened for each iteration, from its
// construction to its Open ended (the window shown and repainted) and its
// destruction; the services' trace is cleared between them, untimed.
template <class W, class... Args>
void openEach(benchmark::State& state, testing_support::FakeServices& fakes, const Args&... args) {
    for (auto _ : state) {
        W w(args...);
        w.open();
        benchmark::DoNotOptimize(w.target);
        state.PauseTiming();
        fakes.trace.clear();
        state.ResumeTiming();
    }
}

// Both common screens, in milliseconds.
void onCommonScreens(benchmark::internal::Benchmark* b) {
    b->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

// The same, as the median of 20 single openings.
void medianOfTwenty(benchmark::internal::Benchmark* b) {
    onCommonScreens(b);
    b->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true);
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
    useScreen(state);
    shell::runValues().scaleFactor = 2;
    shell::options().aniMode = shell::options().souMode = 1;  // quiz: Open also asks
    openEach<FrmAnim>(state, fakes, a);
}

void BM_OpenAnimals(benchmark::State& state) { openActivity(state, FrmAnim::Activity::Animals); }
void BM_OpenSounds(benchmark::State& state) { openActivity(state, FrmAnim::Activity::Sounds); }

BENCHMARK(BM_OpenAnimals)->Apply(onCommonScreens);
BENCHMARK(BM_OpenSounds)->Apply(onCommonScreens);

// Letters reads 54 wave files and 25 metafiles (target under 50 ms), Numbers
// up to 36 wave files and draws its shapes (target under 30 ms); both in quiz
// mode with everything shown, the median of 20 openings.
// The subjects of the letters A to Z, as the Letters board shows them.
constexpr activities::subject::Id kLetterSubjects[] = {
    activities::subject::Apple,  activities::subject::Ball,     activities::subject::Cat,
    activities::subject::Dog,    activities::subject::Elephant, activities::subject::Fish,
    activities::subject::Grapes, activities::subject::House,    activities::subject::Igloo,
    activities::subject::Jet,    activities::subject::Kite,     activities::subject::Lemon,
    activities::subject::Monkey, activities::subject::Nest,     activities::subject::Orange,
    activities::subject::Piano,  activities::subject::Quarter,  activities::subject::Raccoon,
    activities::subject::Sun,    activities::subject::Tree,     activities::subject::Umbrella,
    activities::subject::Violin, activities::subject::Wagon,    activities::subject::Xylophone,
    activities::subject::Yoyo,   activities::subject::Zebra};

void BM_OpenLetters(benchmark::State& state) {
    testing_support::RunFolder folder;
    testing_support::FakeServices fakes;
    const QByteArray wave = waveOfOneSecond();
    const QString run = QCoreApplication::applicationDirPath() + QStringLiteral("/../run");
    for (int i = 0; i < 26; ++i) {
        const activities::Subject& subject = activities::subjects()[kLetterSubjects[i]];
        folder.write(QString(QChar('A' + i)) + ".wav", wave);
        folder.write(QString::fromLatin1(subject.nameSound), wave);
        const QString picture = QString::fromLatin1(subject.picture);
        if (!picture.isEmpty()) QFile::copy(platform::findFile(run, picture), folder.path(picture));
    }
    folder.write("uhoh.wav", wave);
    folder.write("tada.wav", wave);
    useScreen(state);
    shell::OptionState& o = shell::options();
    shell::runValues().scaleFactor = scaleFor(state);
    o.letMode = 1;
    o.letPicture = 2;
    o.letShowQuiz = 1;
    openEach<activities::FrmLet>(state, fakes);
}

void BM_OpenNumbers(benchmark::State& state) {
    testing_support::RunFolder folder;
    testing_support::FakeServices fakes;
    const QByteArray wave = waveOfOneSecond();
    for (int k = 1; k <= 20; ++k) folder.write(QStringLiteral("N%1.wav").arg(k), wave);
    for (int s = 0; s < activities::kShapeCount; ++s) {
        const activities::ShapeName& name = activities::shapeName(activities::Shape(s));
        folder.write(QString::fromLatin1(name.sound), wave);
        folder.write(QString::fromLatin1(name.pluralSound), wave);
    }
    folder.write("uhoh.wav", wave);
    folder.write("tada.wav", wave);
    useScreen(state);
    shell::OptionState& o = shell::options();
    shell::runValues().scaleFactor = scaleFor(state);
    o.numMode = 1;
    o.numLargest = 20;
    o.numShowObjects = o.numShowNumQuiz = o.numShowObjQuiz = o.numSayObjects = 1;
    openEach<activities::FrmNum>(state, fakes);
}

BENCHMARK(BM_OpenLetters)->Apply(medianOfTwenty);
BENCHMARK(BM_OpenNumbers)->Apply(medianOfTwenty);

// Shapes reads 9 wave files and draws its seven shapes; Colors reads 16 and
// shows its compiled-in pictures. Both in quiz mode with names shown.
void BM_OpenShapes(benchmark::State& state) {
    testing_support::RunFolder folder;
    testing_support::FakeServices fakes;
    const QByteArray wave = waveOfOneSecond();
    for (int k = 1; k <= activities::FrmShape::kCells; ++k)
        folder.write(QString::fromLatin1(activities::shapeName(activities::FrmShape::shapeOf(k)).sound), wave);
    folder.write("uhoh.wav", wave);
    folder.write("tada.wav", wave);
    useScreen(state);
    shell::OptionState& o = shell::options();
    shell::runValues().scaleFactor = scaleFor(state);
    o.shaMode = o.shaShowNames = o.shaShowQuiz = 1;
    openEach<activities::FrmShape>(state, fakes);
}

void BM_OpenColors(benchmark::State& state) {
    testing_support::RunFolder folder;
    testing_support::FakeServices fakes;
    const QByteArray wave = waveOfOneSecond();
    for (int k = 1; k <= activities::FrmColor::kCells; ++k) {
        folder.write(QString::fromLatin1(activities::FrmColor::table()[k].nameSound), wave);
        folder.write(QString::fromLatin1(activities::FrmColor::table()[k].exampleSound), wave);
    }
    folder.write("uhoh.wav", wave);
    folder.write("tada.wav", wave);
    useScreen(state);
    shell::OptionState& o = shell::options();
    shell::runValues().scaleFactor = scaleFor(state);
    o.colMode = o.colShowNames = o.colShowQuiz = 1;
    openEach<activities::FrmColor>(state, fakes);
}

BENCHMARK(BM_OpenShapes)->Apply(medianOfTwenty);
BENCHMARK(BM_OpenColors)->Apply(medianOfTwenty);

}  // namespace

int main(int argc, char** argv) {
    // The compiled-in pictures live in static libraries: named here, they are linked in.
    Q_INIT_RESOURCE(shell);
    Q_INIT_RESOURCE(activities);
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
