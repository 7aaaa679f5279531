/*
 * Sets up and puts back the program-wide state that the window tests share. SetUp() saves the
 * options and run values before it changes them, and TearDown() restores both, so what a test
 * alters there does not reach the next one. Layout tests call expectPlaced(), which looks controls
 * up through find() and compares rectangles as text, so a failure prints both of them.
 */
#include "support/activity_fixture.h"

#include <QLatin1String>
#include <QTest>
#include <QWidget>

#include "platform/screen.h"
#include "platform/sound.h"

namespace platform {
void PrintTo(const TRect& r, std::ostream* os) { *os << testing_support::str(r); }
}  // namespace platform

namespace testing_support {

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

std::string str(const QString& s) { return s.toStdString(); }

std::string str(const platform::TRect& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + "}";
}

QWidget* find(QWidget& window, const char* name) {
    if (window.objectName() == QLatin1String(name)) return &window;
    return window.findChild<QWidget*>(QLatin1String(name));
}

void expectPlaced(QWidget& window, const Placements& expected) {
    for (const auto& [name, rect] : expected) {
        const QWidget* control = find(window, name);
        if (!control) {
            // A missing control is reported and skipped, so the rest of the table is still
            // checked.
            ADD_FAILURE() << "no control " << name;
            continue;
        }
        EXPECT_EQ(str(platform::twipsGeometry(control)), str(rect)) << name;
    }
}

void ActivityFixture::SetUp() {
    saved_ = shell::options();
    savedRun_ = shell::runValues();
    // Praise sounds are numbered from 1; index 0 keeps what it had.
    for (int k = 1; k <= 5; ++k)
        shell::runValues().praise[k] = platform::SoundData{"x", QStringLiteral("praise%1.wav").arg(k)};
    // Set anew each time, since useScreen() may have changed it in an earlier test.
    platform::Screen::instance().setPixelSize(1024, 768);
}

void ActivityFixture::TearDown() {
    shell::options() = saved_;
    shell::runValues() = savedRun_;
}

void ActivityFixture::useScreen(int widthPx, int heightPx, int scale) {
    platform::Screen::instance().setPixelSize(widthPx, heightPx);
    shell::runValues().scaleFactor = scale;
}

void ActivityFixture::writeQuizWaves() const {
    folder.write("uhoh.wav", "RIFF");
    folder.write("tada.wav", "RIFF");
}

void ActivityFixture::script(const std::vector<double>& rnd) {
    for (double v : rnd) fakes.random.scripted.push_back(v);
}

}  // namespace testing_support
