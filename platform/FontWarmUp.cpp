#include "platform/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {

std::jthread startFontWarmUp() {
    return std::jthread([] { QFontDatabase::families(); });
}

}  // namespace platform
