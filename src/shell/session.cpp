#include "shell/session.h"

namespace shell {

RunValues& runValues() {
    static RunValues r;
    return r;
}

}  // namespace shell
