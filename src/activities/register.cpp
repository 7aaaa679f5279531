#include "activities/register.h"

#include "activities/music/frmmusic.h"
#include "activities/peek/frmpeek.h"
#include "activities/picture/frmanim.h"
#include "activities/picture/frmcolor.h"
#include "activities/picture/frmlet.h"
#include "activities/picture/frmnum.h"
#include "activities/picture/frmshape.h"
#include "shell/activity.h"

namespace activities {

void registerAll() {
    // Each activity adds one line here: shell::registerActivity(index, [] { return new FrmX; });
    shell::registerActivity(1, [] { return new FrmLet; });
    shell::registerActivity(2, [] { return new FrmNum; });
    shell::registerActivity(3, [] { return new FrmColor; });
    shell::registerActivity(4, [] { return new FrmShape; });
    shell::registerActivity(5, [] { return new FrmAnim(FrmAnim::Activity::Animals); });
    shell::registerActivity(6, [] { return new FrmAnim(FrmAnim::Activity::Sounds); });
    shell::registerActivity(7, [] { return new FrmPeek; });
    shell::registerActivity(9, [] { return new FrmMusic; });
}

}  // namespace activities
