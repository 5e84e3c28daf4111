/*
 * Runs one input through a chosen reader and supplies the seed inputs for each. ReadOnce picks the
 * body by the Reader value; input that a reader refuses is an ordinary outcome, while a broken
 * promise, such as a value that changes when written and read again, ends the process through
 * Finding. Seeds builds its inputs mostly with the project's own writers, so that fuzzing starts
 * from well-formed data, and adds files from the demo content.
 */
#include "common/fuzz/reader_fuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/binary_serializer.h"
#include "common/compression.h"
#include "common/content_loader.h"
#include "common/fuzz/fuzz_support.h"
#include "common/json_reader.h"
#include "common/stored_value.h"
#include "common/testing/serializer_test_records.h"
#include "common/user_data_archive.h"
#include "platform/host/input_script.h"
#include "platform/host/png_file.h"

namespace Taleweave::Common::Fuzzing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds the same bytes to the untyped reader, the typed reader and the content loader. The untyped
// tree is also written and read again; comparing trees and not bytes allows the input to be a
// different encoding of the same value.
void ReadObjectImage(std::span<const std::uint8_t> input) {
    // Runs for every input, and in Seeds as well, so the registration has to bear being repeated.
    SerializerTest::RegisterSerializerTestTypes();
    const Result<StoredValue> tree = ReadStoredValue(input);
    if (tree) {
        std::optional<Bytes> again;
        try {
            again = WriteStoredValue(*tree, Compression::NoCompression);
        } catch (const SerializationError&) {
            // One type name with two member lists cannot be written as one record: refused.
        }
        // Empty when the writer refused the tree, which leaves nothing to compare.
        if (again) {
            const Result<StoredValue> back = ReadStoredValue(*again);
            if (!back) {
                Finding("an image our writer made does not read");
            } else if (!(*back == *tree)) {
                Finding("an untyped image reads back different");
            }
        }
    }
    ReadOptions quiet;
    // Takes the reader's error reports and drops them, since broken input is the normal case here.
    quiet.onError = [](std::string_view) {};
    // Only DeserializationError counts as a proper refusal; an exception of another type leaves
    // the function and so shows up as a failure of the run.
    try {
        (void)BinarySerializer::Deserialize<SerializerTest::Everything>(input, quiet);
    } catch (const DeserializationError&) {
    }
    const ContentLoader loader(ContentLoader::Types{&ClassOf<SerializerTest::Everything>(), nullptr, nullptr, nullptr,
                                                    &ClassOf<SerializerTest::Command>()});
    // The loader takes a pointer to a vector, so the span's bytes are copied once for both loads.
    const Bytes copy(input.begin(), input.end());
    try {
        (void)loader.LoadScene2DData<SerializerTest::Everything>(&copy);
    } catch (const DeserializationError&) {
    }
    // In a try block of its own, so that input refused as a scene is still tried as a chapter.
    try {
        (void)loader.LoadChapter<SerializerTest::Everything>(&copy);
    } catch (const DeserializationError&) {
    }
}

// The result is dropped: there is no property to check, only that the parser comes back from any
// text.
void ReadJson(std::span<const std::uint8_t> input) { (void)JsonReader::Parse(Text(input)); }

void ReadInflate(std::span<const std::uint8_t> input) {
    // Both formats get the same bytes, with output limited to 1 MiB (1048576 bytes), so a small
    // input that expands enormously cannot use up the memory.
    for (const DeflateFormat format : {DeflateFormat::Raw, DeflateFormat::Zlib}) {
        const InflateResult result = Inflate(input, format, std::size_t{1} << 20);
        if (result.bytes.size() > (std::size_t{1} << 20)) Finding("inflate passed its output limit");
    }
}

// Compares the unpacked data and not the packed bytes, so the input need not be packed exactly as
// Pack would do it.
void ReadUserDataArchive(std::span<const std::uint8_t> input) {
    const std::optional<Bytes> data = UserDataArchive::Unpack(input);
    if (!data) return;
    const std::optional<Bytes> back = UserDataArchive::Unpack(UserDataArchive::Pack(*data));
    if (!back || *back != *data) Finding("an archive entry reads back different");
}

void ReadPng(std::span<const std::uint8_t> input) {
    const Platform::Result<Platform::PixelImage> read = Platform::DecodePng(input);
    if (!read) return;
    const Platform::PixelImage& image = *read;
    // Four bytes for each pixel: a 3 by 2 picture needs 24. The sides are widened before
    // multiplying, so the product is not formed in a narrower type.
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        Finding("a decoded picture's pixels do not fill its size");
    }
}

void ReadInputScript(std::span<const std::uint8_t> input) { (void)Platform::InputScript::Parse(Text(input)); }

// A fixed value that fills many kinds of member, so that the seeds made from it reach many
// branches of the reader.
SerializerTest::Everything SampleGraph() {
    SerializerTest::Everything e;
    e.flag = true;
    e.i8 = -5;
    e.u16 = 60000;
    e.i32 = -123456;
    e.f = 0.3f;
    e.text = "shared";
    e.orientation = SerializerTest::Orientation::Landscape;
    e.numbers = {1, 2, 3};
    e.words = {"shared", "b", "shared"};
    e.table.insert({"k1", "v1"});
    e.weights.insert({7, 0.5f});
    e.point.x = 9;
    e.point.label = "p";
    auto say = std::make_shared<SerializerTest::Say>();
    say->id = "c1";
    say->text = "Hello";
    // The same object goes into the single member and into the list, and the text "shared" occurs
    // three times, which gives the writer repeated references and strings to deal with.
    e.command = say;
    e.commands = {say, std::make_shared<SerializerTest::Wait>()};
    e.maybe = 4;
    // The empty middle row puts a list without elements inside another list.
    e.grid = {{1, 2}, {}, {3}};
    return e;
}

}  // namespace

