#include "archive_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "file_io.h"
#include "placeholder.h"
#include "sample_names.h"
#include "text.h"

namespace pw {

namespace {
Status tooLong(uint64_t total) {
    return Status::failure("the archive would be " + num(total) +
                           " bytes, more than the 4,294,967,295 its format can describe");
}

Status cancelled(const ArchiveTarget& target) {
    return Status::failure("cancelled; " + target.path + " is unchanged", kCancelledCode);
}

// The sounds' bytes, old and new, meet in one buffer that goes out in writes
// that start and end on multiples of its size: the page cache takes those far
// faster than a short write beside every sound, or a copy that ends inside a
// page.
class Staging {
public:
    Staging(AtomicOutFile& out, uint64_t at)
        : out_(out), base_(at), storage_(kCopyBufferSize + kPageBytes), chunk_(storage_.data()) {}

    uint64_t at() const { return base_ + fill_; }

    Status put(const uint8_t* p, size_t n) {
        while (n > 0) {
            const size_t k = std::min(n, room());
            std::copy_n(p, k, chunk_ + fill_);
            fill_ += k;
            p += k;
            n -= k;
            if (room() == 0)
                if (Status s = flush(); !s.ok()) return s;
        }
        return Status::success();
    }

    // The next n bytes of `in`, read straight into the buffer.
    Status take(InFile& in, uint64_t n) {
        while (n > 0) {
            // Copies whose source and destination lie a few bytes apart
            // within a page run several times slower (the processor takes
            // each load for one that depends on an earlier store), so an
            // empty buffer starts half a page away from the input's bytes.
            if (fill_ == 0) {
                const uint64_t from = reinterpret_cast<uintptr_t>(storage_.data());
                chunk_ = storage_.data() + (kPageBytes / 2 + in.position() - from) % kPageBytes;
            }
            const size_t k = static_cast<size_t>(std::min<uint64_t>(n, room()));
            if (in.read(chunk_ + fill_, k) != k)
                return Status::failure(
                    in.path() + (in.failed() ? ": read failed: " + std::string(strerror(errno))
                                             : ": ended early; it changed "
                                               "while it was read"));
            fill_ += k;
            n -= k;
            if (room() == 0)
                if (Status s = flush(); !s.ok()) return s;
        }
        return Status::success();
    }

    Status flush() {
        if (fill_ == 0) return Status::success();
        if (Status s = out_.write(chunk_, fill_); !s.ok()) return s;
        base_ += fill_;
        fill_ = 0;
        out_.writeBehind(base_);
        return Status::success();
    }

    // Bytes that others wrote to the file after a flush.
    void skip(uint64_t n) { base_ += n; }

private:
    static constexpr uint64_t kPageBytes = 4096;
    size_t room() const { return kCopyBufferSize - fill_ - (base_ % kCopyBufferSize); }

