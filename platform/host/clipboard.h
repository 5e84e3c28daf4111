#pragma once
// Clipboard: the text the app puts on the system clipboard. In a window it is the desktop's
// own (SDL's clipboard, which needs the window's video subsystem); headless it is kept in the
// process, where an input script reads it back ("expect clipboard ...").

#include <optional>
#include <string>

namespace Taleweave::Platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False when the system did not take the text.
    virtual bool SetText(const std::string& text) = 0;
    // The clipboard's text; none when there is none or it cannot be read.
    virtual std::optional<std::string> Text() const = 0;
};

class MemoryClipboard final : public Clipboard {
public:
    bool SetText(const std::string& text) override {
        text_ = text;
        return true;
    }
    std::optional<std::string> Text() const override { return text_; }

private:
    std::optional<std::string> text_;
};

// SDL's clipboard; SDL's video subsystem must be up while it is used.
class SdlClipboard final : public Clipboard {
public:
    bool SetText(const std::string& text) override;
    std::optional<std::string> Text() const override;
};

}  // namespace Taleweave::Platform
