#include "http_session.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include <boost/asio/dispatch.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "linger.hpp"
#include "websocket_connection.hpp"

namespace gridwick {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace websocket = beast::websocket;

using Request = http::request<http::string_body>;
using RequestParser = http::request_parser<http::string_body>;
using Response = http::response<http::span_body<const char>>;

// A client gets this long to send a whole request, also between the
// requests of a kept-alive connection.
constexpr std::chrono::seconds request_time_limit{30};

// Neither route reads a request body: a small one is taken and ignored, a
// larger one refused. Headers, the request line included, may take 8 KiB.
constexpr std::uint64_t body_limit = 64 * 1024;
constexpr std::uint32_t header_limit = 8 * 1024;

// The pages allowed to open the WebSocket: only our own. A handshake without
// an Origin header comes from a local program that is no browser.
constexpr std::string_view allowed_origins[] = {"http://127.0.0.1:3030",
                                                "http://localhost:3030"};
// The names of this server in the absolute form of a request target.
constexpr std::string_view own_authorities[] = {"127.0.0.1:3030", "localhost:3030"};

constexpr std::string_view not_a_handshake = "Not a WebSocket handshake";
constexpr std::string_view origin_refused = "Origin not allowed";

// The path a request target names, without its query. The absolute form
// "http://127.0.0.1:3030/p?q" (or with localhost) names the same path as
// "/p?q"; an absolute form naming another server is left as it is and so
// matches no route.
std::string_view path_of(std::string_view target)
{
    target = target.substr(0, target.find('?'));
    constexpr std::string_view scheme = "http://";
    if (target.size() < scheme.size() || !beast::iequals(target.substr(0, scheme.size()), scheme))
        return target;
    const std::string_view rest = target.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    for (const std::string_view own : own_authorities)
        if (beast::iequals(rest.substr(0, slash), own))
            return slash == std::string_view::npos ? "/" : rest.substr(slash);
    return target;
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

// The status that answers a read failure, or none when no one is left to
// answer: the client went away or ran out of time.
std::optional<http::status> refusal_status(beast::error_code ec, const Request& partial)
{
    if (ec.category() != http::make_error_code(http::error::bad_target).category() ||
        ec == http::error::end_of_stream || ec == http::error::partial_message)
        return std::nullopt;
    if (ec == http::error::body_limit)
        return http::status::payload_too_large;
    if (ec == http::error::header_limit) {
        // The parser takes the request line as soon as it is whole.
        return partial.target().empty() ? http::status::uri_too_long
                                        : http::status::request_header_fields_too_large;
    }
    return http::status::bad_request;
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
        parser_.emplace();
        parser_->header_limit(header_limit);
        parser_->body_limit(body_limit);
        stream_.expires_after(request_time_limit);
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::on_read, shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t)
    {
        if (ec == http::error::end_of_stream)
            return do_close();
        if (ec) {
            // A request the parser refuses is answered with why; an overdue
            // or broken one is dropped.
            if (const auto status = refusal_status(ec, parser_->get()))
                return send(refusal(*status));
            return;
        }

        const Request& request = parser_->get();
        const std::string_view path = path_of(request.target());
        if (path == "/") {
            Response response = make_response(request, http::status::ok, *page_);
            response.set(http::field::content_type, "text/html; charset=utf-8");
            // No other site may show the page in a frame: the frame's
            // WebSocket would pass the Origin check, and removing the frame
            // would send the stop signal.
            response.set(http::field::x_frame_options, "DENY");
            response.set("Content-Security-Policy", "frame-ancestors 'none'");
            // A page of another site that opens ours in a window of its own
            // keeps no handle on that window, so it can neither close it nor
            // navigate it away, which would also send the stop signal.
            response.set("Cross-Origin-Opener-Policy", "same-origin");
            return send(std::move(response));
        }
        if (first_segment(path) == "ws") {
            if (!websocket::is_upgrade(request))
                return send(text_response(request, http::status::bad_request, not_a_handshake));
            if (!origin_allowed(request))
                return send(text_response(request, http::status::forbidden, origin_refused));
            // Bytes read past the handshake are the first of the WebSocket's.
            return handle_websocket_connection(std::move(stream_), std::move(buffer_),
                                               parser_->release());
        }
        send(make_response(request, http::status::not_found, {}));
    }

    // The reply to a request the parser refused: its status and reason in
    // plain text, and the end of the connection.
    static Response refusal(http::status status)
    {
        const std::string_view reason = http::obsolete_reason(status);
        Response response{status, 11};
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.keep_alive(false);
        response.content_length(reason.size());
        response.body() = std::span<const char>(reason);
        return response;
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
        async_linger_close(stream_, [self = shared_from_this()](beast::error_code) {});
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::shared_ptr<const std::string> page_;
    std::optional<RequestParser> parser_;
    Response response_;
};

}  // namespace

void serve_http_connection(net::ip::tcp::socket socket, std::shared_ptr<const std::string> page)
{
    std::make_shared<HttpSession>(std::move(socket), std::move(page))->run();
}

}  // namespace gridwick
