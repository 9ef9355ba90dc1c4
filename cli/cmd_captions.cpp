/*
 * Reads, writes and checks the captions of a TPA archive or of one CAU file, as the captions
 * subcommand, in one of four modes: export as one caption sheet, export as SubRip files with
 * optional WAVs, apply a sheet or a folder of SubRip files, or check. runCaptions refuses
 * conflicting options, then open reads the input into an Opened, a list of Entry values, one per
 * sound the game can ask for, with their captions read up front. The exports and the check only
 * read that list; apply parses and checks every block first and writes only when none failed,
 * rewriting a CAU file in place or committing an archive edit. A sound whose captions could not be
 * read makes the exports and the check exit with failure.
 */
#include "cmd_captions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "archive_edit.h"
#include "archive_names.h"
#include "caption_sheet.h"
#include "cau_reader.h"
#include "file_io.h"
#include "paths.h"
#include "platform.h"
#include "printable.h"
#include "sample_names.h"
#include "std_files.h"
#include "text.h"
#include "wav_writer.h"

namespace pwcli {

namespace {
using pw::num;

constexpr const char* kCommand = "captions";
// Lines of one kind that the check names in one sound.
constexpr uint64_t kNamedPerKind = 5;

// The one archive whose captions the game shows.
constexpr const char* kCaptionArchive = "Stream.tpa";

// Formats with a fixed count of decimals; snprintf never writes past the 48-byte buffer. Example:
// fixed(1.84, 1) gives "1.8".
std::string fixed(double v, int digits) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// The extension is matched without regard to case; every other path is taken as an archive.
bool isCauFile(const std::string& path) { return pw::endsWithNoCase(pw::fileNameOf(path), ".cau"); }

// Only the file name is compared, without regard to case, so a Stream.tpa in any folder counts.
bool isCaptionArchive(const std::string& path) {
    return pw::equalsNoCase(pw::fileNameOf(path), kCaptionArchive);
}

// One sound the game can ask for, as a sheet names it.
struct Entry {
    std::string label;  // its name, or 0x and its id
    pw::SampleId id = 0;
    size_t identifier = pw::Archive::npos;  // into the archive's ids; npos for a CAU file
    // For a CAU file these come from its own header; for ids that share a sound and header, they
    // are a copy of the first one's.
    pw::SoundCaptions captions;
};

// The input, read: an archive with its names, or one CAU file.
struct Opened {
    bool cau = false;
    // Holds only the FileSource for a CAU file; its archive and names are filled only for an
    // archive.
    NamedArchive named;  // its src is the CAU file's too
    std::vector<Entry> entries;
    // Makes every mode but apply exit with failure even after doing its work.
    bool unreadable = false;  // some sound's captions could not be read
};

// Returns false only after an error message. For an archive, a sound whose captions cannot be read
// gets a warning and is left out of `entries`, with `unreadable` set; for a CAU file the single
// entry is named by the file, less its extension.
bool open(const std::string& path, const Console& console, Opened& out) {
    out.cau = isCauFile(path);
    if (!out.cau) {
        if (!openNamedArchive(path, "", console, out.named)) return false;
        const pw::Archive& a = out.named.archive;
        // Ids that share a sound through the same header copy share its
        // block: it is read once.
        std::map<std::pair<size_t, pw::CauHeaderBytes>, size_t> readFor;
        for (size_t i = 0; i < a.ids.size(); ++i) {
            // The game plays the last of a repeated id, and never asks for
            // the placeholder by name.
            if (a.ids[i].id == pw::kPlaceholderId || a.find(a.ids[i].id) != i) continue;
            // try_emplace records the index the new entry will take; when the pair was already
            // there, `known` points at the entry made for it first.
            const auto [known, added] =
                readFor.try_emplace({a.ids[i].sound, a.ids[i].header}, out.entries.size());
            if (!added) {
                // Copies the first entry's captions and gives the copy this id's label, id and
                // index.
                Entry e = out.entries[known->second];
                e.label = a.nameOf(i);
                e.id = a.ids[i].id;
                e.identifier = i;
                out.entries.push_back(std::move(e));
                continue;
            }
            pw::Result<pw::SoundCaptions> c = pw::readCaptions(a, i, out.named.src);
            if (!c.ok()) {
                console.warning(pw::printable(path + ": " + c.status.why));
                out.unreadable = true;
                // The key is erased so a later id with the same pair reads again instead of
                // copying whatever entry takes that index next.
                readFor.erase(known);
                continue;
            }
            out.entries.push_back({a.nameOf(i), a.ids[i].id, i, std::move(c.value)});
        }
        return true;
    }
    if (pw::Status s = out.named.src.open(path); !s.ok()) {
        console.error(s.why);
        return false;
    }
    pw::CauRead r = pw::readCau(out.named.src);
    if (!r.ok()) {
        console.error(path + ": " + r.why);
        return false;
    }
    const std::string name = pw::fileNameOf(path);
    Entry e;
    // Drops ".cau"; the id is hashed from the name that remains, so blocks of a sheet must use
    // that name or its hex id.
    e.label = name.substr(0, name.size() - 4);
    e.id = pw::sampleIdOfName(e.label);
    e.captions.lines = std::move(r.info.captions);
    e.captions.hasBlock = r.info.hasCaption();
    e.captions.linesNotKept = r.info.captionLinesNotKept;
    e.captions.seconds = r.info.durationSeconds();
    out.entries.push_back(std::move(e));
    return true;
}

// A plain cast of the --codepage number, with no mapping between them.
pw::CodePage codePageOf(int n) { return static_cast<pw::CodePage>(n); }

// The entry's lines as UTF-8 texts and their times, with a warning where
// what is stored cannot be written as it is.
struct Texts {
    std::vector<std::string> texts;
    std::vector<uint32_t> fifths;
};
// Each line's stored bytes become UTF-8 through the code page and its tag becomes its time in
// fifths; the two vectors stay index for index. A U+FFFD in the converted text is taken to mean a
// stored byte could not be carried, and is warned about per line.
Texts textsOf(const std::string& input, const Entry& e, pw::CodePage page, const Console& console) {
    Texts t;
    for (size_t k = 0; k < e.captions.lines.size(); ++k) {
        const pw::CaptionLine& l = e.captions.lines[k];
        t.texts.push_back(pw::captionBytesAsUtf8(l.text, page));
        t.fifths.push_back(l.tag);
        if (t.texts.back().find("\xEF\xBF\xBD") != std::string::npos)
            console.warning(pw::printable(input + ": " + e.label + ": caption line " + num(k + 1) +
                                          " holds bytes no text can carry; they are written as "
                                          "U+FFFD, which the game cannot show"));
    }
    // Example: 3 lines kept and 2 not gives "only the first 3 of its 5 caption lines are written".
    if (e.captions.linesNotKept)
        console.warning(pw::printable(input + ": " + e.label + ": only the first " +
                                      num(e.captions.lines.size()) + " of its " +
                                      num(e.captions.lines.size() + e.captions.linesNotKept) +
                                      " caption lines are written"));
    return t;
}

pw::Status writeText(const std::string& path, const std::string& text) {
    auto write = [&text](const std::string& target) { return pw::writeWholeFile(target, text); };
    // The standard-stream name goes through writeThroughStdout; any other path is written whole by
    // writeWholeFile.
    return isStdName(path) ? writeThroughStdout(write) : write(path);
}

size_t captionedCount(const Opened& o) {
    return static_cast<size_t>(
        std::count_if(o.entries.begin(), o.entries.end(),
                      [](const Entry& e) { return !e.captions.lines.empty(); }));
}

// The sheet opens with a # line counting captioned sounds, and blocks are separated by one blank
// line. A sound without captions gets an empty block only with --all; the file is written even
// when some sound was unreadable, but the exit code still reports it.
int exportSheet(const CaptionsOptions& opt, const Opened& o, const Console& console) {
    const size_t captioned = captionedCount(o);
    std::string text = "# captions of " + pw::fileNameOf(opt.input) + ": " + num(captioned) +
                       (captioned == 1 ? " captioned sound of " : " captioned sounds of ") +
                       num(o.entries.size()) + "\n";
    bool first = true;
    for (const Entry& e : o.entries) {
        if (e.captions.lines.empty() && !opt.all) continue;
        const Texts t = textsOf(opt.input, e, codePageOf(opt.codepage), console);
        text += (first ? "" : "\n") + pw::sheetBlockText(e.label, t.texts, t.fifths);
        first = false;
    }
    if (pw::Status s = writeText(opt.out, text); !s.ok()) {
        console.error(s.why);
        return kExitFailed;
    }
    // No result line when the sheet went to stdout, where it would mix with the text.
    if (!isStdName(opt.out))
        console.result(opt.out + ": captions of " + num(captioned) + " of " +
                       num(o.entries.size()) + " sounds");
    return o.unreadable ? kExitFailed : kExitOk;
}

// The file name a sound's SubRip file takes: its name where that is a safe
// file name, else its id name.
std::string srtBaseName(const Entry& e) {
    // A label that unsafeNameReason objects to becomes its id name, so a sound's files never take
    // a path from an unusable name.
    return pw::unsafeNameReason(e.label).empty() ? e.label : pw::sampleIdName(e.id);
}

// Makes the folder, checks every target before any is written, then writes each captioned sound's
// .srt and, with --wav, its .wav, stopping at the first write error.
int exportSrt(const CaptionsOptions& opt, Opened& o, const Console& console) {
    std::error_code ec;
    // An existing folder is not an error for create_directories.
    std::filesystem::create_directories(pw::fsPath(opt.srt), ec);
    if (ec) {
        console.error(opt.srt + ": the folder cannot be made: " + ec.message());
        return kExitFailed;
    }
    const std::string dir = pw::withTrailingSeparator(opt.srt);
    // Every file is named first, so an edited one is never half replaced.
    std::vector<const Entry*> chosen;
    for (const Entry& e : o.entries) {
        if (e.captions.lines.empty()) continue;
        for (const char* ext : {".srt", ".wav"}) {
            // The WAV target is checked only when --wav asks for it.
            if (std::string(ext) == ".wav" && !opt.wav) continue;
            const std::string target = dir + srtBaseName(e) + ext;
            if (!opt.force && std::filesystem::exists(pw::fsPath(target), ec)) {
                console.error(target + " is there already; --force replaces it; nothing written");
                return kExitFailed;
            }
        }
        chosen.push_back(&e);
    }
    Progress progress(console, dir, "files");
    size_t done = 0;
    for (const Entry* e : chosen) {
        const Texts t = textsOf(opt.input, *e, codePageOf(opt.codepage), console);
        const std::string base = dir + srtBaseName(*e);
        if (pw::Status s = writeText(base + ".srt", pw::srtText(t.texts, t.fifths)); !s.ok()) {
            console.error(s.why);
            return kExitFailed;
        }
        if (opt.wav) {
            pw::Status s;
            // A CAU input is converted whole from its path; an archive sound is read from its
            // offset and size through the id's sound index, so ids sharing a sound get the same
            // audio under each name.
            if (o.cau) {
                s = pw::cauToWav(opt.input, base + ".wav");
            } else {
                const pw::ArchiveSound& sound =
                    o.named.archive.sounds[o.named.archive.ids[e->identifier].sound];
                s = pw::cauToWav(o.named.src, sound.offset, sound.size, base + ".wav");
            }
            if (!s.ok()) {
                console.error(s.why);
                return kExitFailed;
            }
        }
        // Progress counts sounds written, not files, e.g. 2 of 5 after the second sound's .srt and
        // .wav.
        progress(++done, chosen.size());
    }
    console.result(opt.srt + ": " + num(chosen.size()) +
                   (chosen.size() == 1 ? " SubRip file" : " SubRip files") +
                   (opt.wav ? ", each with its WAV file" : ""));
    return o.unreadable ? kExitFailed : kExitOk;
}

// A block read for an apply, and the file that holds it.
struct Source {
    std::string file;
    pw::SheetBlock block;
};

// The blocks of the sheet, or of each SubRip file of a folder; false after
// messages. Notes of SubRip files name the file.
bool loadBlocks(const std::string& from, const Console& console, std::vector<Source>& out) {
    std::error_code ec;
    // The standard-stream name is never a folder; when the path cannot be inspected, is_directory
    // with an error code gives false and the path is read as a file.
    const bool folder = !isStdName(from) && std::filesystem::is_directory(pw::fsPath(from), ec);
    // Reads at most kMaxCaptionFileBytes from stdin or the file, then decodes the bytes to text;
    // false after an error message.
    auto read = [&console](const std::string& path, std::string& text) {
        pw::Result<std::string> bytes;
        bytes = isStdName(path) ? readStdin(pw::kMaxCaptionFileBytes)
                                : pw::readSmallFile(path, pw::kMaxCaptionFileBytes);
        if (!bytes.ok()) {
            console.error(bytes.status.why + "; nothing written");
            return false;
        }
        pw::Result<std::string> decoded = pw::decodeCaptionFile(bytes.value);
        if (!decoded.ok()) {
            console.error(path + ": " + decoded.status.why + "; nothing written");
            return false;
        }
        text = std::move(decoded.value);
        return true;
    };
    if (!folder) {
        std::string text;
        if (!read(from, text)) return false;
        pw::Result<std::vector<pw::SheetBlock>> blocks = pw::parseCaptionSheet(text);
        if (!blocks.ok()) {
            console.error(pw::printable(from + ": " + blocks.status.why) + "; nothing written");
            return false;
        }
        for (pw::SheetBlock& b : blocks.value) out.push_back({from, std::move(b)});
        return true;
    }
    const std::string dir = pw::withTrailingSeparator(from);
    pw::Result<std::vector<std::string>> names = pw::listMatching(dir, ".srt");
    if (!names.ok()) {
        console.error(names.status.why);
        return false;
    }
    // Sorted so blocks, and so their messages, come in file-name order.
    std::sort(names.value.begin(), names.value.end());
    bool ok = true;
    for (const std::string& name : names.value) {
        const std::string path = dir + name;
        std::string text;
        // A file that cannot be read or decoded stops at once, while a parse error lets every
        // other file still be reported.
        if (!read(path, text)) return false;
        std::vector<std::string> notes;
        pw::Result<std::vector<pw::SheetLine>> lines = pw::parseSrt(text, notes);
        if (!lines.ok()) {
            console.error(pw::printable(path + ": " + lines.status.why));
            ok = false;
            continue;
        }
        for (const std::string& n : notes) console.note(pw::printable(path + ": " + n));
        pw::SheetBlock b;
        // The sound is named by the file name less ".srt", as exportSrt names its files.
        b.label = name.substr(0, name.size() - 4);
        b.lines = std::move(lines.value);
        out.push_back({path, std::move(b)});
    }
    if (!ok) console.error(std::string(kCommand) + ": nothing written");
    return ok;
}

// A sound's new captions, checked.
struct Change {
    size_t entry = 0;
    pw::TimedLines lines;
};

// Any lines not kept count as a change; otherwise texts and times are compared in order. Unchanged
// sounds make no change, which is what leaves an unchanged input as it was byte for byte.
bool sameCaptions(const pw::SoundCaptions& old, const pw::TimedLines& now) {
    if (old.linesNotKept || old.lines.size() != now.texts.size()) return false;
    for (size_t k = 0; k < now.texts.size(); ++k)
        if (old.lines[k].text != now.texts[k] || old.lines[k].tag != now.fifths[k]) return false;
    return true;
}

// Rewrites the CAU at `path`: reads its header through `src`, builds a new head holding `lines`,
// then copies everything past the old headerSize after it into an AtomicOutFile. Example: a
// 10000-byte file with a 64-byte header copies its last 9936 bytes behind the new head. Both open
// handles on the file are closed before commit replaces it.
pw::Status writeCau(const std::string& path, pw::FileSource& src, const pw::TimedLines& lines) {
    pw::CauHeaderBytes own{};
    if (!src.readAt(0, own.data(), own.size())) return pw::Status::failure(path + ": read failed");
    const pw::CauHeader h = pw::decodeCauHeader(own.data());
    const std::vector<uint8_t> head = pw::captionedHead(own, lines.texts, lines.fifths);
    pw::InFile in;
    if (pw::Status s = in.open(path); !s.ok()) return s;
    pw::AtomicOutFile out;
    if (pw::Status s = out.open(path); !s.ok()) return s;
    if (pw::Status s = out.write(head.data(), head.size()); !s.ok()) return s;
    std::vector<uint8_t> buffer(pw::kCopyBufferSize);
    if (pw::Status s = in.seek(h.headerSize); !s.ok()) return s;
    if (pw::Status s = pw::copyBytes(in, out, in.size() - h.headerSize, buffer); !s.ok()) return s;
    in.close();
    src.file().close();
    return out.commit();
}

// Every block is checked before anything is written; errors are all reported and any one leaves
// the input unchanged, and notes are held until no error is found.
int applyCaptions(const CaptionsOptions& opt, Opened& o, const Console& console) {
    std::vector<Source> sources;
    if (!loadBlocks(opt.apply, console, sources)) return kExitFailed;
    pw::LineRules rules;
    rules.round = opt.round;
    rules.ascii = opt.ascii;
    rules.codePage = codePageOf(opt.codepage);

    std::map<pw::SampleId, size_t> entryOf;
    // Maps each entry's id to its index; a CAU file has exactly one entry.
    for (size_t k = 0; k < o.entries.size(); ++k) entryOf[o.entries[k].id] = k;
    std::map<pw::SampleId, std::string> seen;  // where each was named first
    std::vector<Change> changes;
    std::vector<std::string> notes;
    bool failed = false;
    for (const Source& src : sources) {
        const pw::SheetBlock& b = src.block;
        // The place names the file, and the sheet line only when the block carries one.
        const std::string where = src.file + (b.line ? ": line " + num(b.line) : "");
        auto fail = [&](const std::string& why) {
            console.error(pw::printable(why));
            failed = true;
        };
        const pw::SampleId id = pw::sampleIdOfName(b.label);
        const auto at = entryOf.find(id);
        // The reason is chosen in order: a CAU file has only its own sound; the placeholder is
        // never captioned; an id the archive holds but open left out had unreadable captions;
        // otherwise the name is unknown.
        if (at == entryOf.end()) {
            if (o.cau)
                fail(where + ": [" + b.label + "] is not the sound of " + opt.input + " (" +
                     o.entries[0].label + ")");
            else if (id == pw::kPlaceholderId)
                fail(where + ": [" + b.label +
                     "] is the placeholder, which plays for missing sounds; captions are not "
                     "given to it");
            else if (o.named.archive.find(id) != pw::Archive::npos)
                fail(where + ": [" + b.label + "]: its captions cannot be read (see above)");
            else
                fail(where + ": [" + b.label + "]: no sound of " + opt.input +
                     " has this name (sample id 0x" + pw::sampleIdHex(id) + ")");
            continue;
        }
        // A second block for the same id, by name or by hex id, is refused and names where the
        // first one was.
        if (auto [first, added] = seen.try_emplace(id, where); !added) {
            fail(where + ": [" + b.label + "] is named twice, first at " + first->second);
            continue;
        }
        const Entry& e = o.entries[at->second];
        // The sound as the file names it, which is how its author knows it.
        std::vector<std::string> mine;
        pw::Result<pw::TimedLines> lines = pw::prepareSheetLines(b.lines, rules, mine);
        for (const std::string& n : mine)
            notes.push_back(src.file + ": " + n + " (sound " + b.label + ")");
        if (!lines.ok()) {
            fail(src.file + ": " + lines.status.why + " (sound " + b.label + ")");
            continue;
        }
        if (sameCaptions(e.captions, lines.value)) continue;
        changes.push_back({at->second, std::move(lines.value)});
    }
    if (failed) {
        console.error(std::string(kCommand) + ": " + opt.input + " is unchanged");
        return kExitFailed;
    }
    for (const std::string& n : notes) console.note(pw::printable(n));
    if (changes.empty()) {
        console.result(opt.input + ": no captions changed; it is unchanged");
        return kExitOk;
    }
    const std::string done =
        "new captions for " + num(changes.size()) + (changes.size() == 1 ? " sound" : " sounds");
    // A CAU file has one entry, so the only change is its own.
    if (o.cau) {
        if (pw::Status s = writeCau(opt.input, o.named.src, changes[0].lines); !s.ok()) {
            console.error(s.why + "; " + opt.input + " is unchanged");
            return kExitFailed;
        }
        console.result(opt.input + ": " + done);
        return kExitOk;
    }
    ArchiveEdit edit;
    edit.path = opt.input;
    // The archive model moves into the edit, while `src` stays open for setCaptions to read from
    // and is closed only once all changes are made.
    edit.archive = std::move(o.named.archive);
    pw::EditNotes editNotes;
    for (const Change& c : changes) {
        const Entry& e = o.entries[c.entry];
        if (pw::Status s = pw::setCaptions(edit.archive, e.identifier, c.lines.texts,
                                           c.lines.fifths, o.named.src, editNotes);
            !s.ok())
            return refuseEdit(edit, kCommand, s.why, console);
    }
    o.named.src.file().close();
    const std::string listing = pw::companionListingPath(opt.input);
    std::error_code ec;
    // A listing is named only when one is already beside the archive.
    if (std::filesystem::exists(pw::fsPath(listing), ec)) edit.listingPath = listing;
    reportNotes(edit, editNotes, console);
    // The captions are still written into any other archive; the note only says the game will not
    // show them.
    if (!isCaptionArchive(opt.input))
        console.note(pw::printable(opt.input) + ": the game shows captions only from " +
                     kCaptionArchive);
    return commitEdit(edit, done, console);
}

// Gathers findings per captioned sound: empty lines, lines too fast to read, lines not kept, and
// captions that outlast the sound, plus one for captions outside Stream.tpa. Exits with failure on
// any finding or unreadable sound.
int checkCaptions(const CaptionsOptions& opt, const Opened& o, const Console& console) {
    std::vector<std::string> found;
    const size_t captioned = captionedCount(o);
    if (!o.cau && captioned && !isCaptionArchive(opt.input))
        found.push_back(num(captioned) + (captioned == 1 ? " sound has" : " sounds have") +
                        " captions, but the game shows captions only from " + kCaptionArchive);
    for (const Entry& e : o.entries) {
        const std::vector<pw::CaptionLine>& lines = e.captions.lines;
        if (lines.empty()) continue;
        uint64_t total = 0;
        // A few lines of each kind are named; the rest of a sound's are counted.
        uint64_t empty = 0, fast = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const pw::CaptionLine& l = lines[k];
            // The tags are summed in fifths; an empty line still counts toward the time shown.
            total += l.tag;
            const std::string line = e.label + ": caption line " + num(k + 1);
            if (l.text.empty()) {
                // Each kind is counted in full but only the first five are named: 7 empty lines
                // give 5 lines and "and 2 more empty lines".
                if (++empty <= kNamedPerKind)
                    found.push_back(line + " is empty: nothing shows for " + fixed(l.seconds(), 1) +
                                    " s");
                continue;
            }
            // Characters are counted as stored bytes. Example: 30 at --cps 15 need 2.0 s, so a
            // line shown for 1.8 s is named; the 1e-9 keeps an exact match from counting through
            // rounding.
            const double needs = static_cast<double>(l.text.size()) / opt.cps;
            if (l.seconds() + 1e-9 < needs && ++fast <= kNamedPerKind)
                found.push_back(line + ": " + num(l.text.size()) + " characters in " +
                                fixed(l.seconds(), 1) + " s; reading them at " + fixed(opt.cps, 0) +
                                " a second takes " + fixed(needs, 1) + " s");
        }
        if (empty > kNamedPerKind)
            found.push_back(e.label + ": and " + num(empty - kNamedPerKind) + " more empty lines");
        if (fast > kNamedPerKind)
            found.push_back(e.label + ": and " + num(fast - kNamedPerKind) +
                            " more lines too fast to read");
        if (e.captions.linesNotKept)
            found.push_back(e.label + ": " + num(e.captions.linesNotKept) +
                            " more caption lines than any voice-over has, not checked");
        // Summed fifths over kFifthsPerSecond give the seconds shown, compared with the sound's
        // length with the same small slack.
        const double shown = static_cast<double>(total) / pw::kFifthsPerSecond;
        if (shown > e.captions.seconds + 1e-9)
            found.push_back(e.label + ": the captions last " + fixed(shown, 1) +
                            " s, longer than the sound's " + fixed(e.captions.seconds, 3) + " s");
    }
    for (const std::string& f : found) console.result(pw::printable(opt.input + ": " + f));
    console.result(opt.input + ": " + num(found.size()) +
                   (found.size() == 1 ? " finding" : " findings") + " in " + num(captioned) +
                   (captioned == 1 ? " captioned sound" : " captioned sounds"));
    return found.empty() && !o.unreadable ? kExitOk : kExitFailed;
}
}  // namespace

