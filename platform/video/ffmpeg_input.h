#pragma once
// How the video code opens a file with FFmpeg: local files only (a plain path or a "file:"
// URL, handed to FFmpeg as "file:<path>" with the "file" protocol alone allowed) and only the
// usual video containers, so that a crafted location or file cannot make FFmpeg reach the
// network or open other files. Internal to platform/video.

#include <string>

extern "C" {
struct AVFormatContext;
}

namespace Taleweave::Platform::VideoInput {

// FFmpeg's text for an error code.
std::string AvError(int code);

// Opens `location` and reads its stream information into `*format` (closed again on failure).
// Empty on success, else an error line; `path` gets the local path.
std::string Open(const std::string& location, AVFormatContext** format, std::string& path);

}  // namespace Taleweave::Platform::VideoInput
