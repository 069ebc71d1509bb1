#include "websocket_connection.hpp"

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "event_log.hpp"
#include "grid_message.hpp"
#include "solve_exchange.hpp"

namespace gridwick {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace websocket = beast::websocket;

class WebSocketConnection : public std::enable_shared_from_this<WebSocketConnection> {
public:
    explicit WebSocketConnection(beast::tcp_stream&& stream) : ws_(std::move(stream)) {}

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
        ws_.async_read(buffer_, beast::bind_front_handler(&WebSocketConnection::on_read,
                                                          shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t)
    {
        // The page closed the connection, went silent or broke the protocol.
        // Either way the connection ends here without a record.
        if (ec)
            return;

        if (!ws_.got_text()) {
            buffer_.consume(buffer_.size());
            return do_read();
        }
        const std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        EventLog::log(LogLevel::INFO, "Received from client: " + text);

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
        } catch (const std::exception&) {
            // The solver refused the text ("Not a digit"): this connection
            // ends without a reply; every other one goes on.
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

    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::string reply_;
};

}  // namespace

void handle_websocket_connection(beast::tcp_stream stream,
                                 http::request<http::string_body> request)
{
    std::make_shared<WebSocketConnection>(std::move(stream))->run(request);
}

}  // namespace gridwick
