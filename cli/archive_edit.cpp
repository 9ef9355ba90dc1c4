#include "archive_edit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "archive_names.h"
#include "archive_writer.h"
#include "paths.h"
#include "platform.h"
#include "printable.h"
#include "sample_names.h"
#include "tpa_verify.h"

namespace pwcli {

namespace {
// The game sets a vocal's 3D minimum distance to this over its attenuation:
// the distance at which a fall-off of that many dB per metre has halved it.
constexpr double kMinDistanceDecibels = 3.0103;

// The only archive whose identifiers' floats the game reads, and its name
// folded as a disk that ignores case compares it.
constexpr const char* kVocalArchive = "Effects.tpa";

std::string numberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// A decimal number, as strtof reads one in the C locale, with nothing around it.
bool parseNumber(const std::string& text, float& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size();
}
}  // namespace

bool openArchiveForEdit(const std::string& archive, const Console& console, ArchiveEdit& out) {
    {
        // The file is closed when `named` goes, before anything is written.
        NamedArchive named;
        if (!openNamedArchive(archive, "", console, named)) return false;
        out.archive = std::move(named.archive);
    }
    out.path = archive;
    const std::string listing = pw::companionListingPath(archive);
    std::error_code ec;
    if (std::filesystem::exists(pw::fsPath(listing), ec)) out.listingPath = listing;
    return true;
}

void reportNotes(const ArchiveEdit& e, pw::EditNotes& notes, const Console& console) {
    // Notes carry names from the listing. Edits of one run may note the same
    // thing (a repeated id) more than once.
    std::vector<std::string> shown;
    for (const std::string& line : notes.lines) {
        if (std::find(shown.begin(), shown.end(), line) != shown.end()) continue;
        shown.push_back(line);
        console.note(pw::printable(e.path + ": " + line));
    }
    notes.lines.clear();
}

int refuseEdit(const ArchiveEdit& e, const std::string& command, const std::string& why,
               const Console& console) {
    console.error(command + ": " + why);
    console.error(command + ": " + e.path + " is unchanged");
    return kExitFailed;
}

int parseVocalOptions(const VocalOptions& opt, const std::string& command, const Console& console,
                      VocalValues& out) {
    struct Field {
        const std::optional<std::string>& text;
        const char* option;
        pw::Status (*check)(float);
        std::optional<pw::FloatBits>& bits;
    };
    const Field fields[] = {
        {opt.attenuation, "--attenuation", pw::checkAttenuation, out.attenuation},
        {opt.volume, "--volume", pw::checkVolume, out.volume}};
    for (const Field& f : fields) {
        if (!f.text) continue;
        float v = 0;
        if (!parseNumber(*f.text, v)) {
            console.error(command + ": " + f.option + " " + *f.text +
                          ": not a number (write it as 0.5 or -6)");
            return kExitUsage;
        }
        if (pw::Status s = f.check(v); !s.ok()) {
            console.error(command + ": " + f.option + " " + *f.text + ": " + s.why +
                          "; nothing was changed");
            return kExitFailed;
        }
        f.bits = pw::bitsOfFloat(v);
    }
    return kExitOk;
}

std::string describeVocal(const VocalValues& v) {
    std::string out;
    if (v.attenuation) {
        const float a = pw::floatOfBits(*v.attenuation);
        out = "attenuation " + numberText(a) + " dB/m";
        if (a == 0)
            out += " (the vocal never fades)";
        else
            out += " (full level within " +
                   numberText(static_cast<float>(kMinDistanceDecibels / a)) + " m)";
    }
    if (v.volume)
        out += (out.empty() ? "" : ", ") + std::string("master volume ") +
               numberText(pw::floatOfBits(*v.volume)) + " dB";
    return out;
}

void noteWhereVocalsCount(const ArchiveEdit& e, const Console& console) {
    if (pw::isEffectsArchive(e.path)) return;
    console.note(pw::printable(e.path) +
                 ": the game reads attenuation and master volume only from " + kVocalArchive +
                 ", for dinosaur vocals; here they are kept but unused");
}

int commitEdit(const ArchiveEdit& e, const std::string& done, const Console& console) {
    pw::ArchiveTarget target;
    target.path = e.path;
    target.listingPath = e.listingPath;
    target.sourcePath = e.path;
    pw::WriteResult r;
    {
        Progress progress(console, e.path, "sounds");
        r = pw::writeArchive(e.archive, target, std::ref(progress));
    }
    if (!r.status.ok()) {
        if (r.archiveReplaced)
            console.error(e.path + ": " + r.status.why);
        else
            console.error(e.path + " is unchanged: " + r.status.why);
        return kExitFailed;
    }
    // The ids the game can ask for (all but the placeholder), and the sounds
    // they play, when some share one.
    const pw::Archive& a = e.archive;
    std::vector<size_t> played;
    for (const pw::Identifier& i : a.ids)
        if (i.id != pw::kPlaceholderId) played.push_back(i.sound);
    const size_t sounds = played.size();
    std::sort(played.begin(), played.end());
    const size_t stored =
        static_cast<size_t>(std::unique(played.begin(), played.end()) - played.begin());
    std::string counts = std::to_string(sounds) + (sounds == 1 ? " sound" : " sounds");
    if (stored != sounds) counts += " (" + std::to_string(stored) + " stored)";
    console.result(e.path + ": " + done + "; " + counts + ", " + std::to_string(r.archiveLength) +
                   " bytes");
    if (e.listingPath) console.result(*e.listingPath);
    return kExitOk;
}

}  // namespace pwcli
