/*
 * Asks the system for ids; signal 0 delivers nothing and only tests whether the id exists.
 */
#include "platform/core/process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace Taleweave::Platform {

long CurrentProcessId() { return static_cast<long>(::getpid()); }

bool ProcessHasEnded(long pid) {
    // kill takes zero and negative ids for groups, and an id too wide for pid_t would name another
    // process.
    if (pid <= 0 || static_cast<long>(static_cast<pid_t>(pid)) != pid) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace Taleweave::Platform