// CLI11 fills `opt` from the command line; --codepage takes only 1251 or 1252 and --cps only a
// positive number.
void setupCaptions(CLI::App& cmd, CaptionsOptions& opt) {
    cmd.footer(
        "Without --apply, --srt or --check, writes the captions of every captioned\n"
        "sound as one UTF-8 text file (stdout unless -o FILE). A block starts with\n"
        "[NAME], or [0x and eight hex digits] where the name is unknown; each of its\n"
        "lines is the time the line shows in seconds, a space and the text. Blank lines\n"
        "and lines starting with # are ignored:\n"
        "\n"
        "  [VA24]\n"
        "  2.0 Welcome to Isla Sorna.\n"
        "  2.8 Please keep your hands inside the vehicle.\n"
        "\n"
        "--apply FILE gives each sound the file names those captions, in place and\n"
        "nothing else: an empty block removes them, a sound not named keeps its own,\n"
        "and an id that shares its sound with others gets a copy of its own. Times are\n"
        "positive multiples of 0.2 s (--round rounds them); text follows wav2cau's\n"
        "rules (--ascii folds it). On any error nothing is written. An unchanged file\n"
        "leaves the archive byte for byte as it was.\n"
        "\n"
        "--srt DIR writes DIR/NAME.srt for each captioned sound, its lines back to back\n"
        "from 0 (--wav adds DIR/NAME.wav for a subtitle editor's waveform); --apply DIR\n"
        "reads them back: a cue lasts until the next one starts, so gaps and overlaps\n"
        "move and are reported, and formatting tags are removed.\n"
        "\n"
        "--codepage 1252 or 1251 stores letters past ASCII in that code page, for a\n"
        "translated game; the English game shows printable ASCII only.\n"
        "\n"
        "--check reports captions that outlast their sound, lines too fast to read\n"
        "(--cps), empty lines, and captions outside Stream.tpa, the one archive whose\n"
        "captions the game shows; exit 1 when it finds any.\n"
        "\n"
        "  packwright captions Stream.tpa -o captions.txt\n"
        "  packwright captions Stream.tpa --apply captions.txt --round\n"
        "  packwright captions Stream.tpa --srt subs --wav\n"
        "  packwright captions Stream.tpa --apply subs\n"
        "  packwright captions Stream.tpa --check");
    cmd.add_option("ARCHIVE", opt.input, "TPA archive, or one CAU file (NAME.cau)")->required();
    cmd.add_option("-o,--output", opt.out,
                   "Write the caption file here (- writes stdout, the default)")
        ->type_name("FILE");
    cmd.add_flag("--all", opt.all, "Write an empty block for each sound without captions too");
    cmd.add_option("--apply", opt.apply,
                   "Apply this caption file (- reads stdin) or folder of .srt files")
        ->type_name("FILE");
    cmd.add_flag("--round", opt.round, "Round times to the nearest 0.2 s");
    cmd.add_flag("--ascii", opt.ascii, "Replace typographic characters with ASCII");
    cmd.add_option("--codepage", opt.codepage, "Store text past ASCII in code page 1251 or 1252")
        ->type_name("N")
        ->check(CLI::IsMember({1251, 1252}));
    cmd.add_option("--srt", opt.srt, "Write one SubRip file per captioned sound into DIR")
        ->type_name("DIR");
    cmd.add_flag("--wav", opt.wav, "With --srt: each sound as a WAV file beside its .srt");
    cmd.add_flag("--force", opt.force, "With --srt: replace files already there");
    cmd.add_flag("--check", opt.check, "Report captions the game cannot show well; change nothing");
    cmd.add_option("--cps", opt.cps, "With --check: characters a second a reader keeps up with")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
}

