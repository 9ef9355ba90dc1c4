/*
 * Sets the program directory and placeholder sound path from the executable's path.
 */
#include "app_state.h"

#include "paths.h"

namespace pw {

void setStartupPaths(AppState& state, const std::string& executablePath) {
    state.programDir = dirOf(executablePath);
    state.placeholderPath = state.programDir + "missing.cau";
}

}  // namespace pw
