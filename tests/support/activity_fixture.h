#pragma once
// What the window tests of the picture activities share: a fixture with the
// fake services, a temporary run folder, a 1024 x 768 screen, the five praise
// sounds named "praise1.wav" .. "praise5.wav" (their bytes are not read), and
// the option state put back afterwards; and the small helpers for clicking,
// naming RND values and printing what went wrong.
#include <QString>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/geometry.h"
#include "shell/options.h"
#include "shell/session.h"
#include "support/doubles.h"
#include "support/tempdir.h"

class QWidget;

namespace platform {
// GoogleTest prints a rectangle as {left, top, width, height}.
void PrintTo(const TRect& r, std::ostream* os);
}  // namespace platform

namespace testing_support {

// The RND that makes int(RND * n) + 1 equal k.
inline double pick(int k, int n) { return (k - 0.5) / n; }
// The RND values that leave a random order of n as 1..n (each draw picks j = i).
inline std::vector<double> keepOrder(int n) { return std::vector<double>(n - 1, 0.999); }

// A left click in the middle of w.
void click(QWidget* w);

std::string str(const QString& s);
// {left, top, width, height}
std::string str(const platform::TRect& r);

// The window itself or one of its controls, by object name; null if none.
QWidget* find(QWidget& window, const char* name);

// Expects each named control of `window` at its rectangle in twips (a
// layout test's table of cases).
using Placements = std::vector<std::pair<const char*, platform::TRect>>;
void expectPlaced(QWidget& window, const Placements& expected);

class ActivityFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen's size in pixels and the design scale factor.
    static void useScreen(int widthPx, int heightPx, int scale);
    // "uhoh.wav" and "tada.wav" in the run folder.
    void writeQuizWaves() const;
    // Queues RND values after the ones already queued.
    void script(const std::vector<double>& rnd);
    // The message boxes shown so far ("message Title: text").
    QStringList messages() const { return fakes.trace.only({QStringLiteral("message")}); }

    RunFolder folder;
    FakeServices fakes;

private:
    shell::OptionState saved_;
    shell::RunValues savedRun_;
};

// One activity window under test, at scale factor 2; it is closed before the
// options are put back.
template <class Window>
class ActivityTest : public ActivityFixture {
protected:
    void SetUp() override {
        ActivityFixture::SetUp();
        shell::runValues().scaleFactor = 2;
    }
    void TearDown() override {
        window.reset();
        ActivityFixture::TearDown();
    }

    // A new window, opened: it reads its files and asks its RND values now.
    template <class... Args>
    Window& openWindow(Args&&... args) {
        window = std::make_unique<Window>(std::forward<Args>(args)...);
        window->open();
        return *window;
    }

    std::unique_ptr<Window> window;
};

}  // namespace testing_support
