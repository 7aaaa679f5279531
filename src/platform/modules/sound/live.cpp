/*
 * Creates the one shared registry on the first call.
 */
#include "platform/modules/sound/live.h"

namespace platform::sound {

Live& live() {
    static Live* l = new Live;
    return *l;
}

}  // namespace platform::sound
