// The texture loader on a headless render device: pictures of every format, made by the tools
// people use, load through a resource source into named textures that draw what the tools
// decode; failures give none with the callback still called once; built-in textures stay.

#include "assets/texture_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "assets/default_source.h"
#include "assets/raw_texture.h"
#include "assets/testing/asset_test_support.h"
#include "assets/webp_reader.h"
#include "common/common_services.h"
#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/testing/render_test_support.h"

namespace Taleweave::App {
namespace {

using Platform::PixelImage;
using Testing::Bytes;
using Testing::PutU16;
using Testing::PutU32;

PixelImage Flipped(PixelImage image) {
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height) / 2; ++y) {
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgba.end() - static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    return image;
}

class TextureLoaderTest : public ::testing::Test {
protected:
    // A fresh context: what the test wires ends with it.
    Common::CommonServices::Scope context_;
    void SetUp() override {
        Platform::Testing::TestHost();
        auto created = Platform::RenderDevice::Create();
        ASSERT_TRUE(created.device) << created.error;
        device_ = std::move(created.device);
        source_ = std::make_shared<Common::FolderResourceSource>(dir_.Path());
        Common::CommonServices::Current().resourceSource = source_;
    }
    void TearDown() override { device_.reset(); }

    std::shared_ptr<Platform::Texture2D> LoadNow(const std::string& name, int mipmapLimit = 0) {
        int calls = 0;
        std::shared_ptr<Platform::Texture2D> result;
        TextureLoader::Load(
            name,
            [&](std::shared_ptr<Platform::Texture2D> t) {
                ++calls;
                result = std::move(t);
            },
            nullptr, mipmapLimit);
        EXPECT_EQ(calls, 1) << name;
        return result;
    }

    // What the texture draws, one screen pixel per texel.
    PixelImage Drawn(const std::shared_ptr<Platform::Texture2D>& texture) {
        const auto target = device_->RenderTextures().GetTemporary(texture->Width(), texture->Height());
        EXPECT_TRUE(device_->Blit(texture, target));
        PixelImage image = device_->ReadPixels(target.get());
        device_->RenderTextures().ReleaseTemporary(target);
        return image;
    }

    void Make(const std::string& command) { ASSERT_TRUE(Testing::Run(command)); }

    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    Platform::World world_{log_};
    Testing::ScratchFolder dir_{"texture_loader"};
    std::unique_ptr<Platform::RenderDevice> device_;
    std::shared_ptr<Common::FolderResourceSource> source_;
};

TEST_F(TextureLoaderTest, EveryFormatDrawsWhatItsToolDecodes) {
    Testing::WriteSourcePng(dir_ / "src.png", 24, 16, true);
    const std::string src = "'" + dir_ / "src.png" + "'";
    Make("convert " + src + " -alpha off -quality 92 '" + dir_ / "a.jpg" + "'");
    Make("djpeg -ppm -outfile '" + dir_ / "a.jpg.ppm" + "' '" + dir_ / "a.jpg" + "'");
    Make("cwebp -quiet -lossless " + src + " -o '" + dir_ / "a.webp" + "'");
    Make("cwebp -quiet -q 75 " + src + " -o '" + dir_ / "b.webp" + "'");
    Make("dwebp -quiet -pam '" + dir_ / "a.webp" + "' -o '" + dir_ / "a.webp.pam" + "'");
    Make("dwebp -quiet -pam '" + dir_ / "b.webp" + "' -o '" + dir_ / "b.webp.pam" + "'");
    Make("convert " + src + " -define dds:compression=dxt1 -define dds:mipmaps=0 '" + dir_ / "a.dds" + "'");
    Make("convert " + src + " -define dds:compression=dxt5 '" + dir_ / "b.dds" + "'");
    Make("convert " + src + " -alpha off -type TrueColor BMP3:'" + dir_ / "a.bmp" + "'");
    Make("convert " + src + " -type TrueColorAlpha -compress RLE '" + dir_ / "a.tga" + "'");
    struct Case {
        const char* name;
        PixelImage expected;
        int tolerance;
        bool readable;
    };
    const Case cases[] = {
        {"src.png", Testing::ConvertToRgba(dir_ / "src.png"), 0, false},
        {"a.jpg", Testing::ReadNetpbm(dir_ / "a.jpg.ppm"), 1, false},
        {"a.webp", Testing::ReadNetpbm(dir_ / "a.webp.pam"), 0, false},
        {"b.webp", Testing::ReadNetpbm(dir_ / "b.webp.pam"), 0, false},
        // DDS data goes to the GPU as stored, its top row first: it draws upside down.
        {"a.dds", Flipped(Testing::ConvertToRgba(dir_ / "a.dds")), 12, false},
        {"b.dds", Flipped(Testing::ConvertToRgba(dir_ / "b.dds")), 12, false},
        {"a.bmp", Testing::ConvertToRgba(dir_ / "a.bmp"), 0, true},
        {"a.tga", Testing::FfmpegToRgba(dir_ / "a.tga"), 0, false},
    };
    for (const Case& c : cases) {
        const auto texture = LoadNow(c.name);
        ASSERT_TRUE(texture) << c.name;
        EXPECT_EQ(texture->Name(), c.name);
        EXPECT_EQ(texture->Width(), 24) << c.name;
        EXPECT_EQ(texture->Height(), 16) << c.name;
        EXPECT_EQ(texture->IsReadable(), c.readable) << c.name;
        PixelImage drawn = Drawn(texture);
        PixelImage expected = c.expected;
        if (std::string(c.name) == "a.bmp") {
            // A 24-bit bitmap derives an alpha mask of 0: opaque.
            for (std::size_t i = 3; i < expected.rgba.size(); i += 4) expected.rgba[i] = 255;
        }
        EXPECT_LE(Testing::MaxChannelDifference(drawn, expected, std::string(c.name) != "a.jpg"), c.tolerance)
            << c.name;
    }
    EXPECT_EQ(log_->Count(), 0u);
}

// A picture of 2 MiB of pixels and more decodes into a mapping of its own, which the readers
// keep for a next picture of the same size; once the loader has uploaded a picture none is kept,
// so that no copy of its pixels outlives the upload.
TEST_F(TextureLoaderTest, NoBufferOfAPicturesPixelsOutlivesItsLoad) {
    Testing::WriteSourcePng(dir_ / "big.png", 1024, 768, true);
    Make("cwebp -quiet -q 60 '" + dir_ / "big.png" + "' -o '" + dir_ / "big.webp" + "'");
    const Bytes bytes = Testing::ReadBytes(dir_ / "big.webp");
    EXPECT_TRUE(WebPReader::DecodeRgba(bytes));  // read alone, its buffer is kept
    EXPECT_GE(KeptPixelBufferBytes(), std::size_t{1024} * 768 * 4);
    const auto texture = LoadNow("big.webp");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 1024);
    EXPECT_EQ(KeptPixelBufferBytes(), 0u);
}

