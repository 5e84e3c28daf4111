#include "platform/video/ffmpeg_input.h"

#include <algorithm>
#include <cctype>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Taleweave::Platform::VideoInput {

namespace {

// Demuxers of the video containers the app plays; playlists, image sequences and other
// formats that open further files are not among them.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpeg,mpegts,ogg,flv,asf,mjpeg";

// A file path from a location: a plain path or a "file:" URL; empty for other schemes.
bool LocalPath(const std::string& location, std::string& path) {
    if (location.rfind("file://", 0) == 0) {
        path = location.substr(7);
        return !path.empty();
    }
    if (location.rfind("file:", 0) == 0) {
        path = location.substr(5);
        return !path.empty();
    }
    const auto scheme = location.find("://");
    if (scheme != std::string::npos) {
        const bool letters = std::all_of(
            location.begin(), location.begin() + static_cast<std::ptrdiff_t>(scheme),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
        if (letters && scheme > 0) return false;
    }
    path = location;
    return !path.empty();
}

}  // namespace

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

std::string Open(const std::string& location, AVFormatContext** format, std::string& path) {
    // FFmpeg's own console lines would repeat what the returned errors say.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    if (!LocalPath(location, path)) return "only local video files can be played, not " + location;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    const std::string url = "file:" + path;
    int rc = avformat_open_input(format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return "cannot open the video " + path + ": " + AvError(rc);
    rc = avformat_find_stream_info(*format, nullptr);
    if (rc < 0) {
        avformat_close_input(format);
        return "cannot read the video " + path + ": " + AvError(rc);
    }
    return {};
}

}  // namespace Taleweave::Platform::VideoInput
