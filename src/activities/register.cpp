#include "activities/register.h"

#include "activities/picture/frmanim.h"
#include "shell/activity.h"

namespace activities {

void registerAll() {
    // Each activity adds one line here: shell::registerActivity(index, [] { return new FrmX; });
    shell::registerActivity(5, [] { return new FrmAnim(FrmAnim::Activity::Animals); });
    shell::registerActivity(6, [] { return new FrmAnim(FrmAnim::Activity::Sounds); });
}

}  // namespace activities
