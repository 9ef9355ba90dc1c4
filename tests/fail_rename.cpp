// Preloaded into packwright by a test: every rename onto a listing fails with
// ENOSPC, the one failure that can still come between pack's two renames.
#include <dlfcn.h>

#include <cerrno>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
    static const char kSuffix[] = "_SampleIDs.txt";
    const size_t n = std::strlen(to), k = sizeof kSuffix - 1;
    if (n >= k && std::strcmp(to + n - k, kSuffix) == 0) {
        errno = ENOSPC;
        return -1;
    }
    using RenameFn = int (*)(const char*, const char*);
    static auto real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}
