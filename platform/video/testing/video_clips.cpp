/*
 * Makes the test clips by painting each picture as RGBA in memory, converting it to YUV 4:2:0,
 * encoding it and muxing the packets into one file. WriteClip drives the work: it sets up the
 * encoders and their streams, writes the file header, sends the pictures, then the tone if one is
 * wanted, and ends with the trailer. The order matters, as the header needs the parameters of
 * opened encoders and the trailer may come only after both encoders are flushed. A local Writer
 * owns the FFmpeg objects, so that an early return with an error line still frees them.
 */
#include "platform/video/testing/video_clips.h"

#include <cmath>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace Taleweave::Platform::Testing {

namespace {

const ClipRgb kPalette[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Owns what WriteClip has made so far. The two streams belong to the format context and go with
// it, so the destructor does not free them.
struct Writer {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = av_packet_alloc();

    // The free functions accept null, so a half-built Writer can be destroyed. The file is closed
    // before the format context is freed, because its handle is reached through that context.
    ~Writer() {
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (out != nullptr && out->pb != nullptr) avio_closep(&out->pb);
        avformat_free_context(out);
    }
    // Writes each packet the encoder has ready and stops when it wants more input or is flushed.
    // Encoder ticks become stream ticks here: at 10 fps the third tick, 3 in units of 1/10 s,
    // becomes 300 in a stream that counts milliseconds. The write call takes over the packet's
    // data and leaves the packet blank for the next round.
    void Drain(AVCodecContext* ctx, AVStream* stream) {
        while (avcodec_receive_packet(ctx, packet) == 0) {
            av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(out, packet);
        }
    }
};

// Paints picture i, rows from the top and without padding, so a row is width * 4 bytes. The alpha
// ramp replaces whatever colour the right half would have had.
std::vector<uint8_t> FrameRgba(const ClipOptions& o, int i) {
    std::vector<uint8_t> rgba(static_cast<size_t>(o.width) * static_cast<size_t>(o.height) * 4);
    for (int y = 0; y < o.height; ++y) {
        for (int x = 0; x < o.width; ++x) {
            const bool first = o.sideBySide ? x < o.width / 2 : y < o.height / 2;
            ClipRgb c = first ? TopColor(i) : BottomColor(i);
            if (o.alphaOnRight && x >= o.width / 2) {
                // With a width of 72 the ramp starts at x = 36 with 0 and ends at x = 71 with 35 *
                // 255 / 35 = 255. The max keeps the divisor at 1 when half the width is a single
                // pixel.
                const int v = (x - o.width / 2) * 255 / std::max(1, o.width / 2 - 1);
                c = {v, v, v};
            }
            uint8_t* p =
                rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(o.width) + static_cast<size_t>(x)) * 4;
            p[0] = static_cast<uint8_t>(c[0]);
            p[1] = static_cast<uint8_t>(c[1]);
            p[2] = static_cast<uint8_t>(c[2]);
            p[3] = 255;
        }
    }
    return rgba;
}

}  // namespace

ClipRgb TopColor(int frame) { return kPalette[frame % 3]; }
ClipRgb BottomColor(int frame) { return kPalette[(frame + 1) % 3]; }

