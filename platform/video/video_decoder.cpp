/*
 * Reads a video file and keeps one picture of it as RGBA. Open finds the video stream, sets up its
 * decoder and decodes the first frame. DecodeNext takes a frame from Receive, which feeds the
 * decoder with packets, then numbers it by its timestamp and converts it. SeekToFrame decodes
 * onward to a near frame, or jumps to an earlier key frame and decodes forward from there. The
 * FFmpeg objects and the two end flags live in State, which DecodeNext and SeekToFrame require and
 * Close drops.
 */
#include "platform/video/video_decoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/video/ffmpeg_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace Taleweave::Platform {

namespace {

// Counting in Open stops at this many video packets. A longer stream reports this count until
// DecodeNext gets past it and raises it.
constexpr int64_t kMaxCountedPackets = 10'000'000;

}  // namespace

// The FFmpeg side of an open file. The destructor copes with members still null, so Open can give
// up halfway. Draining comes before ended: in between, the decoder still hands out frames it had
// buffered.
struct VideoDecoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    // In units of timeBase. It is subtracted from timestamps, so that a stream starting at, say, 5
    // seconds still has frame 0 first.
    int64_t startPts = 0;
    bool draining = false;  // the demuxer reached its end
    bool ended = false;     // the decoder gave its last frame

    ~State() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Defined here, where State is complete, because destroying the unique_ptr needs the whole type.
VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

void VideoDecoder::Close() {
    state_.reset();
    width_ = height_ = 0;
    frameRate_ = 0.0;
    frameCount_ = 0;
    frameIndex_ = -1;
    // Clearing alone would keep the memory, which is 8192 * 8192 * 4 bytes, or 256 MiB, for the
    // largest picture.
    rgba_.clear();
    rgba_.shrink_to_fit();
}

// Everything is built in a local State that moves into state_ only once it is ready for decoding,
// so an earlier return frees it and leaves state_ empty.
std::string VideoDecoder::Open(const std::string& location) {
    Close();
    lastError_.clear();
    std::string path;
    auto s = std::make_unique<State>();
    if (std::string error = VideoInput::Open(location, &s->format, path); !error.empty()) return error;
    int rc = 0;
    const AVCodec* decoder = nullptr;
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s->stream < 0 || decoder == nullptr) return "the file " + path + " has no video stream that can be decoded";
    AVStream* stream = s->format->streams[s->stream];
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->width < 1 || parameters->height < 1 || parameters->width > kMaxSide ||
        parameters->height > kMaxSide) {
        return "the video " + path + " has an unsupported size " + std::to_string(parameters->width) + "x" +
               std::to_string(parameters->height);
    }
    s->codec = avcodec_alloc_context3(decoder);
    if (s->codec == nullptr || avcodec_parameters_to_context(s->codec, parameters) < 0) {
        return "cannot set up the decoder of " + path;
    }
    // hardware_concurrency may give 0 when the number is not known; the clamp turns that into one
    // thread.
    s->codec->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    rc = avcodec_open2(s->codec, decoder, nullptr);
    if (rc < 0)
        return "cannot open the " + std::string(decoder->name) + " decoder for " + path + ": " +
               VideoInput::AvError(rc);
    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (s->frame == nullptr || s->packet == nullptr) return "out of memory opening " + path;

    s->timeBase = stream->time_base;
    s->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // Prefers the average rate, then the stream's base rate, then 25. The result must be above
    // zero, as SeekToFrame divides by it and DecodeNext numbers frames with it.
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    frameRate_ = (rate.num > 0 && rate.den > 0) ? av_q2d(rate) : 25.0;
    if (!(frameRate_ > 0.0) || frameRate_ > 1000.0) frameRate_ = 25.0;
    width_ = parameters->width;
    height_ = parameters->height;
    if (stream->nb_frames > 0) {
        frameCount_ = stream->nb_frames;
    } else {
        // The container does not say (Matroska, WebM): count the stream's packets, one a frame,
        // and go back to the start.
        int64_t packets = 0;
        // Packets are only read, not decoded. Reading leaves the demuxer at the end of the file,
        // so without the seek after the loop the first DecodeNext would find nothing.
        while (packets < kMaxCountedPackets && av_read_frame(s->format, s->packet) >= 0) {
            if (s->packet->stream_index == s->stream) ++packets;
            av_packet_unref(s->packet);
        }
        if (av_seek_frame(s->format, s->stream, s->startPts, AVSEEK_FLAG_BACKWARD) < 0) {
            return "cannot go back to the start of " + path;
        }
        frameCount_ = packets;
    }
    // At least one, so that the last index, count - 1, is not negative.
    frameCount_ = std::max<int64_t>(frameCount_, 1);
    rgba_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    state_ = std::move(s);
    if (!DecodeNext()) {
        const std::string why = lastError_.empty() ? "no frame" : lastError_;
        Close();
        return "cannot decode the first frame of " + path + ": " + why;
    }
    return {};
}

