#pragma once
// Helpers of the asset loaders' tests: a scratch folder per test, the command-line tools that
// make and decode the test files (ImageMagick, the WebP tools, djpeg, sox, ffmpeg), and
// readers of the tools' raw outputs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/resource_source.h"
#include "platform/host/pixel_image.h"

namespace Taleweave::App::Testing {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder below the temp directory, removed again when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& file) const { return (path_ / file).string(); }

private:
    std::filesystem::path path_;
};

// Runs a shell command; true when it exits with 0. Its output goes to the test log on failure.
bool Run(const std::string& command);
Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);

// The RGBA pixels ImageMagick decodes from `path` (rows from the top).
Platform::PixelImage ConvertToRgba(const std::string& path);
// The RGBA pixels ffmpeg decodes from `path`.
Platform::PixelImage FfmpegToRgba(const std::string& path);
// A binary PGM (P5), PPM (P6) or PAM (P7, RGB or RGB_ALPHA) file as RGBA rows from the top.
Platform::PixelImage ReadNetpbm(const std::string& path);
// A picture of the size with colour and alpha gradients, saved as PNG at `path`.
Platform::PixelImage WriteSourcePng(const std::string& path, int width, int height, bool withAlpha);

// Largest difference of any channel (-1 when the sizes differ); `compareAlpha` false ignores alpha.
int MaxChannelDifference(const Platform::PixelImage& a, const Platform::PixelImage& b, bool compareAlpha = true);

// A source that answers later, as a download does: the last request waits in `pending`.
class LaterSource final : public Common::IResourceSource {
public:
    void LoadData(std::string_view, BytesCallback onLoaded) override { pending = std::move(onLoaded); }
    BytesCallback pending;
};

// Little-endian appends for building headers in tests.
void PutU16(Bytes& out, std::uint32_t value);
void PutU32(Bytes& out, std::uint32_t value);

}  // namespace Taleweave::App::Testing
