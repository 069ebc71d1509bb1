#pragma once
// The asynchronous run time: one io_context run by a fixed number of worker
// threads for the rest of the process.

#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace gridwick {

// Called on a worker thread with the text of an exception that escaped a
// handler.
using HandlerFailure = std::function<void(std::string_view what)>;

class Runtime {
public:
    // Starts `workers` threads running the io_context; throws
    // std::system_error when it cannot. An exception that escapes a handler
    // ends that handler alone: whatever only the handler kept alive (its
    // connection) goes with it, `on_failure` hears of it, and the worker runs
    // on.
    Runtime(int workers, HandlerFailure on_failure);

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Stops the io_context and waits for every worker.
    ~Runtime();

    boost::asio::io_context& io() { return io_; }

private:
    void work() noexcept;
    void report(std::string_view what) const noexcept;
    void stop();

    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keep_running_;
    HandlerFailure on_failure_;
    std::vector<std::thread> workers_;
};

}  // namespace gridwick
