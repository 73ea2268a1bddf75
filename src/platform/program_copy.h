#pragma once
// Telling whether another process is a copy of this program, before a signal goes to it: a process
// id read from a file, or one that merely holds a lock, may belong to any program, and the signal
// that a copy takes as a request would end most others.
#include <sys/types.h>

namespace orvane {

// Whether process `pid` runs this program's executable file. A copy that was started before the
// program was replaced on disk (an upgrade while it ran) counts too: its executable is then a
// deleted file that stood at the path this process was started from. Another user's process, whose
// executable cannot be read, does not count.
bool runs_this_program(pid_t pid);

}  // namespace orvane
