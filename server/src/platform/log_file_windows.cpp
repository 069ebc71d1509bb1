#include "platform/log_file.hpp"

#include <algorithm>

#include <windows.h>

namespace gridwick {

namespace {

// Other programs may read, rename and delete the file while it is open.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::error_code last_error()
{
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

}  // namespace

std::error_code append_to_file(const std::filesystem::path& file, std::string_view bytes)
{
    // With FILE_APPEND_DATA alone, every write lands at the end of the file
    // as it is at that moment, so records of other threads never overwrite
    // each other.
    const HANDLE handle = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, share_all, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return last_error();

    std::error_code failure;
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            failure = last_error();
            break;
        }
        if (written == 0) {
            failure = std::make_error_code(std::errc::io_error);
            break;
        }
        bytes.remove_prefix(written);
    }
    if (!::CloseHandle(handle) && !failure)
        failure = last_error();
    return failure;
}

std::error_code truncate_file(const std::filesystem::path& file)
{
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, share_all, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return last_error();
    if (!::CloseHandle(handle))
        return last_error();
    return {};
}

}  // namespace gridwick