// Leaves the next frame in State's frame, which the caller must unref. It asks the decoder first
// and feeds it one video packet when it wants input, then asks again. False means the end or a
// decoder error, and both set ended, so DecodeNext refuses until a seek.
bool VideoDecoder::Receive() {
    State& s = *state_;
    for (;;) {
        int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0) return true;
        if (rc == AVERROR_EOF) {
            s.ended = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            lastError_ = VideoInput::AvError(rc);
            s.ended = true;
            return false;
        }
        if (s.draining) {
            // Asked again after the flush packet: nothing more will come.
            s.ended = true;
            return false;
        }
        // Feed packets of the video stream until the decoder can give a frame.
        for (;;) {
            rc = av_read_frame(s.format, s.packet);
            if (rc < 0) {
                s.draining = true;
                // The null packet starts the flush: the outer loop then receives the buffered
                // frames one by one until the decoder reports its end. A read error takes the same
                // way as the end of the file.
                avcodec_send_packet(s.codec, nullptr);
                break;
            }
            if (s.packet->stream_index != s.stream) {
                av_packet_unref(s.packet);
                continue;
            }
            rc = avcodec_send_packet(s.codec, s.packet);
            av_packet_unref(s.packet);
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                // A damaged packet: skip it, as players do, and try the next.
                lastError_ = VideoInput::AvError(rc);
                continue;
            }
            break;
        }
    }
}

bool VideoDecoder::DecodeNext() {
    if (!state_ || state_->ended) return false;
    State& s = *state_;
    if (!Receive()) {
        // Now the last reachable frame is known: if the container said 100 and the last index was
        // 96, the count becomes 97. Right after a seek the index is -1, which tells nothing about
        // the length, so the count stays.
        if (frameIndex_ >= 0) {
            frameCount_ = frameIndex_ + 1;
        }
        return false;
    }
    AVFrame* f = s.frame;
    if (f->width != width_ || f->height != height_) {
        // A stream that changes its size is played at its first size.
        av_frame_unref(f);
    }
    int64_t index = frameIndex_ + 1;
    const int64_t pts = f->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
        // Going by the timestamp keeps numbers right after a seek. At 30 fps with millisecond
        // timestamps frame 1 has 33, and 0.033 * 30 = 0.99 rounds to 1, where cutting off would
        // give 0. A frame without a timestamp gets the number after the previous one.
        index = std::llround(static_cast<double>(pts - s.startPts) * av_q2d(s.timeBase) * frameRate_);
        if (index < 0) index = 0;
    }
    if (f->data[0] != nullptr) {
        // Keeps the scaler while the size and pixel format stay the same, else frees it and makes
        // a new one.
        s.scaler =
            sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), width_, height_,
                                 AV_PIX_FMT_RGBA, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (s.scaler != nullptr) {
            uint8_t* planes[4] = {rgba_.data(), nullptr, nullptr, nullptr};
            int strides[4] = {width_ * 4, 0, 0, 0};
            sws_scale(s.scaler, f->data, f->linesize, 0, f->height, planes, strides);
        }
    }
    av_frame_unref(f);
    frameIndex_ = index;
    if (frameIndex_ >= frameCount_) frameCount_ = frameIndex_ + 1;
    return true;
}

bool VideoDecoder::SeekToFrame(int64_t frame) {
    if (!state_) return false;
    frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(frameCount_ - 1, 0));
    if (frame == frameIndex_) return true;
    State& s = *state_;
    // Forward within a second: decode on; otherwise (or backwards) seek to a key frame first.
    if (frame < frameIndex_ || frame - frameIndex_ > static_cast<int64_t>(frameRate_) + 1 || s.ended) {
        // Frame 50 at 25 fps is 2 s, or 2000 ticks of a millisecond after the start. Seeking
        // backward from there lands on a key frame at or before it; if that fails, the start of
        // the stream is tried.
        const int64_t target =
            s.startPts + static_cast<int64_t>(std::floor(static_cast<double>(frame) / frameRate_ / av_q2d(s.timeBase)));
        if (av_seek_frame(s.format, s.stream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(s.format, s.stream, s.startPts, AVSEEK_FLAG_BACKWARD) < 0) {
            lastError_ = "cannot seek";
            return false;
        }
        // Drops frames buffered from the old position and lets a drained decoder take packets
        // again; the two flags must follow it.
        avcodec_flush_buffers(s.codec);
        s.draining = false;
        s.ended = false;
        // Restarts the numbering, so that the loop below runs even when going backwards or to
        // frame 0.
        frameIndex_ = -1;
    }
    // Can stop beyond the wanted frame when the timestamps skip its number.
    while (frameIndex_ < frame) {
        if (!DecodeNext()) return false;
    }
    return true;
}

}  // namespace Taleweave::Platform
