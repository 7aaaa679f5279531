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

void registerAll() {
    using shell::WindowId;
    // One line per window: shell::registerActivity(WindowId::X, [] { return new FrmX; });
    // a dialog the shell opens (the Peek-a-Boo editor) likewise with shell::registerDialog.
    shell::registerActivity(WindowId::Letters, [] { return new FrmLet; });
    shell::registerActivity(WindowId::Numbers, [] { return new FrmNum; });
    shell::registerActivity(WindowId::Colors, [] { return new FrmColor; });
    shell::registerActivity(WindowId::Shapes, [] { return new FrmShape; });
    shell::registerActivity(WindowId::Animals, [] { return new FrmAnim(FrmAnim::Activity::Animals); });
    shell::registerActivity(WindowId::Sounds, [] { return new FrmAnim(FrmAnim::Activity::Sounds); });
    shell::registerActivity(WindowId::PeekABoo, [] { return new FrmPeek; });
    shell::registerActivity(WindowId::Doodle, [] { return new FrmDood; });
    shell::registerActivity(WindowId::Music, [] { return new FrmMusic; });
    shell::registerDialog(WindowId::PeekEditor, [] { return new OptPeek; });
}

}  // namespace activities
