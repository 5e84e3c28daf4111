// twcontent: packs the readable JSON form of a record graph into a stored object image and
// unpacks any image back into that form.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"
#include "common/stored_value.h"
#include "tools/twcontent/content_json.h"

namespace {

using Taleweave::Common::Compression;

constexpr std::uint64_t kMaxInputBytes = std::uint64_t{1} << 30;

void Usage(std::FILE* to) {
    std::fputs(
        "usage:\n"
        "  twcontent pack IN.json OUT [--compression none|zlib|deflate]\n"
        "      writes a stored object image (\"TBSD\", version 2) of the JSON form in IN.json;\n"
        "      the payload is packed with raw DEFLATE unless --compression says otherwise\n"
        "  twcontent unpack IN OUT.json\n"
        "      writes the JSON form of any image (its types need not be known: the image\n"
        "      names its types and members); OUT.json \"-\" writes to the standard output\n"
        "  twcontent --help\n\n",
        to);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "twcontent: %s\n", message.c_str());
    return 1;
}

bool WriteOutput(const std::string& path, std::string_view text) {
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0;
    }
    return Taleweave::Common::ReplaceFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int Pack(const std::string& in, const std::string& out, Compression compression) {
    const auto text = Taleweave::Common::ReadWholeFile(in, kMaxInputBytes);
    if (!text) return Fail("cannot read " + in);
    try {
        const auto root = Taleweave::Tools::FromContentJson(
            std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
        const auto image = Taleweave::Common::WriteStoredValue(root, compression);
        if (!image) return Fail(in + ": more than 127 types in one image");
        if (!Taleweave::Common::ReplaceFileAtomically(out, *image)) return Fail("cannot write " + out);
    } catch (const std::exception& e) {
        return Fail(in + ": " + e.what());
    }
    return 0;
}

int Unpack(const std::string& in, const std::string& out) {
    const auto bytes = Taleweave::Common::ReadWholeFile(in, kMaxInputBytes);
    if (!bytes) return Fail("cannot read " + in);
    std::vector<std::string> messages;
    Taleweave::Common::ObjectImage::ReadLimits limits;
    limits.maxPayloadBytes = std::size_t{1} << 30;
    try {
        const auto root = Taleweave::Common::ReadStoredValue(
            *bytes, limits, [&](std::string_view m) { messages.emplace_back(m); });
        if (!root) return Fail(in + ": " + (messages.empty() ? std::string("unreadable") : messages.front()));
        if (!WriteOutput(out, Taleweave::Tools::ToContentJson(*root))) return Fail("cannot write " + out);
    } catch (const std::exception& e) {
        return Fail(in + ": " + e.what());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        Usage(stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Usage(stdout);
        std::fputs(Taleweave::Tools::ContentJsonHelp().data(), stdout);
        return 0;
    }
    if (args[0] == "pack") {
        Compression compression = Compression::DeflateCompression;
        std::vector<std::string> files;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--compression" && i + 1 < args.size()) {
                const std::string& c = args[++i];
                if (c == "none") {
                    compression = Compression::NoCompression;
                } else if (c == "zlib") {
                    compression = Compression::ZlibCompression;
                } else if (c == "deflate") {
                    compression = Compression::DeflateCompression;
                } else {
                    return Fail("unknown compression \"" + c + "\" (none, zlib or deflate)");
                }
            } else {
                files.push_back(args[i]);
            }
        }
        if (files.size() != 2) {
            Usage(stderr);
            return 2;
        }
        return Pack(files[0], files[1], compression);
    }
    if (args[0] == "unpack" && args.size() == 3) return Unpack(args[1], args[2]);
    Usage(stderr);
    return 2;
}
