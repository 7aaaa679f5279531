#include "activities/board/fixedboard.h"

#include <utility>

#include "platform/screen.h"

namespace activities {

using platform::setTwipsGeometry;
using platform::TRect;
using platform::twipsGeometry;

namespace {
PictureActivity::Setup fixed(PictureActivity::Setup setup) {
    setup.board = PictureActivity::Board::Fixed;
    return setup;
}
}  // namespace

FixedBoard::FixedBoard(Setup setup) : PictureActivity(fixed(std::move(setup))) {}

void FixedBoard::makeBigCell(const QColor& back, platform::PictureBox* (*makeBox)(QWidget* parent),
                             const platform::PictureBox* cell1Letter) {
    picBig = new platform::PictureBox(this);
    picBig->setObjectName(QStringLiteral("picBig"));
    picBig->setBackColor(back);
    picBig->hide();
    picLetterBig = bigPart(makeBox(picBig), "picLetterBig", cell1Letter);
}

void FixedBoard::enlarge(QWidget* part, const QWidget* cell1Part) {
    const TRect r = twipsGeometry(cell1Part);
    setTwipsGeometry(part, 2 * r.left, 2 * r.top, 2 * r.width, 2 * r.height);
}

void FixedBoard::layoutBig(const platform::PictureBox* cell1) {
    const TRect cell = twipsGeometry(cell1);
    setTwipsGeometry(picBig, 0, 0, 2 * cell.width, 2 * cell.height);
    for (const Part& p : parts_) p.layout();
}

void FixedBoard::showBig(int i) {
    if (i < 1 || i > N) return;
    const QPoint at = bigCellAt(i, twipsGeometry(picBig));
    platform::moveTwips(picBig, at.x(), at.y());
    // Each edge is rounded to pixels where it lies on the window: the parts
    // were placed with the big cell at the top left and must follow it.
    for (const Part& p : parts_) setTwipsGeometry(p.widget, twipsGeometry(p.widget));
    fillBig(i);
    picBig->raise();
    picBig->show();
    drawBig(i);
    // Painted by the sound's wait, once the sound has started: a click is
    // heard first, then seen.
    picBig->update();
}

void FixedBoard::hideBig() { picBig->hide(); }

}  // namespace activities
