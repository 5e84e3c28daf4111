#pragma once
// Opening outside links: a web page or another app's page, handed to the desktop's opener.
// Only links whose scheme is on an allow-list are opened (by default "https" and the store's
// "market"); anything else is refused and logged. The desktop opener is started with an
// argument vector (no shell), so a link can never become part of a command.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

namespace Taleweave::Platform {

class ILinkOpener {
public:
    virtual ~ILinkOpener() = default;
    // Opens the link; false when it was refused or could not be handed on.
    virtual bool Open(std::string_view url) = 0;
};

// The schemes opened unless told otherwise.
std::vector<std::string> DefaultLinkSchemes();
// The scheme of `url` in lower case ("https" of "HTTPS://x"); empty when it has none.
std::string LinkScheme(std::string_view url);
// Whether `url` may be opened: its scheme is one of `schemes` (case-insensitive), something
// follows the scheme, and it holds no control characters or spaces.
bool IsAllowedLink(std::string_view url, const std::vector<std::string>& schemes);

// Runs `program` (found on PATH, "xdg-open" by default) with the link as its one argument;
// says why it did not in `log`, or the process log when none is given.
class DesktopLinkOpener final : public ILinkOpener {
public:
    explicit DesktopLinkOpener(std::shared_ptr<Logger> log, std::vector<std::string> schemes = DefaultLinkSchemes(),
                               std::string program = "xdg-open");
    bool Open(std::string_view url) override;

private:
    std::shared_ptr<Logger> log_;
    std::vector<std::string> schemes_;
    std::string program_;
};

// Writes each link it would open to the log instead ("Link: " and the link), for runs that
// open no outside program (headless); applies the same allow-list.
class LogLinkOpener final : public ILinkOpener {
public:
    explicit LogLinkOpener(Logger& log, std::vector<std::string> schemes = DefaultLinkSchemes())
        : log_(log), schemes_(std::move(schemes)) {}
    bool Open(std::string_view url) override;

private:
    Logger& log_;
    std::vector<std::string> schemes_;
};

// Keeps what it was asked to open, for tests; applies the same allow-list.
class RecordingLinkOpener final : public ILinkOpener {
public:
    explicit RecordingLinkOpener(std::vector<std::string> schemes = DefaultLinkSchemes())
        : schemes_(std::move(schemes)) {}
    bool Open(std::string_view url) override;
    std::vector<std::string> opened;
    std::vector<std::string> refused;

private:
    std::vector<std::string> schemes_;
};

}  // namespace Taleweave::Platform
