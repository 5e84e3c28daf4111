// The zip provider on archives written by libzip here: case-insensitive names, first of two
// names wins, directories, listings, empty entries, and damaged archives and entries.

#include "assets/delivery/zip_provider.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "assets/delivery/testing/temp_folder.h"
#include "platform/core/log.h"

namespace Taleweave::App {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// Writes an archive of (name, content) pairs; a name ending in "/" is a directory.
std::filesystem::path WriteZip(const std::filesystem::path& path,
                               const std::vector<std::pair<std::string, std::string>>& files, bool store = false) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    std::vector<std::string> contents;  // read by zip_close
    // libzip keeps the pointers given to zip_source_buffer until zip_close reads them. Without the
    // reserve, a growing vector would move its strings, and short strings usually hold their
    // characters inside the object, so earlier pointers would dangle.
    contents.reserve(files.size());
    EXPECT_TRUE(archive != nullptr);
    for (const auto& [name, content] : files) {
        if (name.ends_with('/')) {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        const std::string& copy = contents.emplace_back(content);
        zip_source_t* source = zip_source_buffer(archive, copy.data(), copy.size(), 0);
        // Once added, the source belongs to the archive and is not freed here.
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        if (store) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

ByteVector ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), {});
}

// Turns the callback into a return value. The lambda captures locals by reference, which works
// because the load completes within the call. An empty entry gives an empty string and a failed
// load gives nullopt, so tests can tell them apart.
std::optional<std::string> Load(ZipResProvider& zip, std::string_view name) {
    std::optional<std::string> out;
    int calls = 0;
    zip.LoadDataImplementation(name, OwnedBytesCallback([&](std::optional<ByteVector> data) {
                                   ++calls;
                                   if (data) out = std::string(data->begin(), data->end());
                               }));
    EXPECT_EQ(calls, 1) << name;
    return out;
}

std::optional<std::vector<std::string>> List(ZipResProvider& zip, std::string_view subPath) {
    std::optional<std::vector<std::string>> out;
    zip.ListImplementation(subPath, [&](auto names) { out = std::move(names); });
    return out;
}

