#pragma once
// How a connection ends once the server has said its last word.

#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>

#include <boost/asio/compose.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/tcp_stream.hpp>

namespace gridwick {

// Stops sending on `stream`, then reads and drops what the client still
// sends (the rest of a request or message too big to take) until it closes
// its side or a moment has passed, and closes the socket: the client gets to
// read the last reply rather than a reset. Completes with no error when the
// client closed its side.
template <class Handler>
auto async_linger_close(boost::beast::tcp_stream& stream, Handler&& handler)
{
    namespace net = boost::asio;
    using boost::beast::error_code;
    constexpr std::chrono::seconds linger_time{2};
    constexpr std::size_t chunk = 64 * 1024;

    error_code ignored;
    stream.socket().shutdown(net::socket_base::shutdown_send, ignored);
    stream.expires_after(linger_time);
    return net::async_compose<Handler, void(error_code)>(
        [&stream, scratch = std::make_unique<char[]>(chunk)](
            auto& self, error_code ec = {}, std::size_t = 0) mutable {
            if (!ec)
                return stream.async_read_some(net::buffer(scratch.get(), chunk), std::move(self));
            stream.close();
            self.complete(ec == net::error::eof ? error_code{} : ec);
        },
        handler, stream);
}

}  // namespace gridwick
