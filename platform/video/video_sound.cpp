/*
 * Decodes one audio stream of a media file into interleaved float samples as a caller asks for
 * them. Open builds the demuxer, decoder and converter, and the other calls do nothing useful
 * until it has succeeded. Read copies out of a buffer of decoded samples and calls DecodeMore for
 * another block when that buffer runs empty. Seek rewinds the file and leaves a count of frames
 * that later Reads decode and drop, so its cost falls on the next Read.
 */
#include "platform/video/video_sound.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/video/ffmpeg_input.h"

namespace Taleweave::Platform {

namespace {

constexpr int kMaxChannels = 2;
constexpr int kMaxRate = 384000;

}  // namespace

// Owns the FFmpeg objects of one opened file. Each free function accepts a pointer that is still
// null, so a State abandoned halfway through Open is released correctly too.
struct VideoSound::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwrContext* resampler = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    bool draining = false;
    bool ended = false;

    ~State() {
        swr_free(&resampler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Defined here, where State is complete, because the unique_ptr in the header needs the full type
// to destroy it.
VideoSound::VideoSound() = default;
VideoSound::~VideoSound() = default;

std::string VideoSound::Open(const std::string& location) {
    state_.reset();
    pending_.clear();
    pendingAt_ = 0;
    skipFrames_ = 0;
    // Everything is built in this local State and moved into state_ as the last step. An early
    // return therefore frees what was opened and leaves the object closed, with Read returning 0
    // and Seek returning false.
    auto s = std::make_unique<State>();
    std::string path;
    if (std::string error = VideoInput::Open(location, &s->format, path); !error.empty()) return error;
    const AVCodec* decoder = nullptr;
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (s->stream < 0 || decoder == nullptr) return "no sound";
    AVStream* stream = s->format->streams[s->stream];
    s->codec = avcodec_alloc_context3(decoder);
    if (s->codec == nullptr || avcodec_parameters_to_context(s->codec, stream->codecpar) < 0) {
        return "cannot set up the sound decoder of " + path;
    }
    int rc = avcodec_open2(s->codec, decoder, nullptr);
    if (rc < 0) return "cannot open the sound decoder of " + path + ": " + VideoInput::AvError(rc);
    // The rate is a divisor in the length calculation below and the channel count divides the
    // sample counts in Read, so neither may be 0.
    const int inChannels = s->codec->ch_layout.nb_channels;
    if (inChannels < 1 || s->codec->sample_rate < 1 || s->codec->sample_rate > kMaxRate) {
        return "the sound of " + path + " has an unsupported shape";
    }
    // Mono stays mono, and anything above two channels is mixed down by the resampler: a 5.1 track
    // with 6 channels is delivered as 2.
    channels_ = std::min(inChannels, kMaxChannels);
    sampleRate_ = s->codec->sample_rate;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels_);
    rc = swr_alloc_set_opts2(&s->resampler, &outLayout, AV_SAMPLE_FMT_FLT, sampleRate_, &s->codec->ch_layout,
                             s->codec->sample_fmt, s->codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || s->resampler == nullptr || swr_init(s->resampler) < 0) return "cannot convert the sound of " + path;
    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (s->frame == nullptr || s->packet == nullptr) return "out of memory opening " + path;
    s->timeBase = stream->time_base;
    lengthFrames_ = 0;
    // The stream's own duration is preferred over the container's. With a time base of 1/1000 and
    // a rate of 48000, a duration of 2000 gives 96000 frames. The fallback counts in AV_TIME_BASE
    // units, which are microseconds, so 2500000 gives 120000 frames.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        lengthFrames_ =
            static_cast<std::uint64_t>(av_rescale_q(stream->duration, stream->time_base, AVRational{1, sampleRate_}));
    } else if (s->format->duration > 0) {
        lengthFrames_ = static_cast<std::uint64_t>(av_rescale(s->format->duration, sampleRate_, AV_TIME_BASE));
    }
    state_ = std::move(s);
    return {};
}

// Appends one converted block to pending_ and returns true, or returns false once the stream has
// ended. It alternates between taking a frame from the decoder and, when that reports EAGAIN,
// feeding it another packet. Requires state_ to be set.
bool VideoSound::DecodeMore() {
    State& s = *state_;
    while (!s.ended) {
        const int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0) {
            // This is an upper bound used to size the buffer; swr_convert reports the real count,
            // and the vector is cut to it before it is appended.
            const int outFrames = swr_get_out_samples(s.resampler, s.frame->nb_samples);
            if (outFrames <= 0) {
                av_frame_unref(s.frame);
                continue;
            }
            std::vector<float> out(static_cast<size_t>(outFrames) * static_cast<size_t>(channels_));
            auto* outData = reinterpret_cast<uint8_t*>(out.data());
            const int got = swr_convert(s.resampler, &outData, outFrames,
                                        const_cast<const uint8_t**>(s.frame->extended_data), s.frame->nb_samples);
            av_frame_unref(s.frame);
            if (got <= 0) continue;
            out.resize(static_cast<size_t>(got) * static_cast<size_t>(channels_));
            // Samples already read are dropped before the new ones go in, so the buffer doesn't
            // grow with the length of the track. pendingAt_ has to return to 0 together with the
            // erase.
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_));
            pendingAt_ = 0;
            pending_.insert(pending_.end(), out.begin(), out.end());
            return true;
        }
        if (rc == AVERROR_EOF) {
            s.ended = true;
            return false;
        }
        // A decoding error ends the track just as its real end does: Read then returns fewer
        // frames than asked for, and a Seek is needed to start again.
        if (rc != AVERROR(EAGAIN)) {
            s.ended = true;
            return false;
        }
        if (s.draining) {
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        // Feed the decoder the next packet of the sound stream.
        while (true) {
            const int read = av_read_frame(s.format, s.packet);
            // Both the end of the file and a read error land here. The null packet tells the
            // decoder to hand out the frames it still holds, after which it reports AVERROR_EOF.
            if (read < 0) {
                s.draining = true;
                avcodec_send_packet(s.codec, nullptr);
                break;
            }
            // Packets of other streams, such as the picture, are discarded until one of the chosen
            // stream has been sent.
            const bool ours = s.packet->stream_index == s.stream;
            if (ours) avcodec_send_packet(s.codec, s.packet);
            av_packet_unref(s.packet);
            if (ours) break;
        }
    }
    return false;
}

