#include "archive_writer.h"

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

    // The index goes in last, once the copies from files have given their
    // headers; its place is reserved.
    std::vector<uint8_t> buffer(kCopyBufferSize, 0);
    for (uint64_t left = indexLength; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        if (Status s = out.write(buffer.data(), n); !s.ok()) return fail(s);
        left -= n;
    }
    std::vector<CauHeaderBytes> heads(a.sounds.size());
    uint64_t written = indexLength;
    const size_t n = order.size();
    for (size_t k = 0; k < n;) {
        if (cancelRequested(cancel)) return fail(cancelled(target));
        const ArchiveSound& s = a.sounds[order[k]];
        if (s.origin == SoundOrigin::Placeholder) {
            const PlaceholderImage& image = placeholderImage();
            if (Status st = out.write(image.data(), s.size); !st.ok()) return fail(st);
            std::copy_n(image.begin(), kCauHeaderSize, heads[order[k]].begin());
            written += s.size;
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
            if (Status st = appendWholeFile(s.path, s.size, head.data(), head.size(), out, buffer);
                !st.ok())
                return fail(st);
            if (check)
                if (std::string why = check(s, &head); !why.empty()) r.refused.push_back(why);
            written += s.size;
            out.writeBehind(written);
            ++k;
            if (progress) progress(k, n);
            continue;
        }
        // A sound with new leading bytes writes them, then copies the rest.
        if (!s.lead.empty()) {
            if (Status st = out.write(s.lead.data(), s.lead.size()); !st.ok()) return fail(st);
            written += s.lead.size();
        }
        // Sounds that lie back to back in the old archive are copied as one
        // run, in stretches that go on to disk as they are done.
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
            if (Status st = copyBytes(old, out, stretch, buffer); !st.ok()) return fail(st);
            old.dropCached(at, at + stretch);
            at += stretch;
            written += stretch;
            out.writeBehind(written);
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
    // Windows will not rename over a file that is still open.
    old.close();
    if (!r.refused.empty()) return r;  // the temporary files go with `out` and `list`

    for (const CollisionRecord& c : a.collisions) {
        const CollisionBytes b = encodeCollision(c);
        if (Status s = out.write(b.data(), b.size()); !s.ok()) return fail(s);
    }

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
