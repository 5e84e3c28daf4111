// twcontent: packs the readable JSON form of a record graph into a stored object image,
// unpacks any image back into that form, writes a drama's manifest from its drama file, and
// translates a readable form with a table of texts.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/file_io.h"
#include "common/stored_value.h"
#include "tools/twcontent/content_json.h"
#include "tools/twcontent/drama_manifest.h"
#include "tools/twcontent/translate.h"

namespace {

using Taleweave::Common::Compression;

// Each ReadWholeFile call in this tool gets this cap: 1 << 30 is 1,073,741,824 bytes. ReadFailure
// compares against the same constant and words it as "1 GiB", so a new value needs that message
// changed as well.
constexpr std::uint64_t kMaxInputBytes = std::uint64_t{1} << 30;

// The stream is a parameter because asked-for help goes to the standard output with exit code 0,
// while a wrong call prints the same text to the standard error with exit code 2.
void Usage(std::FILE* to) {
    std::fputs(
        "usage:\n"
        "  twcontent pack IN.json OUT [--compression none|zlib|deflate]\n"
        "      writes a stored object image (\"TBSD\", version 2) of the JSON form in IN.json;\n"
        "      the payload is packed with raw DEFLATE unless --compression says otherwise\n"
        "  twcontent unpack IN OUT.json\n"
        "      writes the JSON form of any image (its types need not be known: the image\n"
        "      names its types and members); OUT.json \"-\" writes to the standard output\n"
        "  twcontent manifest DRAMA DRAMA_PATH OUT.xml\n"
        "      writes the manifest of the drama whose drama file is DRAMA (its JSON form or its\n"
        "      stored image) and is served as DRAMA_PATH: the drama file, the episodes'\n"
        "      thumbnails and each chapter's commands, module files and assets, by path; each\n"
        "      chapter's \"path\" and \"canvas\" name the readable forms (.json) of its commands\n"
        "      and its Scene2D file; the server fills in the hashes\n"
        "  twcontent translate IN.json TABLE.json OUT.json\n"
        "      writes IN.json with every string value that TABLE.json's \"strings\" holds as a key\n"
        "      replaced by its text there (object keys and \"$type\" stay); a \"text\", \"speaker\"\n"
        "      or \"title\" the table lacks is kept and named on the standard error\n"
        "  twcontent --help\n\n",
        to);
}

// Returns the exit code for a failed run, so that callers can print and leave in one step with
// "return Fail(...)". Code 2 is kept for calls that end in the usage text.
int Fail(const std::string& message) {
    std::fprintf(stderr, "twcontent: %s\n", message.c_str());
    return 1;
}

namespace fs = std::filesystem;

// Why `path` cannot be read: missing, a folder, too large, or the system's reason.
std::string ReadFailure(const std::string& path) {
    // Called after a read has already failed, this looks at the path afresh, so it describes the
    // file as it is now. The error_code overloads keep a missing file from throwing out of the
    // error report itself.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return "cannot read " + path + ": no such file";
    if (fs::is_directory(status)) return "cannot read " + path + ": it is a folder";
    // Must come before the open below: opening a named pipe for reading can block until a writer
    // appears.
    if (!fs::is_regular_file(status)) return "cannot read " + path + ": not a regular file";
    if (fs::file_size(path, ec) > kMaxInputBytes) return "cannot read " + path + ": larger than 1 GiB";
    // The file is opened only to make the system state its reason. If the open succeeds, the cause
    // is not known and the message stays general.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot read " + path + ": " + std::strerror(errno);
    ::close(fd);
    return "cannot read " + path;
}

// Why `path` cannot be written: a folder, a missing folder, or the system's reason.
std::string WriteFailure(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "cannot write " + path + ": it is a folder";
    const fs::path parent = fs::path(path).parent_path();
    // A bare name such as "out.bin" has an empty parent, which stands for the current folder, so
    // there is nothing to check.
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        return "cannot write " + path + ": the folder " + parent.string() + " does not exist";
    }
    // The writer goes through a temporary file beside the target: try that to learn why.
    const std::string temp = path + ".tmp";
    // O_EXCL makes the probe fail when the temporary name is already taken. The unlink below is
    // therefore reached only for a file that this call created, and nobody else's file is emptied
    // or removed.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return "cannot write " + path;
}

