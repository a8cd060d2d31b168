#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// Reads the system's fonts on a thread of its own while the main thread starts up, instead of
// at the first text drawn: fontconfig's configuration and cache at once, then, once the
// application object exists, Qt's font database. Both are shared and locked, so whoever needs
// them first simply waits for the rest.
//
// Destroy it before the application object: the destructor waits for the thread, which touches
// Qt's font database only after applicationReady().
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The application object exists and outlives this object.
    void applicationReady();

private:
    enum class Next { Wait, ReadQtDatabase, Stop };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    Next next_ = Next::Wait;
    std::thread thread_;  // last: it starts once the rest exists
};

}  // namespace platform
