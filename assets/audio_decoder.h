#pragma once
// The runtime audio decoder: WAV, AIFF, Ogg Vorbis and MP3 (libsndfile, through its virtual
// I/O over our own byte streams) into audio clips, decoded whole or streamed while they play.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/audio/audio_clip.h"

namespace Taleweave::App {

enum class AudioFormat { Wav = 0, Mp3 = 1, Aiff = 2, OggVorbis = 3 };

// A readable, seekable stream of encoded audio. Close() ends every later read (they give 0
// bytes), so a clip still reading from a closed stream simply ends.
class AudioByteStream {
public:
    virtual ~AudioByteStream() = default;
    virtual std::int64_t Size() = 0;
    // whence as for fseek; returns the new position or -1.
    virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t Read(void* into, std::int64_t count) = 0;
    virtual std::int64_t Tell() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// A file opened read-only.
class FileAudioStream final : public AudioByteStream {
public:
    // None when the file cannot be opened.
    static std::shared_ptr<FileAudioStream> Open(const std::string& path);
    ~FileAudioStream() override;
    std::int64_t Size() override;
    std::int64_t Seek(std::int64_t offset, int whence) override;
    std::int64_t Read(void* into, std::int64_t count) override;
    std::int64_t Tell() override;
    void Close() override;
    bool IsOpen() const override { return file_ != nullptr; }

private:
    explicit FileAudioStream(std::FILE* file) : file_(file) {}
    std::FILE* file_;
};

// A copy of bytes held in memory.
class MemoryAudioStream final : public AudioByteStream {
public:
    explicit MemoryAudioStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::int64_t Size() override { return open_ ? static_cast<std::int64_t>(bytes_.size()) : 0; }
    std::int64_t Seek(std::int64_t offset, int whence) override;
    std::int64_t Read(void* into, std::int64_t count) override;
    std::int64_t Tell() override { return position_; }
    void Close() override;
    bool IsOpen() const override { return open_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
    bool open_ = true;
};

// A clip named `name` from the stream, which must hold audio of `format`: decoded whole
// before returning, or (streaming) read from the stream as it plays, the stream then kept by
// the clip. Fails when the data is not audio of that format or cannot be decoded, has more
// than two channels, or decodes to more than a clip can hold.
Common::Result<std::shared_ptr<Platform::AudioClip>> DecodeAudio(std::shared_ptr<AudioByteStream> stream,
                                                                 AudioFormat format, std::string name, bool streaming);

}  // namespace Taleweave::App
