// A whole sound's IMA ADPCM blocks, encoded on several processors and
// written in order. Each block header carries the encoder's state, so a block
// encodes alone and the bytes are those of one encoder on one processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ima_adpcm.h"
#include "progress.h"
#include "status.h"

namespace pw {

// Takes each encoded block, in the sound's order.
using ImaBlockSink = std::function<Status(const uint8_t* block, size_t size)>;

struct ImaStreamOptions {
    // Processors to encode on; 0 takes every one the machine has.
    unsigned threads = 0;
    ImaEncoderSettings settings{};
    // Called with blocks written and `blocks`, on the thread that pushes.
    ProgressFn progress{};
    size_t blocks = 0;  // the sound's blocks in all, for progress
};

// The processors a request for `threads` gets: 0 means all of them, and a
// machine that cannot tell counts as one.
unsigned imaEncodeThreads(unsigned threads);

class ImaStreamEncoder {
public:
    ImaStreamEncoder(unsigned channels, ImaBlockSink sink, ImaStreamOptions options = {});
    // Stops the workers; blocks not yet written are dropped.
    ~ImaStreamEncoder();
    ImaStreamEncoder(const ImaStreamEncoder&) = delete;
    ImaStreamEncoder& operator=(const ImaStreamEncoder&) = delete;

    uint32_t blockAlign() const { return imaGameBlockAlign(channels_); }
    // How many blocks encode at once: 1 when one processor is asked for, or
    // when the settings carry state from block to block (a beam of 1).
    unsigned threads() const { return threads_; }

    // Queues the next block, `frames` interleaved frames (1 to 2049, copied),
    // and writes every block that is done. At most a few blocks per thread
    // wait, so memory stays bounded however long the sound. Once the sink
    // fails, every call returns that failure.
    Status push(const int16_t* interleaved, size_t frames);
    // Writes every block still queued.
    Status finish();

private:
    struct Pool;

    Status write(const uint8_t* block);
    // Writes the blocks done from the oldest on; with `wait`, all of them.
    Status writeOldest(bool wait);
    // Waits for the oldest block and writes it.
    Status writeOldestOne();

    unsigned channels_;
    unsigned threads_;
    ImaBlockSink sink_;
    ImaStreamOptions options_;
    Status failed_ = Status::success();
    size_t written_ = 0;
    std::unique_ptr<ImaEncoder> inline_;  // the one-thread path
    std::vector<uint8_t> scratch_;        // its block
    std::unique_ptr<Pool> pool_;
};

}  // namespace pw
