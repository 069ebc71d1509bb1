#pragma once
// The page served at "/", placed into the program by the build.

#include <string_view>

namespace gridwick {

// The bytes of server/page/index.html, unchanged.
std::string_view page_text();

}  // namespace gridwick
