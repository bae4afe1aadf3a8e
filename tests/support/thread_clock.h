// The processor time of another thread of the test program. A screen of the
// game that waits for a key spins in its poll loop, so the processor time its
// thread spends there tells that it has read the keys as they stand, however
// seldom the machine lets it run; a wall-clock sleep tells nothing of the kind.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>

#include <pthread.h>

// The processor clock of `thread`, which must not have been joined yet.
inline clockid_t processor_clock_of(pthread_t thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0) {
        std::fprintf(stderr, "no processor clock for a thread of the test program\n");
        std::abort();
    }
    return clock;
}

// The processor time spent on `clock` so far into `spent`; false once its
// thread has ended.
inline bool processor_time(clockid_t clock, std::chrono::nanoseconds& spent)
{
    timespec now;
    if (clock_gettime(clock, &now) != 0)
        return false;
    spent = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    return true;
}

enum class spin_end {
    spun,        // the thread spent the time asked
    stopped,     // the condition held first, or the thread ended
    out_of_time, // the wall-clock limit ran out first
};

// Waits until the thread of `clock` has spent `amount` of processor time past
// `from`, checking `stopped` and the clock every millisecond; the wall-clock
// `limit` bounds the wait.
inline spin_end spin_past(clockid_t clock, std::chrono::nanoseconds from,
                          std::chrono::nanoseconds amount, const std::function<bool()>& stopped,
                          std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::chrono::nanoseconds spent;
        if (stopped() || !processor_time(clock, spent))
            return spin_end::stopped;
        if (spent - from >= amount)
            return spin_end::spun;
        if (std::chrono::steady_clock::now() > until)
            return spin_end::out_of_time;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
