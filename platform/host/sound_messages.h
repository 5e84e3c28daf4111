#pragma once
// The sound libraries' own messages. ALSA writes its complaints (no sound card, no such
// device, ...) straight to the standard error, several lines each time a sound output is
// tried; OpenAL Soft adds its own. Routed here, a run shows at most one info line for them on
// `log` (the first message ALSA gives), whatever sound output the app then finds or not.
// OpenAL Soft's own lines stay off unless ALSOFT_LOGLEVEL asks for them. Call it before any
// sound output is opened; `log` must outlive the messages (the host's does), and
// StopRoutingSoundMessages (the host's end) drops the messages that come later.

#include "platform/core/log.h"

namespace Taleweave::Platform {

void RouteSoundMessages(Logger* log);
void StopRoutingSoundMessages();

}  // namespace Taleweave::Platform
