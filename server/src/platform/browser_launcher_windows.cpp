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
    // ShellExecuteEx may hand the URL to shell extensions that need COM.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring wide_url = widen(url);

    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // No error dialog when no browser is registered: we have no window to
    // show it on, and a dialog nobody sees would hold the start-up for as
    // long as it stays open. The call returns once the launch is done, so
    // no part of it is left running on COM after we release it below.
    request.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    request.lpVerb = L"open";
    request.lpFile = wide_url.c_str();
    request.nShow = SW_SHOWNORMAL;
    const bool opened = ::ShellExecuteExW(&request) != FALSE;

    if (SUCCEEDED(com))
        ::CoUninitialize();
    return opened;
}

}  // namespace gridwick
