#include "platform/host/sound_messages.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace Taleweave::Platform {

namespace {

// One per process, as ALSA's error handler is.
std::mutex g_mutex;
Logger* g_log = nullptr;
bool g_said = false;

// ALSA's error handler: the first message of the run goes to the log, the rest nowhere. ALSA
// may call it from a sound thread.
void OnAlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
    (void)file;
    (void)line;
    (void)function;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    std::lock_guard lock(g_mutex);
    if (g_said || g_log == nullptr) return;
    g_said = true;
    std::string message = std::string("sound: ALSA says: ") + text;
    if (error != 0) message += std::string(" (") + snd_strerror(error) + ")";
    g_log->Info(message + "; its further messages are left out");
}

}  // namespace

void RouteSoundMessages(Logger* log) {
    {
        std::lock_guard lock(g_mutex);
        g_log = log;
        g_said = false;
    }
    snd_lib_error_set_handler(&OnAlsaMessage);
    // Keeps an ALSOFT_LOGLEVEL of the reader's own.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

void StopRoutingSoundMessages() {
    std::lock_guard lock(g_mutex);
    g_log = nullptr;
}

}  // namespace Taleweave::Platform
