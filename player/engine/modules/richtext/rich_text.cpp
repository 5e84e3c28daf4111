#include "player/engine/modules/richtext/rich_text.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "player/engine/modules/richtext/utf16.h"

namespace Taleweave::Player {
namespace {

bool IsTagBreaker(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

std::int32_t Size(const std::u16string& text) { return static_cast<std::int32_t>(text.size()); }

std::int32_t NameLength(const std::u16string& tag) {
    if (tag.size() < 3) return 0;
    std::int32_t n = 0;
    for (std::size_t i = 1; i + 1 < tag.size() && u_isalnum(tag[i]); ++i) ++n;
    return n;
}

}  // namespace

void RichText::Part::AppendVisible(std::u16string& buffer, std::int32_t count) const {
    if (position < count) buffer += text;
}

void RichText::Part::AppendHidden(std::u16string& /*buffer*/, std::int32_t /*count*/) const {}

RichText::TextRun::TextRun(std::int32_t position, std::u16string text)
    : Part(position, std::move(text)), end(position + Size(this->text)) {}

void RichText::TextRun::AppendVisible(std::u16string& buffer, std::int32_t count) const {
    const std::int32_t k = count - position;
    if (k <= 0) return;
    const std::int32_t length = Size(text);
    if (length < k) {
        buffer += text;
        return;
    }
    auto cut = static_cast<std::size_t>(k);
    // Hold a surrogate pair back until both halves are due.
    if (cut < text.size() && IsLowSurrogate(text[cut]) && IsHighSurrogate(text[cut - 1])) --cut;
    buffer.append(text, 0, cut);
}

void RichText::TextRun::AppendHidden(std::u16string& buffer, std::int32_t count) const {
    if (end <= count) return;
    const std::int32_t length = Size(text);
    const std::int32_t a = std::min(end - count, length);
    auto start = static_cast<std::size_t>(length - a);
    if (start > 0 && start < text.size() && IsLowSurrogate(text[start]) && IsHighSurrogate(text[start - 1])) --start;
    buffer.append(text, start);
}

RichText::OpenTag::OpenTag(std::int32_t position, std::u16string text)
    : Part(position, std::move(text)), nameLength(NameLength(this->text)) {}

bool RichText::OpenTag::Matches(const CloseTag& close) const {
    const auto length = static_cast<std::size_t>(std::max<std::int32_t>(nameLength, Size(close.text) - 3));
    const std::u16string_view own = std::u16string_view(text).substr(1);
    const std::u16string_view other = std::u16string_view(close.text).substr(2);
    return own.substr(0, length) == other.substr(0, length);
}

RichText::RichText(std::string_view source) : sourceUtf8_(source), source_(ToUtf16(source)) { Parse(); }

RichText::RichText(std::u16string source) : sourceUtf8_(ToUtf8(source)), source_(std::move(source)) { Parse(); }

void RichText::Parse() {
    if (source_.empty()) return;
    try {
        const std::size_t length = source_.size();
        std::size_t start = 0;
        std::size_t searchFrom = 0;
        while (start < length) {
            const std::size_t lt = source_.find(u'<', searchFrom);
            const std::size_t gt = lt == std::u16string::npos ? lt : source_.find(u'>', lt + 1);
            if (gt == std::u16string::npos) {
                parts_.push_back(std::make_unique<TextRun>(visibleLength_, source_.substr(start)));
                visibleLength_ += static_cast<std::int32_t>(length - start);
                break;
            }
            searchFrom = lt + 1;
            if (std::any_of(source_.begin() + static_cast<std::ptrdiff_t>(lt) + 1,
                            source_.begin() + static_cast<std::ptrdiff_t>(gt), IsTagBreaker)) {
                continue;  // this "<" opens no tag and stays in the pending text
            }
            if (start < lt) {
                parts_.push_back(std::make_unique<TextRun>(visibleLength_, source_.substr(start, lt - start)));
                visibleLength_ += static_cast<std::int32_t>(lt - start);
            }
            std::u16string tag = source_.substr(lt, gt - lt + 1);
            start = gt + 1;
            // A further "<" inside a tag belongs to it: the next tag is searched after this one,
            // so no character is ever part of two pieces.
            searchFrom = start;
            if (tag[1] == u'/') {
                parts_.push_back(std::make_unique<CloseTag>(std::move(tag)));
            } else {
                parts_.push_back(std::make_unique<OpenTag>(visibleLength_, std::move(tag)));
            }
        }
        // Later open tags are served first, so nested tags of one name pair innermost first.
        for (std::size_t i = parts_.size(); i-- > 0;) {
            const auto* open = dynamic_cast<const OpenTag*>(parts_[i].get());
            if (open == nullptr) continue;
            for (std::size_t j = i + 1; j < parts_.size(); ++j) {
                auto* close = dynamic_cast<CloseTag*>(parts_[j].get());
                if (close != nullptr && !close->IsMatched() && open->Matches(*close)) {
                    close->MatchTo(*open);
                    break;
                }
            }
        }
        buffer_.reserve(source_.size() + HiddenOpen.size() + HiddenClose.size());
        parsed_ = true;
    } catch (...) {
        parts_.clear();
        visibleLength_ = 0;
    }
}

std::u16string RichText::PlainText16() {
    if (visibleLength_ <= 0 || !parsed_) return {};
    try {
        buffer_.clear();
        for (const auto& part : parts_) {
            if (dynamic_cast<const TextRun*>(part.get()) != nullptr) part->AppendVisible(buffer_, visibleLength_);
        }
        return buffer_;
    } catch (...) {
        return {};
    }
}

std::string RichText::PlainText() { return ToUtf8(PlainText16()); }

bool RichText::RevealInto(std::int32_t count) {
    try {
        buffer_.clear();
        for (const auto& part : parts_) part->AppendVisible(buffer_, count);
        buffer_ += HiddenOpen;
        for (const auto& part : parts_) part->AppendHidden(buffer_, count);
        buffer_ += HiddenClose;
        return true;
    } catch (...) {
        return false;
    }
}

std::u16string RichText::Reveal16(std::int32_t count) {
    if (count < 1) return {};
    if (count >= visibleLength_ || !parsed_) return source_;
    return RevealInto(count) ? buffer_ : source_;
}

std::string RichText::Reveal(std::int32_t count) {
    if (count < 1) return {};
    if (count >= visibleLength_ || !parsed_) return sourceUtf8_;
    return RevealInto(count) ? ToUtf8(buffer_) : sourceUtf8_;
}

}  // namespace Taleweave::Player