std::string_view Name(Reader reader) {
    switch (reader) {
        case Reader::ObjectImage: return "object_image";
        case Reader::Json: return "json";
        case Reader::Inflate: return "inflate";
        case Reader::UserDataArchive: return "user_data_archive";
        case Reader::Png: return "png";
        case Reader::InputScript: return "input_script";
    }
    // Reached only by a value outside the enumeration. Without a default label, a compiler's
    // switch warning can point at a new reader that has no case here; ReadOnce and Seeds need one
    // as well.
    return "unknown";
}

void ReadOnce(Reader reader, std::span<const std::uint8_t> input) {
    switch (reader) {
        case Reader::ObjectImage: ReadObjectImage(input); return;
        case Reader::Json: ReadJson(input); return;
        case Reader::Inflate: ReadInflate(input); return;
        case Reader::UserDataArchive: ReadUserDataArchive(input); return;
        case Reader::Png: ReadPng(input); return;
        case Reader::InputScript: ReadInputScript(input); return;
    }
}

std::vector<Bytes> Seeds(Reader reader) {
    std::vector<Bytes> seeds;
    // The macro must be defined by the build as the demo folder's path. A demo file that cannot be
    // read gives no bytes and still goes in, as an empty seed.
    const std::filesystem::path demo = TW_FUZZ_DEMO_CONTENT;
    switch (reader) {
        case Reader::ObjectImage: {
            SerializerTest::RegisterSerializerTestTypes();
            // Three compressions, each with enums as numbers and then as strings, give six images
            // of the same graph.
            for (const auto compression :
                 {Compression::NoCompression, Compression::ZlibCompression, Compression::DeflateCompression}) {
                WriteOptions options;
                options.compression = compression;
                seeds.push_back(*BinarySerializer::Serialize(SampleGraph(), options));
                options.enumsAsStrings = true;
                seeds.push_back(*BinarySerializer::Serialize(SampleGraph(), options));
            }
            seeds.push_back(
                *WriteStoredValue(StoredValue(StoredValue::List{StoredObject{"Demo.Point", {{"x", 1}, {"label", "a"}}},
                                                                StoredValue::Dictionary{{"k", 2.5f}}, StoredValue()}),
                                  Compression::NoCompression));
            seeds.push_back(FileBytes(demo / "scene.bin"));
            seeds.push_back(FileBytes(demo / "chapter.bin"));
            break;
        }
        case Reader::Json:
            // In a raw string the backslashes reach the parser as they stand, so this seed
            // exercises its escape handling.
            seeds.push_back(FromText(R"({"a": [1, -2.5e3, true, null, "t\u00e9\n"], "b": {"c": {}}})"));
            seeds.push_back(FromText("[]"));
            seeds.push_back(FileBytes(demo / "chapter.json"));
            break;
        case Reader::Inflate: {
            // The repeated phrase gives the compressor earlier text to refer back to, and the 4096
            // zero bytes below make one long run.
            const Bytes text = FromText("a chapter of story commands, a chapter of story commands, and more");
            for (const DeflateFormat format : {DeflateFormat::Raw, DeflateFormat::Zlib}) {
                seeds.push_back(*Compress(text, format));
                seeds.push_back(*Compress(Bytes(4096, 0), format));
            }
            break;
        }
        case Reader::UserDataArchive:
            seeds.push_back(UserDataArchive::Pack(FromText(R"({"slot": 1, "chapter": "c1"})")));
            seeds.push_back(UserDataArchive::Pack(Bytes{}));
            seeds.push_back(UserDataArchive::Pack(Bytes(300, 0xAB)));
            break;
        case Reader::Png: {
            // The process id keeps fuzzers that run side by side from writing over each other's
            // picture.
            const std::filesystem::path file =
                std::filesystem::temp_directory_path() / ("tw_fuzz_seed_" + std::to_string(::getpid()) + ".png");
            for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{16, 5}}) {
                Platform::PixelImage image;
                image.width = w;
                image.height = h;
                image.rgba.resize(static_cast<std::size_t>(w * h * 4));
                // The pattern wraps at 256, so neighbouring bytes differ: index 7 gives 259,
                // stored as 3.
                for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<std::uint8_t>(i * 37);
                // An empty text from WritePng means success. Each picture is read back before the
                // next one overwrites the same file.
                if (Platform::WritePng(file.string(), image).empty()) seeds.push_back(FileBytes(file));
            }
            std::filesystem::remove(file);
            seeds.push_back(FileBytes(demo / "sun.png"));
            break;
        }
        case Reader::InputScript:
            // Covers a comment line, a fraction, a negative number, an exponent, and the key's
            // name before its direction; the next seed has them the other way round.
            seeds.push_back(
                FromText("# a tap\nframe 1 down 270 480\nframe 2 up 270 480.5\nframe 3 move -5 1e2\n"
                         "frame 4 key space down\nframe 5 key A up\n"));
            // Adds a CRLF ending, a blank line, leading spaces, a comment after a command and a
            // last line without a line break.
            seeds.push_back(FromText("frame 10 key escape down\r\n\n   frame 11 key escape up # done"));
            break;
    }
    return seeds;
}

}  // namespace Taleweave::Common::Fuzzing
