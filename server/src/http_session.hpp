#pragma once
// One HTTP connection: its requests are answered one after another by the
// server's two routes, the page at "/" and the WebSocket at "/ws".

#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>

namespace gridwick {

// Serves the requests arriving on `socket`, whose executor must be a strand,
// until the peer leaves, a request takes too long, the parser refuses one or
// a WebSocket handshake hands the connection on. `page` is the text served at
// "/". Returns at once.
void serve_http_connection(boost::asio::ip::tcp::socket socket,
                           std::shared_ptr<const std::string> page);

}  // namespace gridwick
