// gridwick: serves the page at http://127.0.0.1:3030 and answers the grids it
// sends over the WebSocket at /ws, until the page sends the stop signal.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "command_line_handler.hpp"
#include "event_log.hpp"
#include "http_session.hpp"
#include "page_text.hpp"
#include "platform/browser_launcher.hpp"
#include "runtime.hpp"

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr int worker_threads = 10;

// The one listening address, 127.0.0.1 port 3030.
const tcp::endpoint server_address{net::ip::address_v4{{127, 0, 0, 1}}, 3030};
const std::string address_text = "127.0.0.1:3030";
const std::string page_url = "http://" + address_text;

// An exception that ended one connection: an ERROR record, and the server
// goes on. Building the record may fail as well; then it is dropped.
void report_connection_failure(std::string_view what) noexcept
{
    try {
        gridwick::EventLog::log(gridwick::LogLevel::ERROR,
                                std::string("Connection ended by an error: ").append(what));
    } catch (...) {
    }
}

#if defined(_WIN32)
// Without it, Windows lets another program bind the same address beside us
// (with SO_REUSEADDR) and take over part of the connections.
class exclusive_address_use {
public:
    template <class Protocol>
    int level(const Protocol&) const { return SOL_SOCKET; }
    template <class Protocol>
    int name(const Protocol&) const { return SO_EXCLUSIVEADDRUSE; }
    template <class Protocol>
    const void* data(const Protocol&) const { return &value_; }
    template <class Protocol>
    std::size_t size(const Protocol&) const { return sizeof value_; }

private:
    int value_ = 1;
};
#endif

boost::system::error_code listen(tcp::acceptor& acceptor)
{
    boost::system::error_code ec;
    if (acceptor.open(server_address.protocol(), ec))
        return ec;
#if defined(_WIN32)
    if (acceptor.set_option(exclusive_address_use{}, ec))
        return ec;
#else
    // Lets a new instance bind while connections of an ended one linger in
    // TIME_WAIT; it never lets two processes listen at once. (On Windows the
    // same option would let a second process take the port over.)
    if (acceptor.set_option(net::socket_base::reuse_address(true), ec))
        return ec;
#endif
    if (acceptor.bind(server_address, ec))
        return ec;
    acceptor.listen(net::socket_base::max_listen_connections, ec);
    return ec;
}

// Accepts connections for the rest of the process, each one served on a
// strand of its own by the worker threads.
[[noreturn]] void accept_forever(tcp::acceptor& acceptor, net::io_context& io,
                                 const std::shared_ptr<const std::string>& page)
{
    for (;;) {
        boost::system::error_code ec;
        // A failure (out of memory) drops the one connection being taken.
        try {
            tcp::socket socket{net::make_strand(io)};
            acceptor.accept(socket, ec);
            if (!ec)
                gridwick::serve_http_connection(std::move(socket), page);
        } catch (const std::exception& e) {
            report_connection_failure(e.what());
        }
        if (ec) {
            // Out of descriptors or a connection that vanished before it was
            // taken: breathe, then go on accepting.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// The start-up body. Returns only when the server address cannot be bound,
// with the status the program ends with.
int start_server(net::io_context& io)
{
    using gridwick::EventLog;
    using gridwick::LogLevel;

    if (gridwick::logging_enabled())
        EventLog::reset();

    const auto page = std::make_shared<const std::string>(gridwick::page_text());

    // The browser is asked first; it takes far longer to start than the
    // socket takes to bind.
    if (!gridwick::open_browser(page_url))
        EventLog::log(LogLevel::ERROR,
                      "err_webbrowser_open: Failed to open web browser. Please open manually at http://" +
                          address_text);
    EventLog::log(LogLevel::INFO, "Starting server at " + page_url);

    tcp::acceptor acceptor{io};
    if (const auto ec = listen(acceptor)) {
        std::cerr << "Failed to serve at " << address_text << ": " << ec.message() << std::endl;
        return EXIT_FAILURE;
    }
    accept_forever(acceptor, io, page);
}

}  // namespace

int main(int argc, char* argv[])
{
    gridwick::keep_arguments(argc, argv);
#if defined(_WIN32)
    // Standard output gets line feeds as they are written, not turned into
    // CR LF. A program started from the desktop has no standard output (and
    // with some C run-times no descriptor for it); writes to it fail quietly.
    if (_fileno(stdout) >= 0)
        _setmode(_fileno(stdout), _O_BINARY);
#else
    // Standard output may be a pipe nobody reads any more; writing the usage
    // line or a solver message to it must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    std::unique_ptr<gridwick::Runtime> runtime;
    try {
        runtime = std::make_unique<gridwick::Runtime>(worker_threads, report_connection_failure);
    } catch (const std::exception& e) {
        std::cerr << "Failed building the Runtime: " << e.what() << std::endl;
        return EXIT_FAILURE;
    }
    return start_server(runtime->io());
}
