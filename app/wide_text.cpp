/*
 * Converts between narrow and wide text through MultiByteToWideChar and WideCharToMultiByte, each
 * time measuring the length first and then filling. Text meant as UTF-8 falls back to the ANSI
 * code page when strict UTF-8 decoding rejects it. Paths use the ANSI code page only.
 */
#include "wide_text.h"

namespace pw {

namespace {
// ok turns false only when measuring fails. Empty input succeeds and gives an empty string.
std::wstring toWide(UINT codePage, DWORD flags, std::string_view text, bool& ok) {
    ok = true;
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0);
    if (n <= 0) {
        ok = false;
        return {};
    }
    // n counts wide characters with no terminator, since the input length is passed explicitly.
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string toNarrow(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    // On failure the result is empty, which looks the same as empty input.
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}
}  // namespace

std::wstring wideOfUtf8(std::string_view text) {
    bool ok = true;
    // MB_ERR_INVALID_CHARS makes an invalid sequence, such as a lone byte above 0x7F, fail instead
    // of being replaced, and that failure triggers the ANSI retry.
    std::wstring out = toWide(CP_UTF8, MB_ERR_INVALID_CHARS, text, ok);
    if (!ok) out = toWide(CP_ACP, 0, text, ok);
    return out;
}

std::string utf8OfWide(std::wstring_view text) { return toNarrow(CP_UTF8, text); }

std::wstring wideOfPath(std::string_view path) {
    bool ok = true;
    return toWide(CP_ACP, 0, path, ok);
}

std::string pathOfWide(std::wstring_view path) { return toNarrow(CP_ACP, path); }

}  // namespace pw
