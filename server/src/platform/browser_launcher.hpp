#pragma once
// Opening a URL in the user's default browser.

#include <string>

namespace gridwick {

// Asks the system to open `url` in the default browser, without waiting for
// the browser. Returns whether the request could be handed on.
bool open_browser(const std::string& url);

}  // namespace gridwick
