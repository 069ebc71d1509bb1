#include "platform/log_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace gridwick {

namespace {

std::error_code last_error()
{
    return {errno, std::system_category()};
}

}  // namespace

std::error_code append_to_file(const std::filesystem::path& file, std::string_view bytes)
{
    // O_APPEND moves every write to the end of the file as it is at that
    // moment, so records of other threads never overwrite each other.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return last_error();

    std::error_code failure;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failure = last_error();
            break;
        }
        if (written == 0) {
            failure = std::make_error_code(std::errc::io_error);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0 && !failure)
        failure = last_error();
    return failure;
}

std::error_code truncate_file(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return last_error();
    if (::close(fd) != 0)
        return last_error();
    return {};
}

}  // namespace gridwick