// Writing onto the input would lose it on a failed run; such a call is refused.
bool SameFile(const std::string& in, const std::string& out) {
    // WriteOutput takes "-" as the standard output, which cannot be the input file.
    if (out == "-") return false;
    std::error_code ec;
    // Compares the files themselves, not their names, so a symbolic or hard link to the input is
    // caught too.
    if (fs::equivalent(in, out, ec)) return true;
    // A target that does not exist yet cannot be compared on disk, so the names are compared after
    // links and ".." are resolved: "d/../d/in.bin" and "d/in.bin" come out alike.
    return fs::weakly_canonical(in, ec) == fs::weakly_canonical(out, ec) && !ec;
}

bool WriteOutput(const std::string& path, std::string_view text) {
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // The text may still sit in the stdio buffer, so it is flushed here, where a failed flush
        // can still change the exit code.
        return std::fflush(stdout) == 0;
    }
    return Taleweave::Common::ReplaceFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Everything that can go wrong with the input happens before the target is touched: read, parse
// and build the image in memory, then replace the file in one step. A bad graph thus leaves an
// earlier output as it was.
int Pack(const std::string& in, const std::string& out, Compression compression) {
    if (SameFile(in, out)) return Fail("will not write " + out + " over its own input");
    const auto text = Taleweave::Common::ReadWholeFile(in, kMaxInputBytes);
    if (!text) return Fail(ReadFailure(in));
    const auto root =
        Taleweave::Tools::FromContentJson(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    if (!root) return Fail(in + ": " + root.error());
    try {
        // The writer throws SerializationError for a graph it cannot store.
        const auto image = Taleweave::Common::WriteStoredValue(*root, compression);
        // The writer has two ways to fail: an empty result, reported here as too many types, and
        // an exception, caught below.
        if (!image) return Fail(in + ": more than 127 types in one image");
        // This does not go through WriteOutput, so "-" has no special meaning for pack and is a
        // plain file name.
        if (!Taleweave::Common::ReplaceFileAtomically(out, *image)) return Fail(WriteFailure(out));
    } catch (const std::exception& e) {
        return Fail(in + ": " + e.what());
    }
    return 0;
}

int TranslateFile(const std::string& in, const std::string& tablePath, const std::string& out) {
    // There are two inputs to protect here, the form and the table.
    if (SameFile(in, out) || SameFile(tablePath, out)) return Fail("will not write " + out + " over its own input");
    const auto text = Taleweave::Common::ReadWholeFile(in, kMaxInputBytes);
    if (!text) return Fail(ReadFailure(in));
    const auto tableText = Taleweave::Common::ReadWholeFile(tablePath, kMaxInputBytes);
    if (!tableText) return Fail(ReadFailure(tablePath));
    const auto table = Taleweave::Tools::ReadTranslationTable(
        std::string_view(reinterpret_cast<const char*>(tableText->data()), tableText->size()));
    // Both names are given because the reason alone does not tell which of the two files it is
    // about.
    if (!table) return Fail(in + " with " + tablePath + ": " + table.error());
    const auto read = Taleweave::Tools::Translate(
        std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), *table);
    if (!read) return Fail(in + " with " + tablePath + ": " + read.error());
    const Taleweave::Tools::Translated& translated = *read;
    // Missing translations are warnings: they go to the standard error, apart from a form written
    // to "-", and the exit code stays 0. A text met twice without a translation is named twice.
    for (const std::string& kept : translated.untranslated) {
        std::fprintf(stderr, "twcontent: %s: no translation in %s for \"%s\"\n", in.c_str(), tablePath.c_str(),
                     kept.c_str());
    }
    if (!WriteOutput(out, translated.json)) return Fail(WriteFailure(out));
    return 0;
}