    AtomicOutFile& out_;
    uint64_t base_;  // where chunk_[0] goes in the file
    size_t fill_ = 0;
    std::vector<uint8_t> storage_;
    uint8_t* chunk_;
};
}  // namespace

std::string listingText(const Archive& a) {
    std::string out;
    bool placeholderSkipped = false;
    for (const Identifier& i : a.ids) {
        // The listing has no line for the placeholder.
        if (i.id == kPlaceholderId && !placeholderSkipped) {
            placeholderSkipped = true;
            continue;
        }
        out += listingLine(i.name.value_or(sampleIdName(i.id)));
    }
    return out;
}

WriteResult writeArchive(const Archive& a, const ArchiveTarget& target, const ProgressFn& progress,
                         const SoundCheck& check, const CancelFlag* cancel) {
    WriteResult r;
    auto fail = [&r](Status s) {
        r.status = std::move(s);
        return r;
    };

    // Each sound some identifier plays, once, in the model's order.
    std::vector<size_t> order;
    std::vector<uint64_t> placedAt(a.sounds.size(), 0);
    std::vector<bool> used(a.sounds.size(), false);
    for (const Identifier& i : a.ids) used.at(i.sound) = true;
    const uint64_t indexLength = tpaEntryAt(a.ids.size());
    uint64_t offset = indexLength;
    bool fromArchive = false;
    for (size_t s = 0; s < a.sounds.size(); ++s) {
        if (!used[s]) continue;
        order.push_back(s);
        placedAt[s] = offset;
        offset += a.sounds[s].size;
        fromArchive = fromArchive || a.sounds[s].origin == SoundOrigin::Archive;
    }
    const uint64_t collisionsAt = offset;
    const uint64_t total = collisionsAt + uint64_t{kCollisionRecordSize} * a.collisions.size();
    if (total > kMaxArchiveLength) return fail(tooLong(total));

    InFile old;
    if (fromArchive)
        if (Status s = old.open(target.sourcePath); !s.ok()) return fail(s);
    // The listing's temporary file is made first: what could stop it stops
    // the write before anything large is written.
    AtomicOutFile list;
    if (target.listingPath)
        if (Status s = list.open(*target.listingPath); !s.ok()) return fail(s);
    AtomicOutFile out;
    if (Status s = out.open(target.path); !s.ok()) return fail(s);

    // Writes of its own size, from the start of the file.
    out.unbuffered();
    // The index goes in last, once the copies from files have given their
    // headers; its place is reserved.
    Staging staging(out, 0);
    const std::vector<uint8_t> zeros(static_cast<size_t>(indexLength), 0);
    if (Status s = staging.put(zeros.data(), zeros.size()); !s.ok()) return fail(s);
    std::vector<uint8_t> buffer;
    std::vector<CauHeaderBytes> heads(a.sounds.size());
    // The old bytes copied go from the cache a large stretch at a time: one
    // call per sound would cost more than the copy of a short one.
    uint64_t dropFrom = 0, dropTo = 0;
    auto dropCopied = [&old, &dropFrom, &dropTo](uint64_t from, uint64_t to) {
        if (from < dropTo || from - dropTo > kCopyBufferSize ||
            to - dropFrom >= kWriteBehindBytes) {
            old.dropCached(dropFrom, dropTo);
            dropFrom = from;
        }
        dropTo = to;
    };
    const size_t n = order.size();
    for (size_t k = 0; k < n;) {
        if (cancelRequested(cancel)) return fail(cancelled(target));
        const ArchiveSound& s = a.sounds[order[k]];
        if (s.origin == SoundOrigin::Placeholder) {
            const PlaceholderImage& image = placeholderImage();
            if (Status st = staging.put(image.data(), s.size); !st.ok()) return fail(st);
            std::copy_n(image.begin(), kCauHeaderSize, heads[order[k]].begin());
            ++k;
            if (progress) progress(k, n);
            continue;
        }
        if (s.origin == SoundOrigin::File) {
            // Once one is refused nothing more is copied; the rest are only named.
            if (!r.refused.empty()) {
                if (std::string why = check(s, nullptr); !why.empty()) r.refused.push_back(why);
                ++k;
                continue;
            }
            CauHeaderBytes& head = heads[order[k]];
            if (Status st = staging.flush(); !st.ok()) return fail(st);
            if (Status st = appendWholeFile(s.path, s.size, head.data(), head.size(), out, buffer);
                !st.ok())
                return fail(st);
            staging.skip(s.size);
            if (check)
                if (std::string why = check(s, &head); !why.empty()) r.refused.push_back(why);
            out.writeBehind(staging.at());
            ++k;
            if (progress) progress(k, n);
            continue;
        }
        // A sound with new leading bytes writes them, then copies the rest.
        if (!s.lead.empty())
            if (Status st = staging.put(s.lead.data(), s.lead.size()); !st.ok()) return fail(st);
        // Sounds that lie back to back in the old archive are copied as one
        // run, in stretches.
        const uint64_t runStart = s.offset + s.replaced;
        size_t end = k + 1;
        uint64_t runEnd = s.sourceEnd();
        while (end < n && a.sounds[order[end]].origin == SoundOrigin::Archive &&
               a.sounds[order[end]].lead.empty() && a.sounds[order[end]].offset == runEnd)
            runEnd += a.sounds[order[end++]].size;
        if (!rangeInside(runStart, runEnd - runStart, old.size()))
            return fail(Status::failure(
                target.sourcePath + ": a sound at " + num(s.offset) +
                " lies past the end of the file; remove the ids that play it first"));
        if (Status st = old.seek(runStart); !st.ok()) return fail(st);
        for (uint64_t at = runStart; at < runEnd;) {
            if (cancelRequested(cancel)) return fail(cancelled(target));
            const uint64_t stretch = std::min(runEnd - at, kWriteBehindBytes);
            if (Status st = staging.take(old, stretch); !st.ok()) return fail(st);
            dropCopied(at, at + stretch);
            at += stretch;
            // Progress counts the sounds copied whole.
            const size_t before = k;
            while (k < end && a.sounds[order[k]].sourceEnd() <= at) ++k;
            if (progress && k > before) progress(k, n);
        }
        // A run of empty sounds copies nothing.
        if (k < end) {
            k = end;
            if (progress) progress(k, n);
        }
    }
    old.dropCached(dropFrom, dropTo);
    // Windows will not rename over a file that is still open.
    old.close();
    if (!r.refused.empty()) return r;  // the temporary files go with `out` and `list`

    for (const CollisionRecord& c : a.collisions) {
        const CollisionBytes b = encodeCollision(c);
        if (Status s = staging.put(b.data(), b.size()); !s.ok()) return fail(s);
    }
    if (Status s = staging.flush(); !s.ok()) return fail(s);

    TpaHeader header;
    header.entryCount = static_cast<uint32_t>(n);
    header.headerLength = kTpaHeaderSize;
    header.headerReserved = static_cast<uint32_t>(a.collisions.size());
    header.archiveLength = static_cast<uint32_t>(collisionsAt);
    header.entryCount2 = static_cast<uint32_t>(a.ids.size());
    std::vector<uint8_t> index;
    index.reserve(static_cast<size_t>(indexLength));
    const TpaHeaderBytes hb = encodeTpaHeader(header);
    index.insert(index.end(), hb.begin(), hb.end());
    for (const Identifier& i : a.ids) {
        TpaEntry e;
        e.sampleId = i.id;
        e.fileOffset = static_cast<uint32_t>(placedAt[i.sound]);
        e.fileSize = a.sounds[i.sound].size;
        e.reserved1 = i.attenuation;
        e.reserved2 = i.volume;
        e.cauHeader = i.headerFromSound ? heads[i.sound] : i.header;
        const TpaEntryBytes eb = encodeTpaEntry(e);
        index.insert(index.end(), eb.begin(), eb.end());
    }
    if (Status s = out.seek(0); !s.ok()) return fail(s);
    if (Status s = out.write(index.data(), index.size()); !s.ok()) return fail(s);

    if (target.listingPath) {
        const std::string text = listingText(a);
        if (Status s = list.write(text.data(), text.size()); !s.ok()) return fail(s);
    }
    // The last moment to stop: after this the new files replace the old.
    if (cancelRequested(cancel)) return fail(cancelled(target));
    PairCommit c = commitArchiveAndListing(out, target.listingPath ? &list : nullptr);
    r.archiveReplaced = c.archiveReplaced;
    if (!c.status.ok()) return fail(c.status);
    r.archiveLength = total;
    return r;
}

}  // namespace pw
