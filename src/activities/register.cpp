#include "activities/register.h"

#include "shell/activity.h"

namespace activities {

void registerAll() {
    // Each activity adds one line here: shell::registerActivity(index, [] { return new FrmX; });
}

}  // namespace activities
