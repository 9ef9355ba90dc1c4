// The pushing thread copies each block into a ring of slots and the workers
// take them in order, one encoder each. Blocks are written strictly from the
// oldest slot, so a worker that finishes early waits for none and the output
// order never depends on timing. The ring holds a few blocks per thread: when
// it is full the pusher waits for the oldest, which bounds the memory.
#include "ima_stream.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pw {

namespace {
// Far beyond any machine this runs on; it keeps a mistyped -j from asking
// for a thread per block of a long sound.
constexpr unsigned kMaxThreads = 256;
// Slots per thread: enough that workers never wait while the pusher writes.
constexpr size_t kSlotsPerThread = 3;
}  // namespace

unsigned imaEncodeThreads(unsigned threads) {
    if (threads == 0) threads = std::thread::hardware_concurrency();
    return std::clamp(threads, 1u, kMaxThreads);
}

struct ImaStreamEncoder::Pool {
    struct Slot {
        std::vector<int16_t> in;
        std::vector<uint8_t> out;
        size_t frames = 0;
        bool done = false;  // under `m`
    };

    Pool(unsigned channels, ImaEncoderSettings settings, unsigned threads)
        : channels(channels), settings(settings), ring(kSlotsPerThread * threads) {
        for (Slot& s : ring) {
            s.in.resize(size_t{kImaGameSamplesPerBlock} * channels);
            s.out.resize(imaGameBlockAlign(channels));
        }
        workers.reserve(threads);
    }

    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        jobs.notify_all();
        for (std::thread& t : workers) t.join();
    }

    Slot& slot(uint64_t n) { return ring[n % ring.size()]; }

    void work() {
        ImaEncoder encoder(channels, settings);
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            jobs.wait(lock, [this] { return stop || taken < queued; });
            if (stop) return;
            Slot& s = slot(taken++);
            lock.unlock();
            encoder.encodeBlock(s.in.data(), s.frames, s.out.data());
            lock.lock();
            s.done = true;
            finished.notify_one();
        }
    }

    // Whether the oldest block not yet written is done; with `wait`, once it is.
    bool oldestDone(bool wait) {
        std::unique_lock<std::mutex> lock(m);
        Slot& s = slot(head);
        if (wait) finished.wait(lock, [&s] { return s.done; });
        return s.done;
    }

    const unsigned channels;
    const ImaEncoderSettings settings;
    std::mutex m;
    std::condition_variable jobs;      // workers wait here for a block
    std::condition_variable finished;  // the pusher waits here for the oldest
    std::vector<Slot> ring;
    uint64_t head = 0;    // the oldest block not yet written; the pusher's own
    uint64_t queued = 0;  // blocks pushed; changed by the pusher under `m`
    uint64_t taken = 0;   // blocks a worker has begun, under `m`
    bool stop = false;    // under `m`
    std::vector<std::thread> workers;
};

ImaStreamEncoder::ImaStreamEncoder(unsigned channels, ImaBlockSink sink, ImaStreamOptions options)
    : channels_(std::clamp(channels, 1u, 2u)),
      threads_(imaBlocksStandAlone(options.settings) ? imaEncodeThreads(options.threads) : 1),
      sink_(std::move(sink)),
      options_(std::move(options)) {
    if (threads_ == 1)
        inline_ = std::make_unique<ImaEncoder>(channels_, options_.settings);
    else
        pool_ = std::make_unique<Pool>(channels_, options_.settings, threads_);
}

ImaStreamEncoder::~ImaStreamEncoder() = default;

Status ImaStreamEncoder::write(const uint8_t* block) {
    if (!failed_.ok()) return failed_;
    failed_ = sink_(block, blockAlign());
    if (failed_.ok() && options_.progress) options_.progress(++written_, options_.blocks);
    return failed_;
}

Status ImaStreamEncoder::writeOldest(bool wait) {
    Pool& p = *pool_;
    while (p.head < p.queued && p.oldestDone(wait)) {
        const Status s = write(p.slot(p.head).out.data());
        ++p.head;
        if (!s.ok()) return s;
    }
    return failed_;
}

Status ImaStreamEncoder::push(const int16_t* interleaved, size_t frames) {
    if (!failed_.ok()) return failed_;
    frames = std::clamp<size_t>(frames, 1, kImaGameSamplesPerBlock);
    if (inline_) {
        std::vector<uint8_t>& block = scratch_;
        block.resize(blockAlign());
        inline_->encodeBlock(interleaved, frames, block.data());
        return write(block.data());
    }
    Pool& p = *pool_;
    // A full ring frees its oldest slot first.
    while (p.queued - p.head == p.ring.size())
        if (Status s = writeOldestOne(); !s.ok()) return s;
    Pool::Slot& s = p.slot(p.queued);
    std::copy_n(interleaved, frames * channels_, s.in.data());
    s.frames = frames;
    {
        std::lock_guard<std::mutex> lock(p.m);
        s.done = false;
        ++p.queued;
    }
    p.jobs.notify_one();
    // Workers start as blocks come, so a short sound starts few.
    if (p.workers.size() < threads_) p.workers.emplace_back([&p] { p.work(); });
    return writeOldest(false);
}

Status ImaStreamEncoder::writeOldestOne() {
    Pool& p = *pool_;
    p.oldestDone(true);
    const Status s = write(p.slot(p.head).out.data());
    ++p.head;
    return s;
}

Status ImaStreamEncoder::finish() {
    if (pool_) return writeOldest(true);
    return failed_;
}

}  // namespace pw
