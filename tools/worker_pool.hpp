#pragma once
// A fixed set of threads that share out numbered items of work. The thread
// that calls run() works too, so a pool of one starts no thread at all.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gridwick::tools {

class WorkerPool {
public:
    // `task(worker, item)`: `worker` is 0 for the calling thread and 1 to
    // size() - 1 for the pool's own threads.
    using Task = std::function<void(unsigned worker, std::size_t item)>;

    // Starts workers - 1 threads (none for 0 or 1).
    explicit WorkerPool(unsigned workers);
    // Stops and joins the threads.
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The number of workers, the calling thread included.
    unsigned size() const { return static_cast<unsigned>(threads_.size()) + 1; }

    // Runs `task` for every item 0 to count - 1, each on some worker, and
    // returns when all have finished. Items start in ascending order; a task
    // that throws stops the items not yet started, and run() rethrows the
    // first exception once the others have finished.
    void run(std::size_t count, const Task& task);

private:
    void serve(unsigned worker);  // body of a pool thread
    void work(unsigned worker);   // takes items until none is left

    std::mutex mutex_;
    std::condition_variable wake_;      // a new run, or the stop
    std::condition_variable finished_;  // the last pool thread left the run
    const Task* task_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    unsigned run_number_ = 0;
    unsigned busy_ = 0;  // pool threads still in the current run
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

}  // namespace gridwick::tools
