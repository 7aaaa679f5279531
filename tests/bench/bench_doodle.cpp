// Drawing on the Doodle board at 1920 x 1080: the time of one mouse move of
// a stroke, from the event to the board repainted, over strokes of 200 moves
// round a circle with the thickest pen. Target: well under a frame (4 ms).
// At the 125 moves a second of a fast hand, the time per move times 125 is
// the share of one core the child's drawing takes.
#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cmath>

#include "activities/doodle/frmdood.h"
#include "platform/screen.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/doubles.h"
#include "support/tempdir.h"

namespace {

void send(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BM_DoodleStrokeMove(benchmark::State& state) {
    testing_support::RunFolder folder;
    testing_support::FakeServices fakes;
    platform::Screen::instance().setPixelSize(1920, 1080);
    shell::runValues().scaleFactor = 3;
    shell::options().doodPen = activities::FrmDood::kMaxPen;
    activities::FrmDood w;
    w.open();
    w.chooseBackColour(7);
    QApplication::processEvents();
    QWidget* board = w.picBoard;
    const QPointF centre(board->width() / 2.0, board->height() / 2.0);
    const double radius = board->height() / 3.0;
    constexpr int kMoves = 200;
    const auto point = [&](int k) {
        const double a = 2 * M_PI * k / kMoves;
        return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    };
    int k = 0;
    for (auto _ : state) {
        if (k % kMoves == 0) {
            state.PauseTiming();
            if (k > 0) send(board, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, point(0));
            send(board, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, point(0));
            state.ResumeTiming();
        }
        ++k;
        send(board, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, point(k % kMoves));
        // The repaint the move asked for.
        QApplication::processEvents();
    }
    send(board, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, point(0));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_DoodleStrokeMove)->Unit(benchmark::kMicrosecond);

}  // namespace