// Returns frames, not samples. Only whole frames are written: a span of 7 floats on a stereo track
// takes at most 3 frames, and the last float is left untouched.
std::size_t VideoSound::Read(std::span<float> out) {
    if (!state_ || channels_ < 1) return 0;
    const size_t channels = static_cast<size_t>(channels_);
    const size_t wanted = out.size() / channels;
    size_t written = 0;
    while (written < wanted) {
        size_t available = (pending_.size() - pendingAt_) / channels;
        if (available == 0) {
            if (!DecodeMore()) break;
            continue;
        }
        // Pays off the skip left by Seek, across as many blocks as it takes. With 1500 frames to
        // skip and blocks of 1024, the first block is dropped whole, 476 frames of the second
        // follow, and copying begins with its remaining 548.
        if (skipFrames_ > 0) {
            const size_t skip = static_cast<size_t>(std::min<std::uint64_t>(skipFrames_, available));
            pendingAt_ += skip * channels;
            skipFrames_ -= skip;
            continue;
        }
        const size_t n = std::min(available, wanted - written);
        std::memcpy(out.data() + written * channels, pending_.data() + pendingAt_, n * channels * sizeof(float));
        pendingAt_ += n * channels;
        written += n;
    }
    return written;
}

bool VideoSound::Seek(std::uint64_t frame) {
    if (!state_) return false;
    State& s = *state_;
    // Back to the start, then decode forward to the frame: exact whatever the container's
    // timestamps say. Playback seeks mostly to the start (stop, loop).
    if (av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(s.format, -1, INT64_MIN, 0, 0, 0) < 0) {
        return false;
    }
    // Drops the decoder's buffered frames and takes it out of its drained state; without this it
    // would accept no packets after the end had been reached.
    avcodec_flush_buffers(s.codec);
    swr_convert(s.resampler, nullptr, 0, nullptr, 0);
    s.draining = false;
    s.ended = false;
    pending_.clear();
    pendingAt_ = 0;
    // The target isn't checked against the length. A frame past the end still returns true here,
    // and the following Read skips everything and returns 0.
    skipFrames_ = frame;
    return true;
}

}  // namespace Taleweave::Platform
