/*
 * Runs numbered items on the calling thread plus the pool's threads. run() publishes the task,
 * count and a new run number under the mutex, then works as worker 0. Each pool thread waits on
 * wake_ for a run number it has not served, takes items through next_.fetch_add, then lowers busy_
 * until the caller's wait sees zero.
 */
#include "worker_pool.hpp"

#include <utility>

namespace gridwick::tools {

WorkerPool::WorkerPool(unsigned workers) {
    // Numbering starts at 1 because worker 0 is the caller; each thread holds `this`, which is why
    // copying is deleted.
    for (unsigned worker = 1; worker < workers; ++worker) threads_.emplace_back([this, worker] { serve(worker); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::run(std::size_t count, const Task& task) {
    // No pool threads, or at most one item: the task runs inline on worker 0, with no lock taken.
    if (threads_.empty() || count <= 1) {
        for (std::size_t item = 0; item < count; ++item) task(0, item);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = 0;
        // busy_ counts only pool threads; the caller finishes its own share before waiting.
        busy_ = static_cast<unsigned>(threads_.size());
        ++run_number_;
    }
    wake_.notify_all();
    work(0);
    std::unique_lock lock(mutex_);
    // Every pool thread takes part in every run, if only to find no item
    // left, so none can still read the task once this wait is over.
    finished_.wait(lock, [this] { return busy_ == 0; });
    task_ = nullptr;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkerPool::serve(unsigned worker) {
    unsigned last_run = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Comparing with last_run means a thread that already served the current run sleeps
            // through a spurious wakeup.
            wake_.wait(lock, [&] { return stopping_ || run_number_ != last_run; });
            if (stopping_) return;
            last_run = run_number_;
        }
        work(worker);
        const std::lock_guard lock(mutex_);
        if (--busy_ == 0) finished_.notify_one();
    }
}

void WorkerPool::work(unsigned worker) {
    for (;;) {
        const std::size_t item = next_.fetch_add(1);
        if (item >= count_) return;
        try {
            (*task_)(worker, item);
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            // Later fetch_add results then reach count_, so unstarted items are skipped; items
            // already taken still finish.
            next_ = count_;
        }
    }
}

}  // namespace gridwick::tools
