#include "websocket_connection.hpp"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffered_read_stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "command_line_handler.hpp"
#include "event_log.hpp"
#include "gridwick/errors.hpp"
#include "grid_message.hpp"
#include "linger.hpp"
#include "solve_exchange.hpp"

namespace gridwick {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace websocket = beast::websocket;

// The connection's bytes: first those the HTTP session read past the
// handshake (a client may send its first frame in the same segment), then
// the socket's.
class ConnectionStream : public beast::buffered_read_stream<beast::tcp_stream, beast::flat_buffer> {
public:
    using buffered_read_stream::buffered_read_stream;
};

// Once the close frame has been sent, the connection lingers before it
// closes, so that a client still sending the rest of a message that was too
// big gets to read the close frame. (Boost 1.81's own teardown stops after
// the first piece it reads.)
template <class TeardownHandler>
auto async_teardown(beast::role_type, ConnectionStream& stream, TeardownHandler&& handler)
{
    return async_linger_close(stream.next_layer(), std::forward<TeardownHandler>(handler));
}

class WebSocketConnection : public std::enable_shared_from_this<WebSocketConnection> {
public:
    WebSocketConnection(beast::tcp_stream&& stream, beast::flat_buffer&& read_ahead)
        : ws_(std::move(stream))
    {
        ws_.next_layer().buffer() = std::move(read_ahead);
    }

    void run(const http::request<http::string_body>& request)
    {
        // The WebSocket stream keeps its own time limits: one for the
        // handshake, and an idle limit with keep-alive pings, which an open
        // page answers and a vanished peer does not.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            if (response.result() != http::status::switching_protocols)
                response.set(http::field::content_type, "text/plain; charset=utf-8");
        }));
        ws_.read_message_max(message_size_limit);
        ws_.async_accept(request, beast::bind_front_handler(&WebSocketConnection::on_accept,
                                                            shared_from_this()));
    }

private:
    void on_accept(beast::error_code ec)
    {
        // A refused handshake has been answered with its reason already.
        if (ec)
            return;
        EventLog::log(LogLevel::INFO, "WebSocket connected!");
        do_read();
    }

    void do_read()
    {
        buffer_.clear();
        ws_.async_read(buffer_, beast::bind_front_handler(&WebSocketConnection::on_read,
                                                          shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t)
    {
        // The page closed the connection, went silent, broke the protocol or
        // sent more than a message may hold. Either way the connection ends
        // here without a record.
        if (ec)
            return;

        if (!ws_.got_text())
            return do_read();
        const auto bytes = buffer_.cdata();
        const std::string_view text{static_cast<const char*>(bytes.data()), bytes.size()};
        // The record repeats the whole message: built only when it is written.
        if (logging_enabled())
            EventLog::log(LogLevel::INFO, std::string("Received from client: ").append(text));

        const auto message = GridMessage::from_json(text);
        if (!message) {
            EventLog::log(LogLevel::ERROR, "Failed to parse input JSON");
            return do_read();
        }

        // The stop signal ends the whole program on the spot: no reply, no
        // record, no orderly close, and no destructors run while other
        // threads still work.
        if (message->string_value.find('X') != std::string::npos)
            std::_Exit(EXIT_SUCCESS);

        try {
            reply_ = handle_solve_request(message->string_value);
        } catch (const SolverError&) {
            // The solver refused the text ("Not a digit"): this connection
            // ends without a reply; every other one goes on. Any other
            // exception ends it as well, with a record, in the worker.
            return;
        }
        ws_.text(true);
        ws_.async_write(net::buffer(reply_), beast::bind_front_handler(
                                                 &WebSocketConnection::on_write, shared_from_this()));
    }

    void on_write(beast::error_code ec, std::size_t)
    {
        if (ec) {
            EventLog::log(LogLevel::ERROR, "WebSocket connection closed");
            return;
        }
        do_read();
    }

    websocket::stream<ConnectionStream> ws_;
    beast::flat_buffer buffer_;
    std::string reply_;
};

}  // namespace

void handle_websocket_connection(beast::tcp_stream stream, beast::flat_buffer read_ahead,
                                 http::request<http::string_body> request)
{
    std::make_shared<WebSocketConnection>(std::move(stream), std::move(read_ahead))->run(request);
}

}  // namespace gridwick
