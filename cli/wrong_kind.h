// A command given the wrong kind of file (a WAV where the archive goes, a
// CAU sound to verify) says what the file is and which command takes it,
// instead of what a reader of the expected kind made of its bytes.
#pragma once

#include <initializer_list>
#include <string>

#include "console.h"
#include "file_kind.h"

namespace pwcli {

// True, after one message ("COMMAND: " first unless `command` is empty), when `path` begins as a
// kind of file that is none of `takes`. `hint` replaces the usual advice for the kind it is
// ("convert it with wav2cau"). A file of no known kind, or one that cannot be read, is left to the
// command's own reader and its messages. `shown` names the file in the message
// when it is not `path` (stdin read into a file).
bool refuseOtherKind(const std::string& command, const std::string& path,
                     std::initializer_list<pw::FileKind> takes, const Console& console,
                     const std::string& hint = "", const std::string& shown = "");

}  // namespace pwcli
