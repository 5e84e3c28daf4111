/*
 * Turns encoded audio bytes into clips through libsndfile. A file stream and a memory stream offer
 * the same byte interface, and a table of callbacks forwards libsndfile's I/O to whichever one was
 * passed as the user pointer. DecodeAudio opens a handle over the stream, checks container and
 * channel count, then either collects 16-bit samples in chunks or moves the handle into a PCM
 * stream that the clip reads from. The byte stream is shared with the caller, so closing it also
 * stops a streamed clip's reads.
 */
#include "assets/audio_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Taleweave::App {

// ---- byte streams ----

std::shared_ptr<FileAudioStream> FileAudioStream::Open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    return std::shared_ptr<FileAudioStream>(new FileAudioStream(file));
}

FileAudioStream::~FileAudioStream() { Close(); }

// Measures by seeking to the end, then goes back to the old position so that a read in progress is
// not disturbed. Gives 0 on failure or when closed.
std::int64_t FileAudioStream::Size() {
    if (file_ == nullptr) return 0;
    const long at = std::ftell(file_);
    if (at < 0 || std::fseek(file_, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(file_);
    std::fseek(file_, at, SEEK_SET);
    return end < 0 ? 0 : end;
}

std::int64_t FileAudioStream::Seek(std::int64_t offset, int whence) {
    // fseek takes a long, which has 32 bits on some platforms, so an offset that does not fit is
    // refused instead of being cut to another position.
    if (file_ == nullptr || offset > std::numeric_limits<long>::max() || offset < std::numeric_limits<long>::min())
        return -1;
    if (std::fseek(file_, static_cast<long>(offset), whence) != 0) return -1;
    return std::ftell(file_);
}

std::int64_t FileAudioStream::Read(void* into, std::int64_t count) {
    if (file_ == nullptr || count <= 0) return 0;
    return static_cast<std::int64_t>(std::fread(into, 1, static_cast<std::size_t>(count), file_));
}

std::int64_t FileAudioStream::Tell() { return file_ == nullptr ? -1 : std::ftell(file_); }

// May be called repeatedly: the null pointer turns later calls, and the one from the destructor,
// into no-ops.
void FileAudioStream::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

std::int64_t MemoryAudioStream::Seek(std::int64_t offset, int whence) {
    if (!open_) return -1;
    const std::int64_t size = static_cast<std::int64_t>(bytes_.size());
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = position_;
    if (whence == SEEK_END) base = size;
    // Bounding the offset by the size first keeps the addition below from overflowing. With 100
    // bytes and the position at 40, SEEK_CUR with -50 gives -10: refused, and the position stays
    // 40. A target of 100, the very end, is allowed.
    if (offset > size || offset < -size) return -1;
    const std::int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    position_ = target;
    return position_;
}

std::int64_t MemoryAudioStream::Read(void* into, std::int64_t count) {
    if (!open_ || count <= 0) return 0;
    // Cuts the request to what is left: 30 bytes asked at position 90 of 100 gives 10.
    const std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(bytes_.size()) - position_);
    if (n <= 0) return 0;
    std::memcpy(into, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

void MemoryAudioStream::Close() {
    open_ = false;
    // clear() keeps the capacity, so shrink_to_fit() asks for the memory itself to be given back.
    bytes_.clear();
    bytes_.shrink_to_fit();
    position_ = 0;
}

// ---- libsndfile over the streams ----

namespace {

// The casts here undo a void pointer, so the user pointer must have been an AudioByteStream
// pointer, not one to a derived class.
sf_count_t VioSize(void* user) { return static_cast<AudioByteStream*>(user)->Size(); }
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
    return static_cast<AudioByteStream*>(user)->Seek(offset, whence);
}
sf_count_t VioRead(void* into, sf_count_t count, void* user) {
    return static_cast<AudioByteStream*>(user)->Read(into, count);
}
// The table needs a write entry, but handles are opened with SFM_READ, so it reports nothing
// written.
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<AudioByteStream*>(user)->Tell(); }

// Filled by position: length, seek, read, write, tell, as SF_VIRTUAL_IO declares them.
SF_VIRTUAL_IO kVirtualIo = {VioSize, VioSeek, VioRead, VioWrite, VioTell};

bool FormatMatches(int sfFormat, AudioFormat format) {
    // The format value also holds the sample encoding and byte order; the mask leaves the
    // container type.
    const int major = sfFormat & SF_FORMAT_TYPEMASK;
    switch (format) {
        case AudioFormat::Wav: return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
        case AudioFormat::Aiff: return major == SF_FORMAT_AIFF;
        case AudioFormat::OggVorbis: return major == SF_FORMAT_OGG;
        case AudioFormat::Mp3: return major == SF_FORMAT_MPEG;
    }
    return false;
}

const char* FormatName(AudioFormat format) {
    switch (format) {
        case AudioFormat::Wav: return "WAV";
        case AudioFormat::Aiff: return "AIFF";
        case AudioFormat::OggVorbis: return "Ogg Vorbis";
        case AudioFormat::Mp3: return "MP3";
    }
    return "audio";
}

// An open libsndfile handle with the stream it reads from.
struct SoundFile {
    // Shared ownership keeps alive the raw pointer that libsndfile holds for its callbacks.
    std::shared_ptr<AudioByteStream> stream;
    SNDFILE* file = nullptr;
    // Zeroed because libsndfile expects the format field to be 0 when a file is opened for
    // reading.
    SF_INFO info{};
    SoundFile() = default;
    // A copy would close the same handle a second time.
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() {
        // Runs before the members are destroyed, so the stream still exists while libsndfile
        // closes.
        if (file != nullptr) sf_close(file);
    }
};

class SoundFilePcmStream final : public Platform::PcmStream {
public:
    explicit SoundFilePcmStream(std::unique_ptr<SoundFile> sound) : sound_(std::move(sound)) {}
    std::size_t Read(std::span<float> out) override {
        const auto channels = static_cast<std::size_t>(sound_->info.channels);
        if (!sound_->stream->IsOpen() || channels == 0) return 0;
        // The span counts floats, libsndfile counts frames: 1024 floats in stereo ask for 512
        // frames. The result is in frames too.
        const sf_count_t frames =
            sf_readf_float(sound_->file, out.data(), static_cast<sf_count_t>(out.size() / channels));
        return frames > 0 ? static_cast<std::size_t>(frames) : 0;
    }
    bool Seek(std::uint64_t frame) override {
        // sf_count_t is signed, so a larger frame number would turn negative in the cast.
        if (!sound_->stream->IsOpen() || frame > static_cast<std::uint64_t>(std::numeric_limits<sf_count_t>::max())) {
            return false;
        }
        return sf_seek(sound_->file, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
    }

private:
    std::unique_ptr<SoundFile> sound_;
};

}  // namespace

Common::Result<std::shared_ptr<Platform::AudioClip>> DecodeAudio(std::shared_ptr<AudioByteStream> stream,
                                                                 AudioFormat format, std::string name, bool streaming) {
    auto fail = [](std::string text) { return Common::Fail(std::move(text)); };
    // The clip a constructor made, or its reason.
    auto made = [](std::shared_ptr<Platform::AudioClip> clip,
                   std::string error) -> Common::Result<std::shared_ptr<Platform::AudioClip>> {
        if (!clip) return Common::Fail(error.empty() ? "the audio clip cannot be made" : std::move(error));
        return clip;
    };
    if (!stream || !stream->IsOpen()) return fail("the audio stream is not open");
    auto sound = std::make_unique<SoundFile>();
    sound->stream = std::move(stream);
    sound->file = sf_open_virtual(&kVirtualIo, SFM_READ, &sound->info, sound->stream.get());
    // With no handle to ask, sf_strerror(nullptr) gives the reason of the failed open.
    if (sound->file == nullptr)
        return fail(std::string("the data is no ") + FormatName(format) + " audio: " + sf_strerror(nullptr));
    // libsndfile detects the type itself, so a WAV passed as Mp3 opens well and is refused here.
    if (!FormatMatches(sound->info.format, format))
        return fail(std::string("the data is no ") + FormatName(format) + " audio");
    const int channels = sound->info.channels;
    const int rate = sound->info.samplerate;
    if (channels < 1 || channels > Platform::AudioClip::kMaxChannels) {
        return fail("audio with " + std::to_string(channels) + " channels is not supported");
    }
    if (streaming) {
        const std::uint64_t frames = sound->info.frames > 0 ? static_cast<std::uint64_t>(sound->info.frames) : 0;
        std::string error;
        // The handle leaves with the PCM stream; channels and rate were copied out earlier for
        // that reason.
        auto clip = Platform::AudioClip::Streamed(std::move(name), channels, rate, frames,
                                                  std::make_unique<SoundFilePcmStream>(std::move(sound)), &error);
        return made(std::move(clip), std::move(error));
    }
    std::vector<std::int16_t> samples;
    constexpr sf_count_t kChunkFrames = 16384;
    const std::uint64_t maxSamples = Platform::AudioClip::kMaxDecodedBytes / sizeof(std::int16_t);
    for (;;) {
        const std::size_t at = samples.size();
        // Counts a full chunk before growing, 32768 samples in stereo, so the buffer stays within
        // the limit.
        if (at + static_cast<std::uint64_t>(kChunkFrames * channels) > maxSamples)
            return fail("the audio is too long to decode whole");
        samples.resize(at + static_cast<std::size_t>(kChunkFrames * channels));
        const sf_count_t got = sf_readf_short(sound->file, samples.data() + at, kChunkFrames);
        // Trims the chunk to what arrived: 1000 stereo frames keep 2000 samples, and a negative
        // result keeps none.
        samples.resize(at + static_cast<std::size_t>(std::max<sf_count_t>(got, 0) * channels));
        // A short chunk is the end. Audio of exactly 16384 frames takes a second pass that gets 0.
        if (got < kChunkFrames) break;
    }
    // A short read can also mean a decoding error, and this tells the two apart.
    if (sf_error(sound->file) != SF_ERR_NO_ERROR)
        return fail(std::string("the audio cannot be decoded: ") + sf_strerror(sound->file));
    std::string error;
    auto clip = Platform::AudioClip::FromPcm16(std::move(name), channels, rate, std::move(samples), &error);
    return made(std::move(clip), std::move(error));
}

}  // namespace Taleweave::App
