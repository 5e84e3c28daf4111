#pragma once
// RichText: a story text parsed once into runs of visible characters and markup tags, so that
// a text box can type it out: Reveal(n) shows the first n visible characters with their tags
// balanced and lays out the rest in a transparent colour, so nothing moves while it grows.
//
// Positions and lengths count UTF-16 code units. Whatever has the form of a tag ("<" ... ">"
// without space, tab, CR or LF inside) is markup; there is no tag vocabulary and no escape.
// Reveal never cuts a surrogate pair: a count that falls between its halves shows neither.
// One instance serves one caller at a time: Reveal answers with its own buffer, which the
// next call changes. Typing forward (each count above the last) costs the characters that
// appear and the closing tags still pending, not the whole text each time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Taleweave::Player {

class RichText {
public:
    // A parsed piece of the text.
    class Part {
    public:
        Part(std::int32_t position, std::u16string text) : position(position), text(std::move(text)) {}
        virtual ~Part() = default;
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

        // Appends what is shown of this piece when `count` visible characters are revealed.
        virtual void AppendVisible(std::u16string& buffer, std::int32_t count) const;
        // Appends what is laid out hidden after the revealed characters.
        virtual void AppendHidden(std::u16string& buffer, std::int32_t count) const;

        std::int32_t position;
        const std::u16string text;
    };

    // A maximal run of visible characters between tags; `position` is its first visible index.
    class TextRun final : public Part {
    public:
        TextRun(std::int32_t position, std::u16string text);
        void AppendVisible(std::u16string& buffer, std::int32_t count) const override;
        void AppendHidden(std::u16string& buffer, std::int32_t count) const override;
        const std::int32_t end;
    };

    class CloseTag;

    // A tag not starting with "</"; `position` is the visible index of the character after it.
    class OpenTag final : public Part {
    public:
        OpenTag(std::int32_t position, std::u16string text);
        bool Matches(const CloseTag& close) const;
        const std::int32_t nameLength;  // letters or digits from index 1, before the final ">"
    };

    // A tag starting with "</"; once matched its `position` is its open tag's.
    class CloseTag final : public Part {
    public:
        explicit CloseTag(std::u16string text) : Part(-1, std::move(text)) {}
        bool IsMatched() const { return position >= 0; }
        void MatchTo(const OpenTag& open) { position = open.position; }
    };

    // Marks the hidden tail of a revealed text.
    static constexpr std::u16string_view kHiddenOpen = u"<color=#00000000>";
    static constexpr std::u16string_view kHiddenClose = u"</color>";

    explicit RichText(std::string_view source);
    explicit RichText(std::u16string source);

    std::int32_t VisibleLength() const { return visibleLength_; }
    // All text runs joined, without tags.
    std::string PlainText();
    std::u16string PlainText16();
    // The display text with the first `count` visible characters shown; the source itself for
    // a count of VisibleLength or more, the empty text for a count below 1. The text is this
    // object's own and stays valid until the next Reveal of the same kind.
    const std::string& Reveal(std::int32_t count);
    const std::u16string& Reveal16(std::int32_t count);

    const std::vector<std::unique_ptr<Part>>& Parts() const { return parts_; }

private:
    // A revealed text kept from the last call, laid out as the visible prefix, then the
    // junction (the close tags emitted after the run being typed, and HiddenOpen), then the
    // hidden suffix (the rest of that run, the later runs and HiddenClose).
    template <class String>
    struct Revealed {
        String text;
        std::int32_t count = 0;  // 0: nothing kept
        std::size_t run = 0;     // index in runs_ of the run being typed
        std::size_t shown = 0;   // its units in the prefix
        std::size_t prefixEnd = 0;
        std::size_t junctionEnd = 0;
        std::vector<std::size_t> pending;  // parts of the close tags in the junction, in order
    };

    void Parse();
    template <class String>
    const String& RevealAs(Revealed<String>& revealed, std::int32_t count, const String& source);
    template <class String>
    void Rebuild(Revealed<String>& revealed, std::size_t run, std::size_t shown);
    template <class String>
    void Advance(Revealed<String>& revealed, std::size_t run, std::size_t shown);
    template <class String>
    void AppendJunction(const Revealed<String>& revealed, String& out) const;
    // The run being typed at `count` (1 to VisibleLength - 1) and how much of it shows.
    std::pair<std::size_t, std::size_t> Locate(std::int32_t count) const;

    std::string sourceUtf8_;
    std::u16string source_;
    std::vector<std::unique_ptr<Part>> parts_;
    bool parsed_ = false;
    std::int32_t visibleLength_ = 0;
    bool wellFormed_ = true;               // no surrogate without its other half
    std::vector<std::size_t> runs_;        // the parts that are text runs, in order
    std::vector<std::ptrdiff_t> closeOf_;  // for an open tag, the part of its close tag (-1: none)
    Revealed<std::u16string> revealed16_;
    Revealed<std::string> revealed8_;
};

}  // namespace Taleweave::Player
