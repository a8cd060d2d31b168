#pragma once

#include <QObject>
#include <functional>

namespace platform {

// Runs `call` on a later pass of the main run loop, once the windows on their way to the screen
// have painted their first frame; so work that the first frame does not need (network, files,
// decoding) does not delay it. When no window is waiting for its first frame, this is
// performLater. A window that is never painted holds nothing back for long: the call runs after
// a short grace period anyway. With a `context`, nothing runs once the context is destroyed.
void performAfterFirstFrame(std::function<void()> call, QObject* context = nullptr);

}  // namespace platform
