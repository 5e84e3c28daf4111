#include "player/engine/modules/richtext/rich_text.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/text/unicode.h"
#include "player/engine/modules/richtext/utf16.h"

namespace Taleweave::Player {
namespace {

bool IsTagBreaker(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// A piece of the text in either kind of string; pieces never split a surrogate pair, so
// converting them one by one gives what converting the whole would.
void AppendPiece(std::u16string& out, std::u16string_view piece) { out.append(piece); }
void AppendPiece(std::string& out, std::u16string_view piece) { AppendUtf8(out, piece); }

std::int32_t Size(const std::u16string& text) { return static_cast<std::int32_t>(text.size()); }

std::int32_t NameLength(const std::u16string& tag) {
    if (tag.size() < 3) return 0;
    std::int32_t n = 0;
    for (std::size_t i = 1; i + 1 < tag.size() && Platform::IsLetterOrDigit(tag[i]); ++i) ++n;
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
        closeOf_.assign(parts_.size(), -1);
        for (std::size_t i = parts_.size(); i-- > 0;) {
            const auto* open = dynamic_cast<const OpenTag*>(parts_[i].get());
            if (open == nullptr) continue;
            for (std::size_t j = i + 1; j < parts_.size(); ++j) {
                auto* close = dynamic_cast<CloseTag*>(parts_[j].get());
                if (close != nullptr && !close->IsMatched() && open->Matches(*close)) {
                    close->MatchTo(*open);
                    closeOf_[i] = static_cast<std::ptrdiff_t>(j);
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            if (dynamic_cast<const TextRun*>(parts_[i].get()) != nullptr) runs_.push_back(i);
        }
        for (std::size_t i = 0; i < length && wellFormed_; ++i) {
            if (IsHighSurrogate(source_[i]) && i + 1 < length && IsLowSurrogate(source_[i + 1])) {
                ++i;
            } else if (IsHighSurrogate(source_[i]) || IsLowSurrogate(source_[i])) {
                wellFormed_ = false;
            }
        }
        parsed_ = true;
    } catch (...) {
        parts_.clear();
        runs_.clear();
        closeOf_.clear();
        visibleLength_ = 0;
        Platform::ProcessLog().Warning("RichText: a text of " + std::to_string(source_.size()) +
                                       " characters could not be parsed (" + Platform::CurrentExceptionText() +
                                       "); it is shown whole at once");
    }
}

std::u16string RichText::PlainText16() {
    if (visibleLength_ <= 0 || !parsed_) return {};
    try {
        std::u16string plain;
        plain.reserve(static_cast<std::size_t>(visibleLength_));
        for (std::size_t run : runs_) parts_[run]->AppendVisible(plain, visibleLength_);
        return plain;
    } catch (...) {
        Platform::ProcessLog().Warning("RichText: the plain text of a text of " + std::to_string(visibleLength_) +
                                       " visible characters could not be made (" + Platform::CurrentExceptionText() +
                                       "); it is taken as empty");
        return {};
    }
}

std::string RichText::PlainText() { return ToUtf8(PlainText16()); }

const std::u16string& RichText::Reveal16(std::int32_t count) {
    static const std::u16string kEmpty;
    if (count < 1) return kEmpty;
    if (count >= visibleLength_ || !parsed_) return source_;
    return RevealAs(revealed16_, count, source_);
}

const std::string& RichText::Reveal(std::int32_t count) {
    static const std::string kEmpty;
    if (count < 1) return kEmpty;
    if (count >= visibleLength_ || !parsed_) return sourceUtf8_;
    if (!wellFormed_) {
        // Halves of a surrogate pair that only the removed tags kept apart meet in the hidden
        // tail: only the whole text converts the way it did.
        revealed8_.text = ToUtf8(Reveal16(count));
        revealed8_.count = 0;
        return revealed8_.text;
    }
    return RevealAs(revealed8_, count, sourceUtf8_);
}

// The revealed text for `count`: what every part shows (a text run its first characters, a
// tag itself once the character after its open tag shows), HiddenOpen, the rest of the runs,
// HiddenClose. While `count` lies inside run r, every part before r shows whole, the parts
// after r show only the close tags whose open tags lie before r (and those never matched),
// and the rest of the text follows hidden; so the text changes only around the run being
// typed, and a later count takes it from there.
template <class String>
const String& RichText::RevealAs(Revealed<String>& revealed, std::int32_t count, const String& source) {
    if (revealed.count == count) return revealed.text;
    try {
        const auto [run, shown] = Locate(count);
        if (revealed.count > 0 && count > revealed.count) {
            Advance(revealed, run, shown);
        } else {
            Rebuild(revealed, run, shown);
        }
        revealed.count = count;
        return revealed.text;
    } catch (...) {
        revealed = Revealed<String>{};
        Platform::ProcessLog().Warning("RichText: the first " + std::to_string(count) + " of " +
                                       std::to_string(visibleLength_) + " visible characters could not be revealed (" +
                                       Platform::CurrentExceptionText() + "); the whole text is shown");
        return source;
    }
}

std::pair<std::size_t, std::size_t> RichText::Locate(std::int32_t count) const {
    // The last run that starts before `count` (the first starts at 0, and count is 1 or more).
    const auto after = std::partition_point(runs_.begin(), runs_.end(),
                                            [&](std::size_t part) { return parts_[part]->position < count; });
    const auto run = static_cast<std::size_t>(after - runs_.begin()) - 1;
    const Part& part = *parts_[runs_[run]];
    auto shown = static_cast<std::size_t>(count - part.position);
    // Hold a surrogate pair back until both halves are due.
    if (shown < part.text.size() && IsLowSurrogate(part.text[shown]) && IsHighSurrogate(part.text[shown - 1])) --shown;
    return {run, shown};
}

template <class String>
void RichText::AppendJunction(const Revealed<String>& revealed, String& out) const {
    for (std::size_t close : revealed.pending) AppendPiece(out, parts_[close]->text);
    AppendPiece(out, kHiddenOpen);
}

template <class String>
void RichText::Rebuild(Revealed<String>& revealed, std::size_t run, std::size_t shown) {
    String& text = revealed.text;
    text.clear();
    const std::size_t at = runs_[run];
    const std::u16string_view typed = parts_[at]->text;
    for (std::size_t i = 0; i < at; ++i) AppendPiece(text, parts_[i]->text);
    AppendPiece(text, typed.substr(0, shown));
    revealed.prefixEnd = text.size();
    revealed.pending.clear();
    const std::int32_t start = parts_[at]->position;
    for (std::size_t i = at + 1; i < parts_.size(); ++i) {
        // An unmatched close tag has position -1.
        if (dynamic_cast<const CloseTag*>(parts_[i].get()) != nullptr && parts_[i]->position <= start) {
            revealed.pending.push_back(i);
        }
    }
    AppendJunction(revealed, text);
    revealed.junctionEnd = text.size();
    AppendPiece(text, typed.substr(shown));
    for (std::size_t k = run + 1; k < runs_.size(); ++k) AppendPiece(text, parts_[runs_[k]]->text);
    AppendPiece(text, kHiddenClose);
    revealed.run = run;
    revealed.shown = shown;
}

template <class String>
void RichText::Advance(Revealed<String>& revealed, std::size_t run, std::size_t shown) {
    String& text = revealed.text;
    const std::size_t from = runs_[revealed.run];
    const std::u16string_view typing = parts_[from]->text;
    const auto first = static_cast<std::ptrdiff_t>(revealed.prefixEnd);
    const auto middle = static_cast<std::ptrdiff_t>(revealed.junctionEnd);
    if (run == revealed.run) {
        // More of the same run: its characters at the head of the hidden suffix move in
        // front of the junction.
        String moving;
        AppendPiece(moving, typing.substr(revealed.shown, shown - revealed.shown));
        const auto last = middle + static_cast<std::ptrdiff_t>(moving.size());
        std::rotate(text.begin() + first, text.begin() + middle, text.begin() + last);
        revealed.prefixEnd += moving.size();
        revealed.junctionEnd += moving.size();
        revealed.shown = shown;
        return;
    }
    // Into a later run: the rest of this one, every part up to the new one and its first
    // characters join the prefix (the runs among them leave the hidden suffix), and the
    // junction now holds the close tags of the open tags passed as well.
    const std::size_t to = runs_[run];
    String joining;
    std::size_t leaving = 0;  // of `joining`, what the hidden suffix held
    const auto join = [&](std::u16string_view piece, bool hidden) {
        const std::size_t before = joining.size();
        AppendPiece(joining, piece);
        if (hidden) leaving += joining.size() - before;
    };
    join(typing.substr(revealed.shown), true);
    std::vector<std::size_t> opened;
    for (std::size_t i = from + 1; i < to; ++i) {
        const bool isRun = dynamic_cast<const TextRun*>(parts_[i].get()) != nullptr;
        join(parts_[i]->text, isRun);
        if (closeOf_[i] > static_cast<std::ptrdiff_t>(to)) opened.push_back(static_cast<std::size_t>(closeOf_[i]));
    }
    join(std::u16string_view(parts_[to]->text).substr(0, shown), true);
    std::vector<std::size_t> pending;
    pending.reserve(revealed.pending.size() + opened.size());
    for (std::size_t close : revealed.pending) {
        if (close > to) pending.push_back(close);
    }
    std::sort(opened.begin(), opened.end());
    std::vector<std::size_t> merged(pending.size() + opened.size());
    std::merge(pending.begin(), pending.end(), opened.begin(), opened.end(), merged.begin());
    revealed.pending = std::move(merged);
    const std::size_t prefix = joining.size();
    AppendJunction(revealed, joining);
    // Replaced in place: the hidden suffix after it moves only when the lengths differ.
    text.replace(revealed.prefixEnd, (revealed.junctionEnd - revealed.prefixEnd) + leaving, joining);
    revealed.prefixEnd += prefix;
    revealed.junctionEnd = revealed.prefixEnd + (joining.size() - prefix);
    revealed.run = run;
    revealed.shown = shown;
}

}  // namespace Taleweave::Player
