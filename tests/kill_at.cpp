// Preloaded into packwright by the kill tests: the process stops dead with
// SIGKILL at the point PW_KILL_AT names, as a crash or a power cut would stop
// it, with nothing cleaned up.
//   copy:N    in the Nth in-kernel copy, after half of its bytes are written
//   rename:N  at the Nth rename, before it happens
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// How many calls of `what` may pass before the one that kills; -1 when
// PW_KILL_AT names another call.
long allowed(const char* what) {
    const char* at = std::getenv("PW_KILL_AT");
    const size_t n = std::strlen(what);
    if (!at || std::strncmp(at, what, n) != 0 || at[n] != ':') return -1;
    return std::atol(at + n + 1) - 1;
}

bool due(const char* what, long& calls) {
    static const long copies = allowed("copy"), renames = allowed("rename");
    const long limit = std::strcmp(what, "copy") == 0 ? copies : renames;
    return limit >= 0 && calls++ == limit;
}

void die() {
    std::raise(SIGKILL);
    _exit(137);
}
}  // namespace

extern "C" ssize_t copy_file_range(int in, loff_t* inOff, int out, loff_t* outOff, size_t n,
                                   unsigned flags) {
    using Fn = ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned);
    static auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "copy_file_range"));
    static long calls = 0;
    if (due("copy", calls)) {
        if (n > 1) real(in, inOff, out, outOff, n / 2, flags);
        die();
    }
    return real(in, inOff, out, outOff, n, flags);
}

extern "C" int rename(const char* from, const char* to) {
    using Fn = int (*)(const char*, const char*);
    static auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "rename"));
    static long calls = 0;
    if (due("rename", calls)) die();
    return real(from, to);
}