TEST(ZipResProvider, LooksUpNamesWithoutCaseAndListsInArchiveOrder) {
    Testing::TempFolder dir;
    // A long run of one letter deflates to very little, which shows that the expansion limit
    // leaves room for real data: 200,000 bytes pass from 182 compressed bytes up, as 182 * 1100 +
    // 64 = 200,264.
    const std::string big(200'000, 'z');
    const auto path = WriteZip(dir.Path() / "c.zip", {{"Img/A.png", "picture"},
                                                      {"img/", ""},
                                                      {"a.txt", "first"},
                                                      {"A.TXT", "second"},
                                                      {"imgx.png", "x"},
                                                      {"empty.bin", ""},
                                                      {"big.txt", big}});
    ZipResProvider zip(path);
    ASSERT_TRUE(zip.IsOpen());
    for (const char* name : {"img/a.png", "IMG/A.PNG", "Img/A.png"}) EXPECT_EQ(Load(zip, name), "picture") << name;
    // Both spellings share the key a.txt, so even the exact name of the second entry finds the
    // first.
    EXPECT_EQ(Load(zip, "A.TXT"), "first");
    EXPECT_EQ(Load(zip, "empty.bin"), "");
    EXPECT_EQ(Load(zip, "big.txt"), big);
    // Directories are not indexed, a backslash is not taken for a slash, and an empty name is
    // refused before the lookup.
    for (const char* name : {"img/", "img\\a.png", "", "missing"}) EXPECT_FALSE(Load(zip, name)) << name;

    EXPECT_EQ(List(zip, "IMG/"), (std::vector<std::string>{"a.png"}));
    // The prefix is compared as plain text, not as a folder, so img matches img/a.png as well as
    // imgx.png, and the rest of each key is returned.
    EXPECT_EQ(List(zip, "img"), (std::vector<std::string>{"/a.png", "x.png"}));
    EXPECT_EQ(List(zip, "a.txt"), (std::vector<std::string>{""}));
    // Seven entries were written; the directory and the second a.txt are left out of the index,
    // which leaves five.
    EXPECT_EQ(List(zip, "")->size(), 5u);

    ZipResProvider fromBytes(ReadAll(path));
    EXPECT_EQ(Load(fromBytes, "img/a.png"), "picture");
}

TEST(ZipResProvider, AnArchiveThatCannotBeReadIsLoggedAndAnswersNothing) {
    Testing::TempFolder dir;
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    std::ofstream(dir.Path() / "junk.zip") << "this is not a zip archive at all";
    ZipResProvider junk(dir.Path() / "junk.zip", &log);
    EXPECT_FALSE(junk.IsOpen());
    EXPECT_EQ(sink->Count(Platform::LogLevel::Error,
                          "Unable to read zip file " + (dir.Path() / "junk.zip").string() + " error: "),
              1u);
    EXPECT_FALSE(Load(junk, "a"));
    bool none = false;
    // A listing without an archive still calls back, with nullopt, besides returning false.
    EXPECT_FALSE(junk.ListImplementation("", [&](auto names) { none = !names; }));
    EXPECT_TRUE(none);
    // These bytes start like a local file header, but no end of central directory record follows,
    // so libzip cannot open them.
    ZipResProvider junkBytes(ByteVector{'P', 'K', 3, 4, 0}, &log);
    EXPECT_FALSE(junkBytes.IsOpen());
    EXPECT_EQ(sink->Count(Platform::LogLevel::Error, "Unable to read zip, error: "), 1u);
}

TEST(ZipResProvider, DamagedEntriesEndTheLoadWithNoData) {
    Testing::TempFolder dir;
    std::string text(5000, '\0');
    unsigned state = 7;
    // The fixed seed gives the same text in every run. Since it hardly compresses, the deflated
    // data also reaches well past the byte damaged below.
    for (char& c : text) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);  // incompressible
    const auto stored = ReadAll(WriteZip(dir.Path() / "s.zip", {{"a.txt", text}, {"b.txt", "bee"}}, true));
    const auto deflated = ReadAll(WriteZip(dir.Path() / "d.zip", {{"a.txt", text}, {"b.txt", "bee"}}));

    // A flipped byte inside a's data: a stored entry fails its checksum, a deflated one its
    // inflation or checksum; the other entry still loads.
    for (const auto* archive : {&stored, &deflated}) {
        SCOPED_TRACE(archive == &stored ? "stored" : "deflated");
        ByteVector damaged = *archive;
        // Offset 135 lies in the data of a.txt, the first entry. The central directory stays
        // intact, so the archive still opens and the damage shows only on loading.
        damaged[30 + 5 + 100] ^= 0x5A;  // local header (30) + name (5) + into the data
        ZipResProvider zip(damaged);
        ASSERT_TRUE(zip.IsOpen());
        EXPECT_FALSE(Load(zip, "a.txt"));
        EXPECT_EQ(Load(zip, "b.txt"), "bee");
    }

    // A central directory that claims a huge uncompressed size is refused before allocating.
    ByteVector lying = deflated;
    const ByteVector signature{'P', 'K', 1, 2};
    // The central directory follows the order in which entries were added, so its first record
    // describes a.txt.
    const auto central = std::search(lying.begin(), lying.end(), signature.begin(), signature.end());
    ASSERT_NE(central, lying.end());
    // In a central directory record the uncompressed size is the four-byte field at offset 24,
    // right after the compressed size at 20.
    const auto sizeAt = static_cast<std::size_t>(central - lying.begin()) + 24;
    // Read as little-endian, the bytes give 0x7FFFFFFF = 2,147,483,647, which is above
    // kMaxEntryBytes (1,073,741,824), so the load stops before the entry is opened.
    lying[sizeAt] = 0xFF, lying[sizeAt + 1] = 0xFF, lying[sizeAt + 2] = 0xFF, lying[sizeAt + 3] = 0x7F;
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    ZipResProvider zip(lying, &log);
    ASSERT_TRUE(zip.IsOpen());
    EXPECT_FALSE(Load(zip, "a.txt"));
    EXPECT_EQ(Load(zip, "b.txt"), "bee");
}

}  // namespace
}  // namespace Taleweave::App
