/*
 * Loads fonts on a worker thread in two stages; a mutex-guarded state holds back the second until
 * the application is ready or the object is destroyed.
 */
#include "platform/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

namespace platform {

FontWarmUp::FontWarmUp() : thread_([this] { run(); }) {}

FontWarmUp::~FontWarmUp() {
    {
        const std::lock_guard lock(mutex_);
        // A read already requested is not cancelled: the join below waits for it to finish.
        if (next_ == Next::Wait) next_ = Next::Stop;
    }
    changed_.notify_one();
    thread_.join();
}

void FontWarmUp::applicationReady() {
    {
        const std::lock_guard lock(mutex_);
        if (next_ == Next::Wait) next_ = Next::ReadQtDatabase;
    }
    changed_.notify_one();
}

void FontWarmUp::run() {
    // Reads fontconfig's configuration files and font cache; Qt's own call later finds it done.
    FcInit();
    std::unique_lock lock(mutex_);
    // The predicate also catches a change made while FcInit() was still running.
    changed_.wait(lock, [this] { return next_ != Next::Wait; });
    if (next_ != Next::ReadQtDatabase) return;
    lock.unlock();
    QFontDatabase::families();
}

}  // namespace platform
