// How the command line ends when it is interrupted.
#pragma once

namespace pwcli {

// Ctrl+C, a hang-up and a kill request remove the temporary files being
// written and exit with 128 + the signal's number; a file-size limit makes
// writes fail with a message instead of killing the run.
void installInterruptHandlers();

}  // namespace pwcli
