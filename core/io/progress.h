// How long work reports how far it has come: called after each item with
// the number done and the total.
#pragma once

#include <cstddef>
#include <functional>

namespace pw {

using ProgressFn = std::function<void(size_t done, size_t total)>;

}  // namespace pw
