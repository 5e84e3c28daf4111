#pragma once
// This process's id, and whether another process has ended: what files named after the process
// that wrote them need to tell a live writer's from one left behind.

namespace Taleweave::Platform {

long CurrentProcessId();
// True only when no process of this id exists (one the system does not let us signal, or a
// live one, is not ended).
bool ProcessHasEnded(long pid);

}  // namespace Taleweave::Platform
