#pragma once

#include <QObject>
#include <functional>

namespace platform {

// Runs `call` on a later pass of the main run loop. With a `context`, nothing runs once the
// context is destroyed.
void performLater(std::function<void()> call, QObject* context = nullptr);
// Runs `call` on the main run loop after `seconds`.
void performAfterDelay(double seconds, std::function<void()> call, QObject* context = nullptr);

}  // namespace platform
