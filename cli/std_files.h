// "-" as a file name: stdin for a caption file, stdout for the one output of
// wav2cau, cau2wav and adpcm. Both in binary mode, so Windows changes no byte.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "status.h"

namespace pwcli {

inline bool isStdName(const std::string& path) { return path == "-"; }

// Reads all of stdin, at most `cap` bytes.
pw::Result<std::string> readStdin(size_t cap);

// What `info -` takes from stdin at most: a long sound.
constexpr size_t kMaxStdinBytes = size_t{1} << 30;

// Copies stdin (at most `cap` bytes) into a temporary file, lets `read` take
// it by its path, and deletes it.
pw::Status readThroughFile(size_t cap, const std::function<void(const std::string& path)>& read);

// Lets `write` make its file under a temporary name, then copies that file to
// stdout and deletes it. So a failed conversion writes no byte to stdout.
pw::Status writeThroughStdout(const std::function<pw::Status(const std::string& path)>& write);

}  // namespace pwcli
