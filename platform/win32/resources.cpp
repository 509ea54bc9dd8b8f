/*
 * Looks up resources carried in the running executable and lists the names of one type in sorted
 * order. Both functions widen the UTF-8 arguments only for the call.
 */
#include "platform/resources.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <algorithm>

namespace platform {

// Module handle 0 throughout: the running executable itself.
std::optional<std::span<const std::byte>> FindEmbeddedResource(std::string_view type,
                                                               std::string_view name)
{
    const HRSRC found = FindResourceW(nullptr, Widen(name).c_str(), Widen(type).c_str());
    if (found == nullptr)
        return std::nullopt;
    const HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr)
        return std::nullopt;
    const DWORD size = SizeofResource(nullptr, found);
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr)
        return std::nullopt;
    // The span points into the loaded executable itself, so the caller frees nothing and it stays
    // valid while the process runs.
    return std::span(static_cast<const std::byte*>(bytes), size);
}

namespace {

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names)
{
    auto& collected = *reinterpret_cast<std::vector<std::string>*>(names);
    // A numbered resource has its number in the pointer, not a string to read: 7 is listed as
    // "#7", a form FindResourceW also accepts.
    if (IS_INTRESOURCE(name))
        collected.push_back(std::string(1, '#').append(std::to_string(ULONG_PTR(name))));
    else
        collected.push_back(Narrow(name));
    return TRUE;
}

} // namespace

std::vector<std::string> EmbeddedResourceNames(std::string_view type)
{
    std::vector<std::string> names;
    EnumResourceNamesW(nullptr, Widen(type).c_str(), CollectName, LONG_PTR(&names));
    std::ranges::sort(names);
    return names;
}

} // namespace platform
