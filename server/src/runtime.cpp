#include "runtime.hpp"

#include <exception>
#include <utility>

namespace gridwick {

Runtime::Runtime(int workers, HandlerFailure on_failure)
    : io_(workers), keep_running_(boost::asio::make_work_guard(io_)),
      on_failure_(std::move(on_failure))
{
    try {
        for (int i = 0; i < workers; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (...) {
        stop();
        throw;
    }
}

Runtime::~Runtime()
{
    stop();
}

void Runtime::work() noexcept
{
    // The handler that threw has been destroyed on the way out of run(), and
    // with it the last owner of its connection; run() picks up the other
    // handlers where they are.
    for (;;) {
        try {
            io_.run();
            return;
        } catch (const std::exception& e) {
            report(e.what());
        } catch (...) {
            report("unknown exception");
        }
    }
}

void Runtime::report(std::string_view what) const noexcept
{
    // Reporting may itself run out of memory; the worker goes on regardless.
    try {
        on_failure_(what);
    } catch (...) {
    }
}

void Runtime::stop()
{
    keep_running_.reset();
    io_.stop();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

}  // namespace gridwick
