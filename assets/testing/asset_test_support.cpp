/*
 * Supports asset tests with files on disk and pictures to compare. Outside tools decode a file
 * into a netpbm picture, ReadNetpbm turns that into RGBA, and MaxChannelDifference measures it
 * against another picture. Trouble with a tool or its output is recorded as a non-fatal test
 * failure, so the test carries on with an empty picture.
 */
#include "assets/testing/asset_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/host/png_file.h"

namespace Taleweave::App::Testing {

// The process id keeps test processes running side by side apart. Within one process the name must
// be unique, since a second object of the same name empties the first one's folder.
ScratchFolder::ScratchFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() / ("tw_assets_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload reports instead of throwing; an exception leaving a destructor would
    // end the program.
    std::filesystem::remove_all(path_, ignored);
}

bool Run(const std::string& command) {
    // The redirection binds to the last command only: in `a; b` the output of `a` still shows.
    const std::string full = command + " > /dev/null 2>&1";
    const int status = std::system(full.c_str());
    if (status != 0) ADD_FAILURE() << "command failed (" << status << "): " << command;
    return status == 0;
}

// A file that cannot be opened gives an empty result.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Platform::PixelImage ConvertToRgba(const std::string& path) {
    // The decoded file stays beside the input, so the input belongs in a scratch folder.
    const std::string pam = path + ".decoded.pam";
    // Eight bits per sample matter here, as ReadNetpbm takes one byte for each.
    if (!Run("convert '" + path + "' -depth 8 -alpha on '" + pam + "'")) return {};
    return ReadNetpbm(pam);
}

Platform::PixelImage FfmpegToRgba(const std::string& path) {
    const std::string pam = path + ".ffmpeg.pam";
    // -y overwrites an earlier result instead of asking.
    if (!Run("ffmpeg -loglevel error -y -i '" + path + "' -pix_fmt rgba -f image2 -c:v pam '" + pam + "'")) return {};
    return ReadNetpbm(pam);
}

Platform::PixelImage ReadNetpbm(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    std::size_t at = 0;
    // Gives the next header word, skipping leading blanks and # comments, or an empty word at the
    // end of the data. Exactly one blank after the word is consumed, so after the last header word
    // `at` stands on the first pixel byte, even if that byte looks like a blank.
    auto token = [&]() {
        std::string word;
        while (at < bytes.size()) {
            const char c = static_cast<char>(bytes[at]);
            if (c == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++at;
                if (!word.empty()) return word;
            } else {
                word += c;
                ++at;
            }
        }
        return word;
    };
    Platform::PixelImage image;
    const std::string magic = token();
    int channels = 3;
    if (magic == "P5" || magic == "P6") {
        channels = magic == "P5" ? 1 : 3;
        image.width = std::stoi(token());
        image.height = std::stoi(token());
        token();  // maxval
    } else if (magic == "P7") {
        // The empty key ends the loop when a header breaks off before ENDHDR.
        for (std::string key = token(); key != "ENDHDR" && !key.empty(); key = token()) {
            if (key == "WIDTH") image.width = std::stoi(token());
            if (key == "HEIGHT") image.height = std::stoi(token());
            if (key == "DEPTH") channels = std::stoi(token());
            // The value is read and dropped, or it would be taken for the next key.
            if (key == "MAXVAL" || key == "TUPLTYPE") token();
        }
    } else {
        ADD_FAILURE() << "not a netpbm file: " << path;
        return {};
    }
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    // For "P6\n2 1\n255\n" `at` is 11, and two pixels of three bytes require 17 bytes in all.
    if (bytes.size() < at + pixels * static_cast<std::size_t>(channels)) {
        ADD_FAILURE() << "short netpbm file: " << path;
        return {};
    }
    image.rgba.resize(pixels * 4);
    // One or two channels are grey, repeated into red, green and blue; the second is alpha. Grey
    // 90 with alpha 128 becomes 90, 90, 90, 128. Without an alpha channel the pixel is opaque.
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = bytes.data() + at + i * static_cast<std::size_t>(channels);
        image.rgba[i * 4] = p[0];
        image.rgba[i * 4 + 1] = channels >= 3 ? p[1] : p[0];
        image.rgba[i * 4 + 2] = channels >= 3 ? p[2] : p[0];
        image.rgba[i * 4 + 3] = channels == 4 ? p[3] : (channels == 2 ? p[1] : 255);
    }
    return image;
}

Platform::PixelImage WriteSourcePng(const std::string& path, int width, int height, bool withAlpha) {
    Platform::PixelImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p =
                image.rgba.data() +
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            // The max avoids a division by zero for a picture one pixel wide. At width 5 red runs
            // 0, 63, 127, 191, 255.
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
            // A checkerboard of 4 x 4 squares, alternating 30 and 230, adds hard edges to the
            // smooth gradients.
            p[2] = static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) * 200 + 30);
            // Alpha falls from 255 to 55 and never reaches 0, so no pixel is fully transparent.
            p[3] = withAlpha ? static_cast<std::uint8_t>(255 - (x * 200 / std::max(1, width - 1))) : 255;
        }
    }
    EXPECT_EQ(Platform::WritePng(path, image), "");
    return image;
}

int MaxChannelDifference(const Platform::PixelImage& a, const Platform::PixelImage& b, bool compareAlpha) {
    // Callers testing against an upper bound must rule out -1 too, since it would pass as a small
    // difference.
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return -1;
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (!compareAlpha && i % 4 == 3) continue;
        worst = std::max(worst, std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i])));
    }
    return worst;
}

// Bits above the low 16 are dropped: 0x12345 is written as 45 23.
void PutU16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so 0x11223344 becomes 44 33 22 11.
void PutU32(Bytes& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

}  // namespace Taleweave::App::Testing
