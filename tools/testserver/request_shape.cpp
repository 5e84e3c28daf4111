#include "tools/testserver/request_shape.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "records/msgpack/msgpack_reader.h"

namespace Taleweave::Tools {
namespace {

using Records::MessagePackReader;
using Records::MessagePackType;

// One value of the body: its kind, its bytes, and for arrays and maps its elements (a map's
// keys and values alternate).
struct Node {
    MessagePackType type = MessagePackType::Nil;
    size_t begin = 0;
    size_t end = 0;
    std::vector<Node> children;
};

Node ReadNode(MessagePackReader& reader) {
    Node node;
    node.begin = reader.Position();
    node.type = reader.PeekType();
    switch (node.type) {
        case MessagePackType::Array:
        case MessagePackType::Map: {
            bool isMap = node.type == MessagePackType::Map;
            uint32_t count = isMap ? reader.ReadMapHeader() : reader.ReadArrayHeader();
            reader.EnterNesting();
            uint64_t items = isMap ? uint64_t{count} * 2 : count;
            for (uint64_t i = 0; i < items; ++i) node.children.push_back(ReadNode(reader));
            reader.LeaveNesting();
            break;
        }
        default: reader.Skip(); break;
    }
    node.end = reader.Position();
    return node;
}

std::string_view KindName(MessagePackType type) {
    switch (type) {
        case MessagePackType::Nil: return "nil";
        case MessagePackType::Boolean: return "a boolean";
        case MessagePackType::Integer: return "an integer";
        case MessagePackType::Float: return "a float";
        case MessagePackType::String: return "a string";
        case MessagePackType::Binary: return "a byte array";
        case MessagePackType::Array: return "an array";
        case MessagePackType::Map: return "a map";
        case MessagePackType::Extension: return "an extension";
        case MessagePackType::NeverUsed: return "the unused code 0xc1";
    }
    return "a value";
}

std::string KeyText(std::span<const uint8_t> bytes, const Node& key) {
    if (key.type != MessagePackType::String) return "?";
    MessagePackReader reader(bytes, key.begin);
    auto segment = reader.ReadStringSegment();
    if (!segment) return "?";
    std::string text(segment->begin(), segment->end());
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return text;
}

std::string KeyList(std::span<const uint8_t> bytes, const Node& map) {
    std::string out = "(";
    for (size_t i = 0; i < map.children.size(); i += 2) {
        if (i) out += ", ";
        out += KeyText(bytes, map.children[i]);
    }
    return out + ")";
}

std::span<const uint8_t> BytesOf(std::span<const uint8_t> all, const Node& node) {
    return all.subspan(node.begin, node.end - node.begin);
}

bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Compares one received value with its canonical form; "" when they are equal.
std::string Compare(std::span<const uint8_t> rb, const Node& r, std::span<const uint8_t> cb, const Node& c,
                    const std::string& place) {
    if (SameBytes(BytesOf(rb, r), BytesOf(cb, c))) return "";
    if (r.type != c.type) {
        return place + ": " + std::string(KindName(r.type)) + " where " + std::string(KindName(c.type)) + " belongs";
    }
    if (r.type == MessagePackType::Array) {
        if (r.children.size() != c.children.size()) {
            return place + ": " + std::to_string(r.children.size()) + " elements where " +
                   std::to_string(c.children.size()) + " belong";
        }
        for (size_t i = 0; i < r.children.size(); ++i) {
            std::string d = Compare(rb, r.children[i], cb, c.children[i], place + "[" + std::to_string(i) + "]");
            if (!d.empty()) return d;
        }
    } else if (r.type == MessagePackType::Map) {
        std::string rk = KeyList(rb, r);
        std::string ck = KeyList(cb, c);
        if (rk != ck) return place + ": keys " + rk + " where " + ck + " belong, in that order";
        for (size_t i = 0; i + 1 < r.children.size(); i += 2) {
            std::string d =
                Compare(rb, r.children[i + 1], cb, c.children[i + 1], place + "." + KeyText(rb, r.children[i]));
            if (!d.empty()) return d;
        }
    }
    // Same kind, same structure, different bytes: a longer form of the value, or a value the
    // decoder had to change (text that is no valid UTF-8, a number out of range).
    if (rb[r.begin] != cb[c.begin] || r.end - r.begin != c.end - c.begin) {
        return place + ": not in its shortest form, or a value out of range";
    }
    return place + ": a value the record cannot hold as sent (such as text that is no valid UTF-8)";
}

}  // namespace

Common::Result<std::vector<SubRequestSlot>> ReadSubRequestSlots(std::span<const uint8_t> body) {
    try {
        MessagePackReader reader(body);
        if (reader.PeekType() != MessagePackType::Array) {
            return Common::Fail("the body is " + std::string(KindName(reader.PeekType())) + ", not an array");
        }
        Node top = ReadNode(reader);
        std::vector<SubRequestSlot> slots;
        for (const Node& element : top.children) {
            SubRequestSlot slot;
            slot.nil = element.type == MessagePackType::Nil;
            // The "id" key comes first in a sub-request; one found later still names the API, so
            // that the breach can be told as a key order.
            for (size_t i = 0; element.type == MessagePackType::Map && i + 1 < element.children.size(); i += 2) {
                if (KeyText(body, element.children[i]) == "id" &&
                    element.children[i + 1].type == MessagePackType::String) {
                    slot.code = KeyText(body, element.children[i + 1]);
                    break;
                }
            }
            slots.push_back(std::move(slot));
        }
        return slots;
    } catch (const std::exception& e) {
        return Common::Fail(std::string("the body is no MessagePack value: ") + e.what());
    }
}

std::string FirstDifference(std::span<const uint8_t> received, std::span<const uint8_t> canonical) {
    if (SameBytes(received, canonical)) return "";
    Node r;
    Node c;
    try {
        MessagePackReader cr(canonical);
        c = ReadNode(cr);
        MessagePackReader rr(received);
        r = ReadNode(rr);
    } catch (const std::exception& e) {
        return std::string("the body is no MessagePack value: ") + e.what();
    }
    std::string d = Compare(received, r, canonical, c, "$");
    if (!d.empty()) return d;
    if (r.end < received.size()) {
        return std::to_string(received.size() - r.end) + " bytes after the request value";
    }
    return "the body differs from its record";
}

}  // namespace Taleweave::Tools
