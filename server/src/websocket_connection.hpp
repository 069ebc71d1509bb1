#pragma once
// The connection handler: serves one WebSocket connection of the page,
// one message at a time, on the strand of its socket.

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace gridwick {

// Completes the opening handshake `request` on `stream`, then answers each
// text message until the connection ends. Returns at once; the work runs on
// the stream's executor, which must be a strand.
void handle_websocket_connection(
    boost::beast::tcp_stream stream,
    boost::beast::http::request<boost::beast::http::string_body> request);

}  // namespace gridwick
