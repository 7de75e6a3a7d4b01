// The host's sign that it is busy: on a terminal, a one-line spinner with
// the elapsed time, drawn on stderr from a thread of its own and erased
// when the wait ends. Elsewhere it shows nothing, so that logs and pipes
// stay clean.
#ifndef QV32_CORE_WAIT_INDICATOR_H
#define QV32_CORE_WAIT_INDICATOR_H

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv32 {

class WaitIndicator {
public:
    explicit WaitIndicator(bool onTerminal) : onTerminal_(onTerminal) {}
    ~WaitIndicator() { End(); }
    WaitIndicator(const WaitIndicator &) = delete;
    WaitIndicator &operator=(const WaitIndicator &) = delete;

    void Start();
    void End();
    bool Waiting() const { return waiting_; }

private:
    void Draw();

    bool onTerminal_;
    bool waiting_ = false;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

} // namespace qv32

#endif
