#include "runtime.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

namespace gridwick {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// The texts the runtime reported, in order.
class Reports {
public:
    HandlerFailure sink()
    {
        return [this](std::string_view what) {
            const std::lock_guard lock{mutex_};
            texts_.emplace_back(what);
        };
    }

    std::vector<std::string> texts() const
    {
        const std::lock_guard lock{mutex_};
        return texts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

// Runs `job` on the runtime and waits for it; false when it did not run in
// time, as when no worker is left to run it.
template <class Executor>
bool runs(Executor executor, std::function<void()> job = [] {})
{
    std::promise<void> done;
    net::post(executor, [&] {
        job();
        done.set_value();
    });
    return done.get_future().wait_for(5s) == std::future_status::ready;
}

TEST(Runtime, AWorkerOutlivesWhatItsHandlersThrow)
{
    constexpr int workers = 2;
    Reports reports;
    Runtime runtime{workers, reports.sink()};
    const auto strand = net::make_strand(runtime.io());

    // What the handler alone owns goes with it; the report follows.
    auto owned = std::make_shared<int>(1);
    const std::weak_ptr<int> watch = owned;
    net::post(strand, [owned = std::move(owned)] { throw std::bad_alloc(); });
    net::post(runtime.io(), [] { throw std::runtime_error("from the log"); });
    net::post(runtime.io(), [] { throw 42; });
    ASSERT_TRUE(runs(strand));
    ASSERT_TRUE(runs(runtime.io().get_executor()));
    EXPECT_TRUE(watch.expired());

    // Every worker still runs: as many jobs as workers, each waiting for all.
    std::latch all_running{workers};
    std::vector<std::future<bool>> jobs;
    for (int i = 0; i < workers; ++i)
        jobs.push_back(std::async(std::launch::async, [&] {
            return runs(runtime.io().get_executor(), [&] { all_running.arrive_and_wait(); });
        }));
    for (auto& job : jobs)
        EXPECT_TRUE(job.get());

    auto texts = reports.texts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"from the log", "std::bad_alloc", "unknown exception"}));
}

TEST(Runtime, AReportThatThrowsStopsNoWorker)
{
    Runtime runtime{1, [](std::string_view) { throw std::bad_alloc(); }};
    net::post(runtime.io(), [] { throw std::runtime_error("first"); });
    EXPECT_TRUE(runs(runtime.io().get_executor()));
}

// A connection whose handler throws is closed, and only that one: its peer
// reads the end of the stream, while another connection is still served.
TEST(Runtime, AHandlerThatThrowsEndsOnlyItsOwnConnection)
{
    Reports reports;
    Runtime runtime{2, reports.sink()};
    tcp::acceptor acceptor{runtime.io(), {net::ip::address_v4::loopback(), 0}};

    // Serves one connection: echoes each byte, and throws on a '!'.
    struct Connection : std::enable_shared_from_this<Connection> {
        explicit Connection(tcp::socket s) : socket(std::move(s)) {}
        void read()
        {
            net::async_read(socket, net::buffer(&byte, 1), [self = shared_from_this()](auto ec, auto) {
                if (ec)
                    return;
                if (self->byte == '!')
                    throw std::bad_alloc();
                net::write(self->socket, net::buffer(&self->byte, 1));
                self->read();
            });
        }
        tcp::socket socket;
        char byte = 0;
    };

    net::io_context client_io;
    std::vector<tcp::socket> clients;
    for (int i = 0; i < 2; ++i) {
        clients.emplace_back(client_io);
        clients.back().connect(acceptor.local_endpoint());
        tcp::socket served{net::make_strand(runtime.io())};
        acceptor.accept(served);
        std::make_shared<Connection>(std::move(served))->read();
    }

    char reply = 0;
    net::write(clients[0], net::buffer("!", 1));
    boost::system::error_code ec;
    net::read(clients[0], net::buffer(&reply, 1), ec);
    EXPECT_EQ(ec, net::error::eof);

    net::write(clients[1], net::buffer("a", 1));
    net::read(clients[1], net::buffer(&reply, 1));
    EXPECT_EQ(reply, 'a');
    EXPECT_EQ(reports.texts(), std::vector<std::string>{"std::bad_alloc"});
}

}  // namespace
}  // namespace gridwick
