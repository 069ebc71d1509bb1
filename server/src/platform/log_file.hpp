#pragma once
// Writing the log file by name without holding it: each call opens the file,
// does its one job and closes it again, and other programs may read, rename
// or delete the file in the meantime.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace gridwick {

// Appends `bytes` at the end of the file, creating it when it is missing.
// Returns the failure, or an empty error code when every byte was written.
std::error_code append_to_file(const std::filesystem::path& file, std::string_view bytes);

// Creates the file, or cuts it to length 0. Returns the failure, if any.
std::error_code truncate_file(const std::filesystem::path& file);

}  // namespace gridwick