TEST_F(TextureLoaderTest, KtxLevelsAndRowPaddingReachTheGpu) {
    auto header = [](std::uint32_t format, int width, int height, std::uint32_t levels) {
        Bytes out = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
        PutU32(out, 0x04030201);
        for (std::uint32_t v : {0u, 0u, 0u, format, 0u, static_cast<std::uint32_t>(width),
                                static_cast<std::uint32_t>(height), 0u, 0u, 1u, levels, 0u})
            PutU32(out, v);
        return out;
    };
    // 5 x 3 RGB, rows padded to 16 bytes; pixel (x, row) = (40x, 80row, 7).
    Bytes rgb = header(0x1907, 5, 3, 1);
    PutU32(rgb, 48);
    for (int row = 0; row < 3; ++row) {
        for (int x = 0; x < 5; ++x)
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(80 * row), 7});
        rgb.push_back(0xEE);
    }
    Testing::WriteBytes(dir_ / "rgb.ktx", rgb);
    const auto texture = LoadNow("rgb.ktx");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Format(), Platform::PixelFormat::Rgb24);
    const PixelImage drawn = Drawn(texture);
    for (int row = 0; row < 3; ++row) {
        for (int x = 0; x < 5; ++x) {
            const auto p = drawn.At(x, 2 - row);  // the first stored row is the bottom one
            EXPECT_EQ(p[0], 40 * x);
            EXPECT_EQ(p[1], 80 * row);
            EXPECT_EQ(p[2], 7);
        }
    }
    // A full chain of RGBA levels; a chain that stops early is refused by the device.
    Bytes chain = header(0x1908, 4, 2, 3);
    for (std::uint32_t size : {32u, 8u, 4u}) {
        PutU32(chain, size);
        chain.resize(chain.size() + size, 200);
    }
    Testing::WriteBytes(dir_ / "chain.ktx", chain);
    const auto mipped = LoadNow("chain.ktx");
    ASSERT_TRUE(mipped);
    EXPECT_EQ(mipped->MipCount(), 3);
    chain.resize(chain.size() - 8);
    Testing::WriteBytes(dir_ / "short-chain.ktx", chain);
    EXPECT_FALSE(LoadNow("short-chain.ktx"));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "Cannot load texture \"short-chain.ktx\" (KTX)"), 1u);
    // The line carries the reader's reason; a header the reader refuses is named too.
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "\"short-chain.ktx\" (KTX): "), 1u);
    Bytes bigEndian = header(0x1908, 1, 1, 1);
    bigEndian[12] = 0x04;
    bigEndian[15] = 0x01;
    Testing::WriteBytes(dir_ / "big.ktx", bigEndian);
    EXPECT_FALSE(LoadNow("big.ktx"));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "\"big.ktx\" (KTX): the KTX file is not little-endian"), 1u);
}

