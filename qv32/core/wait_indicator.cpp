/*
 * Draws a spinner from a second thread between Start and End. The drawing thread holds the mutex
 * except while it waits, and End sets stop_ under that mutex, wakes the thread and joins it.
 * Repeated calls of either do nothing.
 */
#include "wait_indicator.h"

#include <chrono>
#include <cstdio>

namespace qv32 {

void WaitIndicator::Start()
{
    if (waiting_)
        return;
    waiting_ = true;
    if (!onTerminal_)
        return;
    stop_ = false;
    thread_ = std::thread([this] { Draw(); });
}

void WaitIndicator::End()
{
    if (!waiting_)
        return;
    waiting_ = false;
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // The lock is already released here: Draw must retake it to see stop_, so joining while
    // holding it would deadlock.
    wake_.notify_all();
    thread_.join();
}

void WaitIndicator::Draw()
{
    static const char frames[] = "|/-\\";
    const auto begun = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    for (unsigned tick = 0; !stop_; ++tick) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        std::fprintf(stderr, "\r%c formatting... %.1fs", frames[tick % 4], seconds);
        std::fflush(stderr);
        wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; });
    }
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}

} // namespace qv32
