#include "http_session.hpp"

#include <chrono>
#include <span>
#include <string_view>
#include <utility>

#include <boost/asio/dispatch.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "websocket_connection.hpp"

namespace gridwick {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace websocket = beast::websocket;

using Request = http::request<http::string_body>;
using Response = http::response<http::span_body<const char>>;

// A client gets this long to send a whole request, also between the
// requests of a kept-alive connection.
constexpr std::chrono::seconds request_time_limit{30};

// The pages allowed to open the WebSocket: only our own. A handshake without
// an Origin header comes from a local program that is no browser.
constexpr std::string_view allowed_origins[] = {"http://127.0.0.1:3030",
                                                "http://localhost:3030"};

constexpr std::string_view not_a_handshake = "Not a WebSocket handshake";
constexpr std::string_view origin_refused = "Origin not allowed";

// The target without its query string.
std::string_view path_of(std::string_view target)
{
    return target.substr(0, target.find('?'));
}

// The first segment of an absolute path: "ws" for "/ws", "/ws/" and "/ws/a".
std::string_view first_segment(std::string_view path)
{
    if (!path.starts_with('/'))
        return {};
    path.remove_prefix(1);
    return path.substr(0, path.find('/'));
}

bool origin_allowed(const Request& request)
{
    const auto [first, last] = request.equal_range(http::field::origin);
    if (first == last)
        return true;
    if (std::next(first) != last)
        return false;
    for (const std::string_view allowed : allowed_origins)
        if (first->value() == allowed)
            return true;
    return false;
}

Response make_response(const Request& request, http::status status, std::span<const char> body)
{
    Response response{status, request.version()};
    response.keep_alive(request.keep_alive());
    response.content_length(body.size());
    // A HEAD request gets the headers of the reply only.
    if (request.method() != http::verb::head)
        response.body() = body;
    return response;
}

Response text_response(const Request& request, http::status status, std::string_view text)
{
    Response response = make_response(request, status, text);
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    return response;
}

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(net::ip::tcp::socket&& socket, std::shared_ptr<const std::string> page)
        : stream_(std::move(socket)), page_(std::move(page))
    {
    }

    void run()
    {
        // The socket was accepted on another thread; its work starts on its
        // own strand.
        net::dispatch(stream_.get_executor(),
                      beast::bind_front_handler(&HttpSession::do_read, shared_from_this()));
    }

private:
    void do_read()
    {
        request_ = {};
        stream_.expires_after(request_time_limit);
        http::async_read(stream_, buffer_, request_,
                         beast::bind_front_handler(&HttpSession::on_read, shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t)
    {
        if (ec == http::error::end_of_stream)
            return do_close();
        // A malformed, oversized or overdue request: the connection is dropped.
        if (ec)
            return;

        const std::string_view path = path_of(request_.target());
        if (path == "/") {
            Response response = make_response(request_, http::status::ok, *page_);
            response.set(http::field::content_type, "text/html; charset=utf-8");
            // No other site may show the page in a frame: the frame's
            // WebSocket would pass the Origin check, and removing the frame
            // would send the stop signal.
            response.set(http::field::x_frame_options, "DENY");
            response.set("Content-Security-Policy", "frame-ancestors 'none'");
            return send(std::move(response));
        }
        if (first_segment(path) == "ws") {
            if (!websocket::is_upgrade(request_))
                return send(text_response(request_, http::status::bad_request, not_a_handshake));
            if (!origin_allowed(request_))
                return send(text_response(request_, http::status::forbidden, origin_refused));
            // Bytes read past the handshake are the first of the WebSocket's.
            return handle_websocket_connection(std::move(stream_), std::move(buffer_),
                                               std::move(request_));
        }
        send(make_response(request_, http::status::not_found, {}));
    }

    void send(Response response)
    {
        response_ = std::move(response);
        http::async_write(stream_, response_,
                          beast::bind_front_handler(&HttpSession::on_write, shared_from_this(),
                                                    response_.keep_alive()));
    }

    void on_write(bool keep_alive, beast::error_code ec, std::size_t)
    {
        if (ec)
            return;
        if (!keep_alive)
            return do_close();
        do_read();
    }

    void do_close()
    {
        beast::error_code ec;
        stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::shared_ptr<const std::string> page_;
    Request request_;
    Response response_;
};

}  // namespace

void serve_http_connection(net::ip::tcp::socket socket, std::shared_ptr<const std::string> page)
{
    std::make_shared<HttpSession>(std::move(socket), std::move(page))->run();
}

}  // namespace gridwick