// A DXT1 file of `side` x `side` pixels with its whole mip chain, each level one colour: red,
// green, blue, then white.
Bytes SolidDxt1Chain(std::uint32_t side) {
    constexpr std::uint16_t kColours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::uint32_t levels = 1;
    for (std::uint32_t s = side; s > 1; s /= 2) ++levels;
    Bytes out = {'D', 'D', 'S', ' '};
    for (std::uint32_t v : {124u, 0x20000u, side, side, 0u, 0u, levels}) PutU32(out, v);
    for (int i = 0; i < 11; ++i) PutU32(out, 0);
    PutU32(out, 32);
    PutU32(out, 0x4);
    out.insert(out.end(), {'D', 'X', 'T', '1'});
    for (int i = 0; i < 10; ++i) PutU32(out, 0);
    for (std::uint32_t level = 0, s = side; level < levels; ++level, s = std::max(1u, s / 2)) {
        const std::uint16_t colour = kColours[std::min(level, 3u)];
        for (std::uint32_t block = 0; block < ((s + 3) / 4) * ((s + 3) / 4); ++block) {
            PutU16(out, colour);
            PutU16(out, colour);
            PutU32(out, 0);
        }
    }
    return out;
}

TEST_F(TextureLoaderTest, BlockTexturesThatTheMipmapLimitWouldCutAreMadeWhole) {
    // 20 x 20 leaves 10 x 10 under a limit of 1, not whole blocks: its first level stays.
    Testing::WriteBytes(dir_ / "20.dds", SolidDxt1Chain(20));
    Testing::WriteBytes(dir_ / "16.dds", SolidDxt1Chain(16));
    const auto whole = LoadNow("20.dds", 1);
    const auto cut = LoadNow("16.dds", 1);
    ASSERT_TRUE(whole && cut);
    EXPECT_EQ(Drawn(whole).At(3, 3), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Drawn(cut).At(3, 3), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
}

// What a source answers later, each read in the order asked.
class HeldSource final : public Common::IResourceSource {
public:
    void LoadData(std::string_view, BytesCallback onLoaded) override { pending.push_back(std::move(onLoaded)); }
    std::vector<BytesCallback> pending;
};

// The limit is the loader's own: loads in flight at the same time under different limits
// each drop the levels their loader says, and a limit past the chain keeps its last level.
TEST_F(TextureLoaderTest, EachLoaderUploadsUnderItsOwnMipmapLimit) {
    // KTX, RGBA, 4 x 4 red, 2 x 2 green, 1 x 1 blue.
    Bytes chain = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    PutU32(chain, 0x04030201);
    for (std::uint32_t v : {0u, 0u, 0u, 0x1908u, 0u, 4u, 4u, 0u, 0u, 1u, 3u, 0u}) PutU32(chain, v);
    const std::array<std::uint8_t, 4> colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (std::uint32_t level = 0, side = 4; level < 3; ++level, side /= 2) {
        PutU32(chain, side * side * 4);
        for (std::uint32_t i = 0; i < side * side; ++i)
            chain.insert(chain.end(), colours[level].begin(), colours[level].end());
    }
    auto held = std::make_shared<HeldSource>();
    Common::CommonServices::Current().resourceSource = held;
    TextureLoader whole;
    TextureLoader reduced(1);
    TextureLoader smallest(5);
    const TextureLoader* loaders[] = {&whole, &reduced, &smallest};
    int completions = 0;
    for (TextureLoader* loader : {&whole, &reduced, &smallest}) loader->Load({"chain.ktx"}, [&] { ++completions; });
    ASSERT_EQ(held->pending.size(), 3u);
    // Answered calls leave the source: each holds the source it reads from.
    const auto answers = std::move(held->pending);
    held->pending.clear();
    for (const auto& answer : answers) answer(chain.data(), static_cast<std::int32_t>(chain.size()), {});
    EXPECT_EQ(completions, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(loaders[i]->asset);
        EXPECT_EQ(loaders[i]->asset->Width(), 4);
        EXPECT_EQ(Drawn(loaders[i]->asset).At(1, 1), colours[i]);
    }
}

TEST_F(TextureLoaderTest, FailuresGiveNoTextureAndTheCallbackOnce) {
    Testing::WriteBytes(dir_ / "short.png",
                        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D'});
    Testing::WriteBytes(dir_ / "text.png", Bytes(40, 'x'));
    Bytes damaged = {0xFF, 0xD8, 0xFF, 0xE0};
    damaged.resize(100, 0x42);
    Testing::WriteBytes(dir_ / "damaged.jpg", damaged);
    EXPECT_FALSE(LoadNow("missing.png"));
    EXPECT_FALSE(LoadNow("short.png"));
    EXPECT_FALSE(LoadNow("text.png"));
    EXPECT_FALSE(LoadNow("damaged.jpg"));
    EXPECT_FALSE(LoadNow("../outside.png"));
    // Data present but no picture (too short, text, damaged) is named; missing data is the source's to tell.
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "Cannot load texture"), 3u);
    EXPECT_EQ(log_->Count("short.png\": fewer than 16 bytes"), 1u);
    EXPECT_EQ(log_->Count("damaged.jpg"), 1u);
}

