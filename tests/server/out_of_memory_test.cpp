// A connection whose work runs out of memory ends alone: the server's real
// connection code on a Runtime, with every allocation above a size failing
// while the test says so.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <gtest/gtest.h>

#include "grid_message.hpp"
#include "http_session.hpp"
#include "runtime.hpp"

namespace {

// Allocations of this many bytes or more fail; none while it is the largest
// size there is.
std::atomic<std::size_t> failing_size{static_cast<std::size_t>(-1)};

}  // namespace

// GCC takes the malloc and free below, once inlined into callers of new and
// delete, for a mismatched pair; they are the matching pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    if (size >= failing_size.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace gridwick {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

// While it lives, every allocation of `size` bytes or more fails.
class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t size) { failing_size = size; }
    ~FailingAllocations() { failing_size = static_cast<std::size_t>(-1); }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// A page's WebSocket to the server under test.
class Page {
public:
    Page(net::io_context& io, tcp::acceptor& acceptor, net::io_context& server_io,
         const std::shared_ptr<const std::string>& text)
        : ws_(io)
    {
        ws_.next_layer().connect(acceptor.local_endpoint());
        tcp::socket served{net::make_strand(server_io)};
        acceptor.accept(served);
        serve_http_connection(std::move(served), text);
        ws_.handshake("127.0.0.1:3030", "/ws");
    }

    // Sends `text` and returns the reply, or the error that ended the
    // connection. The server may end it while the text is still being
    // written (a reset), or after (a close).
    std::string ask(const std::string& text)
    {
        beast::error_code ec;
        ws_.write(net::buffer(text), ec);
        if (ec)
            return "error: " + ec.message();
        beast::flat_buffer reply;
        ws_.read(reply, ec);
        return ec ? "error: " + ec.message() : beast::buffers_to_string(reply.data());
    }

private:
    websocket::stream<tcp::socket> ws_;
};

TEST(OutOfMemory, EndsOnlyTheConnectionWhoseWorkItStopped)
{
    std::mutex mutex;
    std::vector<std::string> reports;
    Runtime runtime{2, [&](std::string_view what) {
                        const std::lock_guard lock{mutex};
                        reports.emplace_back(what);
                    }};
    tcp::acceptor acceptor{runtime.io(), {net::ip::address_v4::loopback(), 0}};
    const auto page_text = std::make_shared<const std::string>("page");
    net::io_context client_io;
    Page hungry{client_io, acceptor, runtime.io(), page_text};
    Page bystander{client_io, acceptor, runtime.io(), page_text};

    const std::string empty_grid = GridMessage::to_json({std::string(81, '0')});
    const std::string large_grid = GridMessage::to_json({std::string(60000, '0')});
    ASSERT_TRUE(hungry.ask(empty_grid).starts_with(R"({"string_value":"123456789)"));
    {
        // Holding a message this large takes an allocation at least half
        // its size; the page's own allocations are all smaller.
        const FailingAllocations guard{large_grid.size() / 2};
        EXPECT_TRUE(hungry.ask(large_grid).starts_with("error: ")) << "the connection ended";
    }
    EXPECT_TRUE(bystander.ask(empty_grid).starts_with(R"({"string_value":"123456789)"));
    Page newcomer{client_io, acceptor, runtime.io(), page_text};
    EXPECT_TRUE(newcomer.ask(empty_grid).starts_with(R"({"string_value":"123456789)"));

    const std::lock_guard lock{mutex};
    EXPECT_EQ(reports, std::vector<std::string>{"std::bad_alloc"});
}

}  // namespace
}  // namespace gridwick
