#include "platform/browser_launcher.hpp"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

namespace gridwick {

namespace {

std::wstring widen(const std::string& text)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

}  // namespace

bool open_browser(const std::string& url)
{
    // ShellExecute may hand the URL to shell extensions that need COM.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring wide_url = widen(url);
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", wide_url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com))
        ::CoUninitialize();
    // Values above 32 mean success.
    return result > 32;
}

}  // namespace gridwick