// A source whose copy of a picture is damaged until the loader has it checked and dropped.
class CopyKeepingSource final : public Common::IResourceSource {
public:
    Bytes whole;
    bool damaged = true;       // the copy holds other bytes than it should
    bool undecodable = false;  // what it should hold is no picture either
    int loads = 0;
    int checks = 0;

    void LoadData(std::string_view, BytesCallback onLoaded) override {
        ++loads;
        static const Bytes kGarbage(64, 'g');
        const Bytes& bytes = damaged || undecodable ? kGarbage : whole;
        onLoaded(bytes.data(), static_cast<std::int32_t>(bytes.size()), {});
    }
    bool DropDamagedCopy(std::string_view) override {
        ++checks;
        if (!damaged) return false;
        damaged = false;
        return true;
    }
};

TEST_F(TextureLoaderTest, BytesThatDoNotDecodeHaveTheCopyCheckedAndFetchedOnceMore) {
    Testing::WriteSourcePng(dir_ / "a.png", 12, 10, false);
    struct Case {
        const char* what;
        bool damaged, undecodable;
        bool loads;  // a texture comes out
        int reads, checks;
    };
    const Case cases[] = {
        {"a damaged copy, dropped and fetched", true, false, true, 2, 1},
        {"a whole copy that is no picture", false, true, false, 1, 1},
        {"a whole picture", false, false, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CopyKeepingSource source;
        source.whole = Testing::ReadBytes(dir_ / "a.png");
        source.damaged = c.damaged;
        source.undecodable = c.undecodable;
        int calls = 0;
        std::shared_ptr<Platform::Texture2D> texture;
        TextureLoader::Load(
            "a.png",
            [&](std::shared_ptr<Platform::Texture2D> t) {
                ++calls;
                texture = std::move(t);
            },
            &source);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(texture != nullptr, c.loads);
        EXPECT_EQ(source.loads, c.reads);
        EXPECT_EQ(source.checks, c.checks);
    }
}

TEST_F(TextureLoaderTest, AsAnAssetLoaderItHoldsAndFreesItsTexture) {
    Testing::WriteSourcePng(dir_ / "a.png", 8, 8, false);
    TextureLoader loader;
    EXPECT_EQ(loader.AssetType(), typeid(Platform::Texture2D));
    int completions = 0;
    loader.Load({"a.png", "ignored.png"}, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(loader.asset);  // a genuine 8 x 8 picture
    EXPECT_EQ(loader.asset->Name(), "a.png");
    const auto texture = loader.asset;
    loader.Release();
    EXPECT_TRUE(texture->IsDestroyed());
    EXPECT_EQ(loader.asset, texture);  // the field keeps its value

    TextureLoader failed;
    failed.Load({"missing.png"}, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(failed.asset);
    failed.Release();

    TextureLoader::DestroyTexture(device_->WhiteTexture());
    EXPECT_FALSE(device_->WhiteTexture()->IsDestroyed());
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "Tried to destroy built-in texture"), 1u);
}

TEST_F(TextureLoaderTest, ACompletionAfterTheLoaderIsGoneDoesNothing) {
    auto later = std::make_shared<Testing::LaterSource>();
    Common::CommonServices::Current().resourceSource = later;
    int completions = 0;
    {
        TextureLoader loader;
        loader.Load({"a.png"}, [&] { ++completions; });
    }
    ASSERT_TRUE(later->pending);
    // Taken out of the source before the call, as a source lets go of what it answered: the
    // completion holds the source, which would otherwise hold it back.
    auto pending = std::move(later->pending);
    pending(nullptr, 0, {});
    EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace Taleweave::App