int runCaptions(const CaptionsOptions& opt, const Console& console) {
    // Each non-empty path and the check flag add one, so --apply with --check gives 2 and is
    // refused.
    const int modes = !opt.apply.empty() + !opt.srt.empty() + opt.check;
    auto usage = [&console](const std::string& why) {
        console.error(std::string(kCommand) + ": " + why);
        return kExitUsage;
    };
    // All usage errors are found before the input is opened, so none of them reads or writes a
    // file.
    if (modes > 1) return usage("give one of --apply, --srt and --check");
    if (opt.wav && opt.srt.empty()) return usage("--wav goes with --srt DIR");
    if (opt.force && opt.srt.empty()) return usage("--force goes with --srt DIR");
    if ((opt.round || opt.ascii) && opt.apply.empty())
        return usage("--round and --ascii go with --apply");
    // --all belongs only to the sheet export, the mode left when none is given.
    if (opt.all && modes) return usage("--all goes with the caption file an export writes");
    Opened o;
    if (!open(opt.input, console, o)) return kExitFailed;
    if (!opt.apply.empty()) return applyCaptions(opt, o, console);
    if (opt.check) return checkCaptions(opt, o, console);
    if (!opt.srt.empty()) return exportSrt(opt, o, console);
    return exportSheet(opt, o, console);
}

}  // namespace pwcli
