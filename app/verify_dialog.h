// The archive's problems and notes, as verify finds them, in a list; the
// entry a line names is gone to by a double-click (or Go to entry).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "problem.h"

namespace pw {

// The identifier a line names: its message begins "entry N"; none when it
// names no entry.
std::optional<size_t> entryOfProblem(const Problem& p);

// Shows `found` for `what` (the archive's file name); returns the identifier
// to go to, or none when closed.
std::optional<size_t> showVerifyList(HWND owner, const std::wstring& what, const Problems& found);

}  // namespace pw
