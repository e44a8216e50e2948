/*
 * Moves work between threads through mutex-guarded queues. MainThreadExecutor collects functions
 * from any thread until the main thread drains them with runPending(). Worker owns one thread
 * whose loop() sleeps on wake_ until a job or the periodic function is due, runs it with the lock
 * released, then signals idle_ for waitIdle(). post(), setPeriodic() and stop() change the shared
 * state under m_ and then notify, so a sleeping loop works out its deadline again.
 */
#include "platform/services/executor.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"

namespace chomp {

MainThreadExecutor::MainThreadExecutor() : main_(std::this_thread::get_id()) {}

void MainThreadExecutor::post(std::function<void()> f) {
    std::lock_guard<std::mutex> l(m_);
    if (!closed_) queue_.push_back(std::move(f));
}

size_t MainThreadExecutor::runPending(Engine* e) {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard<std::mutex> l(m_);
        // Jobs run from the local list with the mutex free, so a job may call post(); the mutex is
        // not recursive, and holding it would deadlock.
        run.swap(queue_);
    }
    for (auto& f : run) {
        if (e)
            e->guarded("main-thread action", f);
        else
            f();
    }
    return run.size();
}

size_t MainThreadExecutor::pending() const {
    std::lock_guard<std::mutex> l(m_);
    return queue_.size();
}

void MainThreadExecutor::close() {
    // Declared outside the locked block so that dropped functions and their captures are destroyed
    // after the mutex is released.
    std::vector<std::function<void()>> drop;
    {
        std::lock_guard<std::mutex> l(m_);
        closed_ = true;
        drop.swap(queue_);
    }
}

// ---- Worker -----------------------------------------------------------------------------

Worker::Worker(std::string name) : name_(std::move(name)), thread_([this] { loop(); }) {}

Worker::~Worker() {
    stop();
}

void Worker::stop() {
    {
        std::lock_guard<std::mutex> l(m_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The joinable() test lets the destructor follow an explicit stop(). A job must not call
    // stop(), as a thread cannot join itself.
    if (thread_.joinable()) thread_.join();
    std::vector<Job> drop;
    std::function<void()> periodic;
    {
        std::lock_guard<std::mutex> l(m_);
        drop.swap(jobs_);
        periodic.swap(periodic_);
    }
    idle_.notify_all();
}

void Worker::post(std::function<void()> f, double delaySeconds) {
    {
        std::lock_guard<std::mutex> l(m_);
        if (stopping_) return;
        auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(std::max(0.0, delaySeconds)));
        jobs_.push_back({due, seq_++, std::move(f)});
    }
    wake_.notify_all();
}

void Worker::setPeriodic(std::function<void()> f, double intervalSeconds) {
    {
        std::lock_guard<std::mutex> l(m_);
        if (stopping_) return;
        periodic_ = std::move(f);
        interval_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(std::max(0.01, intervalSeconds)));
        nextPeriodic_ = Clock::now() + interval_;
    }
    wake_.notify_all();
}

void Worker::waitIdle() {
    std::unique_lock<std::mutex> l(m_);
    idle_.wait(l, [&] {
        if (stopping_) return true;
        if (busy_) return false;
        auto now = Clock::now();
        return std::none_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.due <= now; });
    });
}

void Worker::loop() {
    std::unique_lock<std::mutex> l(m_);
    while (!stopping_) {
        auto now = Clock::now();
        auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        std::function<void()> run;
        if (next != jobs_.end() && next->due <= now) {
            run = std::move(next->f);
            jobs_.erase(next);
        } else if (periodic_ && nextPeriodic_ <= now) {
            // Copied, not moved, because it runs again. Missed turns are not made up: with a 2 s
            // interval, a turn due at 10 but reached at 13 puts the next at 15.
            run = periodic_;
            nextPeriodic_ = now + interval_;
        }
        if (run) {
            busy_ = true;
            l.unlock();
            run();
            // Frees the job's captures while unlocked and before busy_ clears, so waitIdle()
            // counts their destruction as part of the job.
            run = nullptr;
            l.lock();
            busy_ = false;
            idle_.notify_all();
            continue;
        }
        Clock::time_point until = Clock::time_point::max();
        if (next != jobs_.end()) until = next->due;
        if (periodic_) until = std::min(until, nextPeriodic_);
        if (until == Clock::time_point::max())
            wake_.wait(l);
        else
            wake_.wait_until(l, until);
    }
}

}  // namespace chomp