std::string WriteClip(const std::string& path, const ClipOptions& o) {
    Writer w;
    if (avformat_alloc_output_context2(&w.out, nullptr, "matroska", path.c_str()) < 0 || w.out == nullptr)
        return "no muxer";
    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (vcodec == nullptr) return "no FFV1 encoder";
    w.videoStream = avformat_new_stream(w.out, nullptr);
    w.video = avcodec_alloc_context3(vcodec);
    w.video->width = o.width;
    w.video->height = o.height;
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per picture, so the loop below can use the picture's number as its timestamp.
    w.video->time_base = {1, o.fps};
    w.video->framerate = {o.fps, 1};
    // Some containers keep the codec's setup data in their own header. The flag must be set before
    // the encoder is opened, and the parameters copied after it, for that data to reach the
    // stream.
    if ((w.out->oformat->flags & AVFMT_GLOBALHEADER) != 0) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, vcodec, nullptr) < 0) return "cannot open the video encoder";
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    // Only a wish: writing the header may choose another time base, which is why Drain rescales
    // with the stream's value at that time.
    w.videoStream->time_base = w.video->time_base;

    if (o.tone) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_F32LE);
        if (acodec == nullptr) return "no PCM encoder";
        w.audioStream = avformat_new_stream(w.out, nullptr);
        w.audio = avcodec_alloc_context3(acodec);
        w.audio->sample_rate = 44100;
        w.audio->sample_fmt = AV_SAMPLE_FMT_FLT;
        av_channel_layout_default(&w.audio->ch_layout, 1);
        // One tick per sample, so a chunk's timestamp is the number of its first sample.
        w.audio->time_base = {1, 44100};
        if ((w.out->oformat->flags & AVFMT_GLOBALHEADER) != 0) w.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(w.audio, acodec, nullptr) < 0) return "cannot open the audio encoder";
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
    }
    if (avio_open(&w.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return "cannot write " + path;
    if (avformat_write_header(w.out, nullptr) < 0) return "cannot write the header";

    AVFrame* frame = av_frame_alloc();
    frame->format = w.video->pix_fmt;
    frame->width = o.width;
    frame->height = o.height;
    av_frame_get_buffer(frame, 0);
    SwsContext* sws = sws_getContext(o.width, o.height, AV_PIX_FMT_RGBA, o.width, o.height, AV_PIX_FMT_YUV420P,
                                     SWS_POINT, nullptr, nullptr, nullptr);
    std::string error;
    for (int i = 0; error.empty() && i < o.frames; ++i) {
        const std::vector<uint8_t> rgba = FrameRgba(o, i);
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        av_frame_make_writable(frame);
        const uint8_t* src[1] = {rgba.data()};
        const int stride[1] = {o.width * 4};
        sws_scale(sws, src, stride, 0, o.height, frame->data, frame->linesize);
        frame->pts = i;
        if (avcodec_send_frame(w.video, frame) < 0) error = "cannot encode video";
        w.Drain(w.video, w.videoStream);
    }
    // A null frame tells the encoder that no more input comes, and the Drain after it collects the
    // packets still held back.
    avcodec_send_frame(w.video, nullptr);
    w.Drain(w.video, w.videoStream);
    sws_freeContext(sws);
    av_frame_free(&frame);

    if (error.empty() && w.audio != nullptr) {
        AVFrame* samples = av_frame_alloc();
        samples->format = w.audio->sample_fmt;
        constexpr int kChunk = 1024;
        samples->nb_samples = kChunk;
        av_channel_layout_copy(&samples->ch_layout, &w.audio->ch_layout);
        samples->sample_rate = w.audio->sample_rate;
        av_frame_get_buffer(samples, 0);
        // For 6 pictures at 10 fps this is 6 * 44100 / 10 = 26460 samples. Whole chunks are
        // written, here 26 of them or 26624 samples, so the tone runs 164 samples past the
        // pictures.
        const int64_t total = static_cast<int64_t>(o.frames) * 44100 / o.fps;
        for (int64_t at = 0; error.empty() && at < total; at += kChunk) {
            av_frame_make_writable(samples);
            auto* data = reinterpret_cast<float*>(samples->data[0]);
            for (int k = 0; k < kChunk; ++k) {
                // The phase comes from the sample's number in the whole clip, not in the chunk, so
                // the wave runs on without a click between chunks.
                data[k] =
                    0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(at + k) / 44100.0));
            }
            samples->pts = at;
            if (avcodec_send_frame(w.audio, samples) < 0) error = "cannot encode audio";
            w.Drain(w.audio, w.audioStream);
        }
        avcodec_send_frame(w.audio, nullptr);
        w.Drain(w.audio, w.audioStream);
        av_frame_free(&samples);
    }
    if (error.empty()) av_write_trailer(w.out);
    return error;
}

}  // namespace Taleweave::Platform::Testing
