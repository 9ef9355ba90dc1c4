// Preloaded into packwright by the kill tests: the process is stopped at the
// call PW_KILL_AT names, never after a delay, so the outcome cannot depend on
// the machine's load.
//   copy:N     in the Nth in-kernel copy, after half of its bytes are written
//   write:N    in the Nth fwrite of over 1 KiB, after half of its bytes are written
//   rename:N   at the Nth rename, before it happens
//   renamed:N  just after the Nth rename has happened
// The signal is PW_KILL_SIGNAL's number, SIGKILL by default: a crash or a
// power cut, with nothing cleaned up. A signal the program catches tests its
// interrupt handling at the same point; should the handler return (the
// program holds the interrupt for later), the call goes on as it would have.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
enum class Call { Copy, Write, Rename, Renamed };

struct Target {
    Call call = Call::Copy;
    long nth = -1;  // -1 when PW_KILL_AT is unset or names no call here
};

Target target() {
    static const Target t = [] {
        Target r;
        const char* at = std::getenv("PW_KILL_AT");
        if (!at) return r;
        static const struct {
            const char* prefix;
            Call call;
        } kCalls[] = {{"copy:", Call::Copy},
                      {"write:", Call::Write},
                      {"rename:", Call::Rename},
                      {"renamed:", Call::Renamed}};
        for (const auto& c : kCalls)
            if (std::strncmp(at, c.prefix, std::strlen(c.prefix)) == 0) {
                r.call = c.call;
                r.nth = std::atol(at + std::strlen(c.prefix));
            }
        return r;
    }();
    return t;
}

// True once: at the Nth call that `calls` counts, when PW_KILL_AT names `call`.
bool due(Call call, long& calls) {
    const Target t = target();
    return t.nth > 0 && t.call == call && ++calls == t.nth;
}

void stop() {
    const char* sig = std::getenv("PW_KILL_SIGNAL");
    const int n = sig ? std::atoi(sig) : SIGKILL;
    std::raise(n);
    if (n == SIGKILL) _exit(128 + SIGKILL);
}
}  // namespace

extern "C" ssize_t copy_file_range(int in, loff_t* inOff, int out, loff_t* outOff, size_t n,
                                   unsigned flags) {
    using Fn = ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned);
    static auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "copy_file_range"));
    static long calls = 0;
    if (due(Call::Copy, calls)) {
        // A short copy is allowed: if the run goes on, the caller copies the rest.
        const ssize_t done = real(in, inOff, out, outOff, n > 1 ? n / 2 : n, flags);
        stop();
        return done;
    }
    return real(in, inOff, out, outOff, n, flags);
}

// Small writes (a header, an index entry) are not counted: the cases stop a
// run in the middle of the bulk of its bytes.
extern "C" size_t fwrite(const void* p, size_t size, size_t count, FILE* f) {
    using Fn = size_t (*)(const void*, size_t, size_t, FILE*);
    static auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fwrite"));
    static long calls = 0;
    if (size == 1 && count > 1024 && due(Call::Write, calls)) {
        const size_t done = real(p, 1, count / 2, f);
        std::fflush(f);
        stop();
        return done;
    }
    return real(p, size, count, f);
}

extern "C" int rename(const char* from, const char* to) {
    using Fn = int (*)(const char*, const char*);
    static auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "rename"));
    static long before = 0, after = 0;
    const bool stopBefore = due(Call::Rename, before);
    const bool stopAfter = due(Call::Renamed, after);
    if (stopBefore) stop();
    const int r = real(from, to);
    if (stopAfter) stop();
    return r;
}
