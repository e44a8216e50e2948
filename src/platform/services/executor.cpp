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
    Worker::runDueJobsHere();
    std::vector<std::function<void()>> run;
    {
        std::lock_guard<std::mutex> l(m_);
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
    std::vector<std::function<void()>> drop;
    {
        std::lock_guard<std::mutex> l(m_);
        closed_ = true;
        drop.swap(queue_);
    }
}

// ---- Worker -----------------------------------------------------------------------------

#ifdef __EMSCRIPTEN__
// No threads in the browser build: the workers live in this list and are run from the
// main loop (runDueJobsHere).
namespace {
std::vector<Worker*>& threadlessWorkers() {
    static std::vector<Worker*> all;
    return all;
}
}  // namespace

Worker::Worker(std::string name) : name_(std::move(name)) {
    threadlessWorkers().push_back(this);
}

void Worker::runDueJobsHere() {
    // A copy: a job may start or stop a worker.
    std::vector<Worker*> all = threadlessWorkers();
    for (Worker* w : all)
        if (std::find(threadlessWorkers().begin(), threadlessWorkers().end(), w) !=
            threadlessWorkers().end())
            w->runDue(false);
}
#else
Worker::Worker(std::string name) : name_(std::move(name)), thread_([this] { loop(); }) {}

void Worker::runDueJobsHere() {}
#endif

Worker::~Worker() {
    stop();
#ifdef __EMSCRIPTEN__
    auto& all = threadlessWorkers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
#endif
}

void Worker::stop() {
    {
        std::lock_guard<std::mutex> l(m_);
        stopping_ = true;
    }
    wake_.notify_all();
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
#ifdef __EMSCRIPTEN__
    runDue(true);
    return;
#endif
    std::unique_lock<std::mutex> l(m_);
    idle_.wait(l, [&] {
        if (stopping_) return true;
        if (busy_) return false;
        auto now = Clock::now();
        return std::none_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.due <= now; });
    });
}

std::function<void()> Worker::takeDue(Clock::time_point now) {
    auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    std::function<void()> run;
    if (next != jobs_.end() && next->due <= now) {
        run = std::move(next->f);
        jobs_.erase(next);
    } else if (periodic_ && nextPeriodic_ <= now) {
        run = periodic_;
        nextPeriodic_ = now + interval_;
    }
    return run;
}

void Worker::runDue(bool chase) {
    // Per frame: the jobs due when it starts (what they post waits for the next frame, so a
    // frame's share stays bounded). Waiting for idle: also what they post due at once.
    const auto start = Clock::now();
    for (;;) {
        std::function<void()> run;
        {
            std::lock_guard<std::mutex> l(m_);
            if (stopping_ || busy_) return;
            run = takeDue(chase ? Clock::now() : start);
            if (!run) return;
            busy_ = true;
        }
        run();
        std::lock_guard<std::mutex> l(m_);
        busy_ = false;
    }
}

void Worker::loop() {
    std::unique_lock<std::mutex> l(m_);
    while (!stopping_) {
        auto now = Clock::now();
        std::function<void()> run = takeDue(now);
        if (run) {
            busy_ = true;
            l.unlock();
            run();
            run = nullptr;
            l.lock();
            busy_ = false;
            idle_.notify_all();
            continue;
        }
        Clock::time_point until = Clock::time_point::max();
        for (const Job& j : jobs_) until = std::min(until, j.due);
        if (periodic_) until = std::min(until, nextPeriodic_);
        if (until == Clock::time_point::max())
            wake_.wait(l);
        else
            wake_.wait_until(l, until);
    }
}

}  // namespace chomp
