// Any bytes as manifest.txt: the parser never fails without naming a line,
// and what it accepts, written back as a manifest, parses to the same ids,
// files, floats, placeholder and collision records.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pw::Result<pw::Manifest> parsed = pw::parseManifest(text, "m.txt");
    if (!parsed.ok()) {
        if (parsed.status.why.rfind("m.txt:", 0) != 0 || !parsed.value.ids.empty() ||
            !parsed.value.collisions.empty())
            std::abort();
        return 0;
    }
    const pw::Manifest& m = parsed.value;
    // The model the manifest stands for, one sound a file.
    pw::Archive a;
    std::vector<std::string> fileOfSound;
    std::map<std::string, size_t> soundOf;
    for (const pw::ManifestId& mi : m.ids) {
        pw::Identifier i;
        i.id = mi.id;
        i.name = mi.name;
        i.attenuation = mi.attenuation;
        i.volume = mi.volume;
        auto [it, added] = soundOf.try_emplace(mi.file, a.sounds.size());
        if (added || mi.file.empty()) {
            it->second = a.sounds.size();
            a.sounds.emplace_back();
            fileOfSound.push_back(mi.file);
        }
        i.sound = it->second;
        a.ids.push_back(i);
    }
    for (const pw::ManifestCollision& c : m.collisions) a.collisions.push_back(c.record);

    const std::string again = pw::writeManifest(a, fileOfSound, {});
    const pw::Result<pw::Manifest> reparsed = pw::parseManifest(again, "again.txt");
    if (!reparsed.ok()) std::abort();
    const pw::Manifest& back = reparsed.value;
    if (back.ids.size() != m.ids.size() || back.collisions.size() != m.collisions.size())
        std::abort();
    for (size_t i = 0; i < m.ids.size(); ++i) {
        const pw::ManifestId &x = m.ids[i], &y = back.ids[i];
        if (x.id != y.id || x.file != y.file || x.placeholder != y.placeholder ||
            x.attenuation != y.attenuation || x.volume != y.volume)
            std::abort();
    }
    for (size_t r = 0; r < m.collisions.size(); ++r)
        if (!(m.collisions[r].record == back.collisions[r].record)) std::abort();
    return 0;
}
