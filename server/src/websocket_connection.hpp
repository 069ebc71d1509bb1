#pragma once
// The connection handler: serves one WebSocket connection of the page,
// one message at a time, on the strand of its socket.

#include <cstddef>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace gridwick {

// The largest message taken: a GridMessage is about 100 bytes. A larger one
// ends its connection (close code 1009) as soon as a frame header shows its
// size, with no more than this much of it buffered.
inline constexpr std::size_t message_size_limit = 64 * 1024;

// Completes the opening handshake `request` on `stream`, then answers each
// text message until the connection ends. `read_ahead` holds the bytes
// already read past the handshake; they are the first the WebSocket reads.
// Returns at once; the work runs on the stream's executor, which must be a
// strand.
void handle_websocket_connection(
    boost::beast::tcp_stream stream, boost::beast::flat_buffer read_ahead,
    boost::beast::http::request<boost::beast::http::string_body> request);

}  // namespace gridwick
