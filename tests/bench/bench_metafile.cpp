// Metafile pictures: a board shows up to 25 of them in boxes of about 384 x 384
// pixels, so drawing 25 must stay under 25 ms. The pictures are made here in
// the manner of our converted art (one null pen, a brush per shape, filled
// polygons of flattened curves) with 30 large shapes, more than the busiest of
// our pictures has (24). The run folder's own pictures are measured too when
// the build has made them (build/run beside build/tests).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/metafile.h"

namespace {

using platform::Metafile;

void put16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void record(QByteArray& body, quint16 function, const std::vector<int>& words) {
    const quint32 size = quint32(3 + words.size());
    put16(body, int(size & 0xFFFF));
    put16(body, int(size >> 16));
    put16(body, function);
    for (int w : words) put16(body, w);
}

// `shapes` blobs of `points` points each in a 1000 x 1000 frame, every fourth
// one with a hole (a poly-polygon).
QByteArray makePicture(quint32 seed, int shapes, int points) {
    QRandomGenerator rng(seed);
    QByteArray body;
    record(body, 0x0103, {8});              // anisotropic
    record(body, 0x020B, {0, 0});           // window origin
    record(body, 0x020C, {1000, 1000});     // window extent
    record(body, 0x0102, {1});              // transparent
    record(body, 0x02FA, {5, 0, 0, 0, 0});  // null pen
    record(body, 0x012D, {0});
    auto ring = [&](double cx, double cy, double r, std::vector<int>& out) {
        const double wobble = rng.bounded(0.3);
        for (int k = 0; k < points; ++k) {
            const double a = 2 * M_PI * k / points;
            const double rr = r * (1 + wobble * std::sin(3 * a));
            out.push_back(int(cx + rr * std::cos(a)));
            out.push_back(int(cy + rr * std::sin(a)));
        }
    };
    for (int s = 0; s < shapes; ++s) {
        const int colour = int(rng.generate() & 0xFFFFFF);
        record(body, 0x02FC, {0, colour & 0xFFFF, colour >> 16, 0});
        record(body, 0x012D, {1});
        if (s > 0) record(body, 0x01F0, {2});  // the brush before, now unselected
        const double cx = rng.bounded(1000), cy = rng.bounded(1000), r = 40 + rng.bounded(300);
        std::vector<int> words;
        if (s % 4 == 3) {
            words = {2, points, points};
            ring(cx, cy, r, words);
            ring(cx, cy, r / 2, words);
            record(body, 0x0538, words);
        } else {
            words = {points};
            ring(cx, cy, r, words);
            record(body, 0x0324, words);
        }
    }
    record(body, 0x0000, {});

    QByteArray out;
    const int head[] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 1000, 1440, 0, 0};
    quint16 sum = 0;
    for (int w : head) {
        put16(out, w);
        sum ^= quint16(w);
    }
    put16(out, sum);
    const quint32 words = quint32(9 + body.size() / 2);
    for (int w : {1, 9, 0x0300, int(words & 0xFFFF), int(words >> 16), 3, 0, 0, 0}) put16(out, w);
    return out + body;
}

std::vector<QByteArray> generatedPictures() {
    std::vector<QByteArray> files;
    for (quint32 i = 0; i < 25; ++i) files.push_back(makePicture(i + 1, 30, 80));
    return files;
}

std::vector<QByteArray> runFolderPictures() {
    const QDir run(QCoreApplication::applicationDirPath() + QStringLiteral("/../run"));
    std::vector<QByteArray> files;
    for (const QString& name : run.entryList({QStringLiteral("*.wmf")}, QDir::Files, QDir::Name)) {
        QFile f(run.filePath(name));
        if (f.open(QIODevice::ReadOnly)) files.push_back(f.readAll());
        if (files.size() == 25) break;
    }
    return files;
}

void drawBoard(benchmark::State& state, const std::vector<QByteArray>& files) {
    if (files.empty()) {
        state.SkipWithError("no pictures (the run folder is made by the full build)");
        return;
    }
    std::vector<std::shared_ptr<const Metafile>> pictures;
    for (const QByteArray& f : files) pictures.push_back(Metafile::parse(f));
    QImage box(384, 384, QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::white);
    for (auto _ : state) {
        for (const auto& m : pictures) {
            QPainter p(&box);
            p.setRenderHint(QPainter::Antialiasing, state.range(0) != 0);
            m->draw(p, QRectF(0, 0, 384, 384));
        }
        benchmark::DoNotOptimize(box.constBits());
    }
    state.counters["pictures"] = double(pictures.size());
}

void BM_MetafileDraw25Generated(benchmark::State& state) { drawBoard(state, generatedPictures()); }
BENCHMARK(BM_MetafileDraw25Generated)->ArgName("antialias")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MetafileDraw25RunFolder(benchmark::State& state) { drawBoard(state, runFolderPictures()); }
BENCHMARK(BM_MetafileDraw25RunFolder)->ArgName("antialias")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MetafileParse25Generated(benchmark::State& state) {
    const std::vector<QByteArray> files = generatedPictures();
    for (auto _ : state)
        for (const QByteArray& f : files) benchmark::DoNotOptimize(Metafile::parse(f));
}
BENCHMARK(BM_MetafileParse25Generated)->Unit(benchmark::kMillisecond);

}  // namespace
