// Which of the project's kinds of file a file is, by its first bytes alone:
// a WAV file, a CAU sound, a TPA archive or a listing. Each format says how
// it begins where it is described; this only asks them in turn, so that a
// command given the wrong kind of file can say what it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pw {

enum class FileKind { Other, Wav, Cau, Archive, Listing };

// The bytes sniffFileKind looks at, at most.
constexpr size_t kSniffBytes = 24;

FileKind sniffFileKind(const uint8_t* bytes, size_t count);

// The kind of the file at `path`; Other also when it cannot be read, so the
// caller's own open reports that.
FileKind sniffFileKind(const std::string& path);

// "a WAV file", "a CAU sound", "a TPA archive", "a listing"; "" for Other.
std::string_view kindName(FileKind kind);

}  // namespace pw
