/*
 * Passes text to and from SDL's clipboard, giving failure or no text while the video subsystem is
 * down.
 */
#include "platform/host/clipboard.h"

#include <SDL.h>

namespace Taleweave::Platform {

bool SdlClipboard::SetText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::optional<std::string> SdlClipboard::Text() const {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    // Copied before the free: SDL hands over its buffer, which the caller must release.
    std::string copy(text);
    SDL_free(text);
    return copy;
}

}  // namespace Taleweave::Platform