int Unpack(const std::string& in, const std::string& out) {
    if (SameFile(in, out)) return Fail("will not write " + out + " over its own input");
    const auto bytes = Taleweave::Common::ReadWholeFile(in, kMaxInputBytes);
    if (!bytes) return Fail(ReadFailure(in));
    Taleweave::Common::ObjectImage::ReadLimits limits;
    // The cap on the input file bounds only the packed bytes. A compressed payload can be far
    // larger once unpacked, so the reader gets its own limit.
    limits.maxPayloadBytes = std::size_t{1} << 30;
    try {
        const auto root = Taleweave::Common::ReadStoredValue(*bytes, limits);
        if (!root) {
            // This matches the reader's error text exactly. If that text is ever reworded, the
            // clearer message is lost and the general one below is printed instead.
            if (root.error() == "unsupported format") {
                return Fail(in + ": not a stored object image (it does not begin with \"TBSD\")");
            }
            return Fail(in + ": " + root.error());
        }
        // The whole JSON text is built before WriteOutput starts, so an exception while building
        // it leaves the target alone.
        if (!WriteOutput(out, Taleweave::Tools::ToContentJson(*root))) return Fail(WriteFailure(out));
    } catch (const std::exception& e) {
        return Fail(in + ": " + e.what());
    }
    return 0;
}

// Only `in` and `out` are files here. `dramaPath` is handed on as text for the manifest and is not
// opened.
int Manifest(const std::string& in, const std::string& dramaPath, const std::string& out) {
    if (SameFile(in, out)) return Fail("will not write " + out + " over its own input");
    const auto bytes = Taleweave::Common::ReadWholeFile(in, kMaxInputBytes);
    if (!bytes) return Fail(ReadFailure(in));
    try {
        // An optional lets both branches fill one variable, so the manifest is built the same way
        // from either form.
        std::optional<Taleweave::Common::StoredValue> root;
        // The form is recognised by the file's content, not by its extension: an image is told by
        // its magic, and everything else is parsed as JSON.
        if (Taleweave::Common::ObjectImage::HasMagic(*bytes)) {
            Taleweave::Common::ObjectImage::ReadLimits limits;
            limits.maxPayloadBytes = std::size_t{1} << 30;
            auto read = Taleweave::Common::ReadStoredValue(*bytes, limits);
            if (!read) return Fail(in + ": " + read.error());
            root = std::move(*read);
        } else {
            auto read = Taleweave::Tools::FromContentJson(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            if (!read) return Fail(in + ": " + read.error());
            root = std::move(*read);
        }
        const auto manifest = Taleweave::Tools::DramaManifest(*root, dramaPath);
        if (!manifest) return Fail(in + ": " + manifest.error());
        if (!WriteOutput(out, *manifest)) return Fail(WriteFailure(out));
    } catch (const std::exception& e) {
        return Fail(in + ": " + e.what());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The program's own name is dropped, so args[0] is the command and args.size() counts it.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        Usage(stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Usage(stdout);
        // fputs reads up to a terminating null, so the text behind data() has to end in one.
        std::fputs(Taleweave::Tools::ContentJsonHelp().data(), stdout);
        return 0;
    }
    if (args[0] == "pack") {
        Compression compression = Compression::DeflateCompression;
        std::vector<std::string> files;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // The option may stand before, between or after the file names. If it is given twice,
            // the last value counts.
            if (args[i] == "--compression" && i + 1 < args.size()) {
                const std::string& c = args[++i];
                if (c == "none") {
                    compression = Compression::NoCompression;
                } else if (c == "zlib") {
                    compression = Compression::ZlibCompression;
                } else if (c == "deflate") {
                    compression = Compression::DeflateCompression;
                } else {
                    // Reported before any file is read, so a wrong name here wins over a missing
                    // input.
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
    // The sizes include the command word, so "unpack IN OUT" is 3. A known command with the wrong
    // number of arguments falls through to the usage text, as an unknown command does.
    if (args[0] == "unpack" && args.size() == 3) return Unpack(args[1], args[2]);
    if (args[0] == "manifest" && args.size() == 4) return Manifest(args[1], args[2], args[3]);
    if (args[0] == "translate" && args.size() == 4) return TranslateFile(args[1], args[2], args[3]);
    Usage(stderr);
    return 2;
}
