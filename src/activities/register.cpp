#include "activities/register.h"

#include "activities/doodle/frmdood.h"
#include "activities/music/frmmusic.h"
#include "activities/peek/frmpeek.h"
#include "activities/peek/optpeek.h"
#include "activities/picture/frmanim.h"
#include "activities/picture/frmcolor.h"
#include "activities/picture/frmlet.h"
#include "activities/picture/frmnum.h"
#include "activities/picture/frmshape.h"
#include "shell/activity.h"

namespace activities {

namespace {
// The menu pictures of the first activities, kept with the menu's own art.
QString menuPicture(int n) { return QStringLiteral(":/shell/menu/button%1.svg").arg(n); }
}  // namespace

void registerAll() {
    using shell::addMenuButton;
    shell::clearActivities();
    // One line per activity, in the menu's order: its button (tip, back colour,
    // picture, and for a picture in bands their number and colour) and its window.
    // A dialog the shell opens by name (the Peek-a-Boo editor) is registered with
    // shell::registerDialog.
    addMenuButton({"LETTERS", QColor(0xFFFFC0), menuPicture(1), 1, {}, [] { return new FrmLet; }});
    addMenuButton({"NUMBERS", QColor(0xC0C0FF), menuPicture(2), 1, {}, [] { return new FrmNum; }});
    addMenuButton({"COLORS", QColor(0xFFFF00), menuPicture(3), 1, {}, [] { return new FrmColor; }});
    addMenuButton({"SHAPES", QColor(0xC0C0C0), menuPicture(4), 3, QColor(0x80FFFF), [] { return new FrmShape; }});
    addMenuButton(
        {"ANIMALS", QColor(0xC0FFFF), menuPicture(5), 1, {}, [] { return new FrmAnim(FrmAnim::Activity::Animals); }});
    addMenuButton(
        {"SOUNDS", QColor(0xC0FFC0), menuPicture(6), 1, {}, [] { return new FrmAnim(FrmAnim::Activity::Sounds); }});
    addMenuButton({"PEEK-A-BOO", QColor(0x00C000), menuPicture(7), 1, {}, [] { return new FrmPeek; }});
    addMenuButton({"DOODLE", QColor(0xFFC080), menuPicture(8), 1, {}, [] { return new FrmDood; }});
    addMenuButton({"MUSIC", QColor(0xFF0000), menuPicture(9), 1, {}, [] { return new FrmMusic; }});
    shell::registerDialog(shell::WindowId::PeekEditor, [] { return new OptPeek; });
}

}  // namespace activities
