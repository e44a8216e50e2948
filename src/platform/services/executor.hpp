#pragma once
// The threads of the platform clients and how their work reaches the main thread.
//
// MainThreadExecutor: work posted from any thread runs on the main thread at the start of
// the next frame (the services system pumps it in onFrameBegin). Worker: one thread that
// runs posted jobs in order, each after an optional delay. Task<T>: the result of an
// asynchronous client call; its continuation always runs on the main thread.
//
// Rule: a job on a worker never touches the engine (objects, log, store, clock); it posts
// what must touch them to the executor.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace chomp {

class Engine;

class MainThreadExecutor {
public:
    // The thread that creates the executor is the main thread.
    MainThreadExecutor();
    bool onMainThread() const { return std::this_thread::get_id() == main_; }
    // From any thread. After close() posts are dropped.
    void post(std::function<void()> f);
    // Main thread: runs what was posted before this call, in order; work posted while it
    // runs waits for the next call. A job that throws is logged (through the engine, when
    // given) and the rest still run. Returns how many ran.
    size_t runPending(Engine* e);
    size_t pending() const;
    // Drops what is pending and refuses further work (the program is ending).
    void close();

private:
    std::thread::id main_;
    mutable std::mutex m_;
    std::vector<std::function<void()>> queue_;
    bool closed_ = false;
};

class Worker {
public:
    explicit Worker(std::string name);
    ~Worker();  // stops: jobs not yet started are dropped, the running one finishes
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs f on the worker thread once `delaySeconds` have passed, in order of due time
    // (jobs due together run in posting order).
    void post(std::function<void()> f, double delaySeconds = 0);
    // Calls f on the worker every `interval` seconds until stop(); waitIdle ignores it.
    void setPeriodic(std::function<void()> f, double intervalSeconds);
    // Blocks until no job is running and none is due: every job due by now has run, and so
    // has any job due at once that those posted. Jobs still waiting out a delay are not
    // waited for.
    void waitIdle();
    void stop();
    const std::string& name() const { return name_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Job {
        Clock::time_point due;
        uint64_t seq;
        std::function<void()> f;
    };
    void loop();

    std::string name_;
    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::vector<Job> jobs_;
    uint64_t seq_ = 0;
    bool busy_ = false, stopping_ = false;
    std::function<void()> periodic_;
    Clock::duration interval_{};
    Clock::time_point nextPeriodic_{};
    std::thread thread_;
};

// ---- Tasks --------------------------------------------------------------------------

enum class TaskStatus { Running, Completed, Faulted, Canceled };

struct Unit {};

template <class T>
class TaskSource;

// A shared handle to the outcome of an asynchronous call.
template <class T>
class Task {
public:
    Task() = default;
    TaskStatus status() const {
        std::lock_guard<std::mutex> l(s_->m);
        return s_->status;
    }
    bool isDone() const { return status() != TaskStatus::Running; }
    bool isCompleted() const { return status() == TaskStatus::Completed; }
    bool isFaulted() const { return status() == TaskStatus::Faulted; }
    bool isCanceled() const { return status() == TaskStatus::Canceled; }
    // The result of a completed task (a default value otherwise).
    T result() const {
        std::lock_guard<std::mutex> l(s_->m);
        return s_->result.value_or(T{});
    }
    std::string error() const {
        std::lock_guard<std::mutex> l(s_->m);
        return s_->error;
    }
    explicit operator bool() const { return bool(s_); }

    // Runs f(task) on the main thread once the task is done: in the same call when it
    // finishes on the main thread, else through the executor (so never inside this call).
    // The returned task finishes after f has run.
    Task<Unit> continueOnMainThread(std::function<void(Task<T>)> f) const;

private:
    friend class TaskSource<T>;
    template <class U>
    friend class Task;
    struct State {
        std::mutex m;
        TaskStatus status = TaskStatus::Running;
        std::optional<T> result;
        std::string error;
        // Handed the task when it finishes, so that they need not hold it: a continuation
        // holding its own task would keep both alive forever if the task never finished.
        std::vector<std::function<void(const Task<T>&)>> continuations;
        std::shared_ptr<MainThreadExecutor> executor;
    };
    std::shared_ptr<State> s_;
};

template <class T>
class TaskSource {
public:
    explicit TaskSource(std::shared_ptr<MainThreadExecutor> ex) {
        task_.s_ = std::make_shared<typename Task<T>::State>();
        task_.s_->executor = std::move(ex);
    }
    Task<T> task() const { return task_; }
    void setResult(T v) { finish(TaskStatus::Completed, std::move(v), {}); }
    void setError(std::string why) { finish(TaskStatus::Faulted, std::nullopt, std::move(why)); }
    void cancel() { finish(TaskStatus::Canceled, std::nullopt, {}); }

private:
    void finish(TaskStatus st, std::optional<T> v, std::string why) {
        auto& s = *task_.s_;
        std::vector<std::function<void(const Task<T>&)>> run;
        {
            std::lock_guard<std::mutex> l(s.m);
            if (s.status != TaskStatus::Running) return;
            s.status = st;
            s.result = std::move(v);
            s.error = std::move(why);
            run.swap(s.continuations);
        }
        for (auto& f : run) {
            if (s.executor->onMainThread())
                f(task_);
            else
                s.executor->post([f = std::move(f), t = task_] { f(t); });
        }
    }
    Task<T> task_;
};

template <class T>
Task<Unit> Task<T>::continueOnMainThread(std::function<void(Task<T>)> f) const {
    TaskSource<Unit> next(s_->executor);
    auto run = [f = std::move(f), next](const Task<T>& self) mutable {
        f(self);
        next.setResult(Unit{});
    };
    bool done;
    {
        std::lock_guard<std::mutex> l(s_->m);
        done = s_->status != TaskStatus::Running;
        if (!done) s_->continuations.push_back(run);
    }
    if (done) s_->executor->post([run, self = *this]() mutable { run(self); });
    return next.task();
}

// ---- Events -------------------------------------------------------------------------

// A list of handlers. Raised on the main thread only; a handler may subscribe more, or
// drop the object that owns the signal (the list is copied before the calls).
template <class... A>
class Signal {
public:
    void subscribe(std::function<void(A...)> f) { handlers_.push_back(std::move(f)); }
    void raise(A... args) const {
        auto copy = handlers_;
        for (auto& h : copy) h(args...);
    }
    size_t size() const { return handlers_.size(); }

private:
    std::vector<std::function<void(A...)>> handlers_;
};

}  // namespace chomp
