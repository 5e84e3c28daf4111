#include "app/ui/jackpot_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/audio/audio_clip.h"
#include "platform/render/render_device.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_builder.h"

namespace Taleweave::App::UI::JackpotArt {

namespace {

namespace PUI = Platform::UI;

constexpr float kPi = 3.14159265358979f;

float Square(float v) { return v * v; }

bool InCircle(float x, float y, float cx, float cy, float r) { return Square(x - cx) + Square(y - cy) <= r * r; }

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
float ToSegment(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::sqrt(Square(x - ax - t * dx) + Square(y - ay - t * dy));
}

// The built-in shapes of the symbols: whether (x, y), both in [-1, 1] with y up, lies inside.
using Shape = bool (*)(float x, float y);

bool Cherry(float x, float y) {
    return InCircle(x, y, -0.36f, -0.32f, 0.42f) || InCircle(x, y, 0.4f, -0.24f, 0.42f) ||
           ToSegment(x, y, -0.3f, 0.05f, 0.2f, 0.85f) < 0.07f || ToSegment(x, y, 0.36f, 0.1f, 0.2f, 0.85f) < 0.07f;
}
bool Heart(float x, float y) {
    const float hx = x * 1.25f, hy = (y + 0.1f) * 1.25f;
    const float d = hx * hx + hy * hy - 1.0f;
    return d * d * d - hx * hx * hy * hy * hy <= 0.0f;
}
bool Lemon(float x, float y) { return Square(x / 0.9f) + Square(y / 0.62f) <= 1.0f; }
bool Rabbit(float x, float y) {
    return InCircle(x, y, 0.0f, -0.35f, 0.52f) || Square((x + 0.24f) / 0.15f) + Square((y - 0.38f) / 0.5f) <= 1.0f ||
           Square((x - 0.24f) / 0.15f) + Square((y - 0.38f) / 0.5f) <= 1.0f;
}
bool Vantor(float x, float y) { return std::fabs(x) + std::fabs(y) <= 0.9f; }
bool Kun(float x, float y) {
    const float qx = std::max(std::fabs(x) - 0.55f, 0.0f), qy = std::max(std::fabs(y) - 0.55f, 0.0f);
    return qx * qx + qy * qy <= 0.2f * 0.2f;
}
bool Chan(float x, float y) { return y >= -0.7f && y <= 0.85f && std::fabs(x) <= (0.85f - y) * 0.6f; }
bool Seven(float x, float y) {
    return (y >= 0.55f && y <= 0.85f && std::fabs(x) <= 0.7f) || ToSegment(x, y, 0.62f, 0.6f, -0.15f, -0.85f) < 0.17f;
}
bool Box(float x, float y) { return std::max(std::fabs(x), std::fabs(y)) <= 0.8f; }

// The shape of a symbol by its name; a square for a name without one.
Shape ShapeOf(std::string_view name) {
    static constexpr std::pair<std::string_view, Shape> kShapes[] = {
        {"cherry", Cherry}, {"heart", Heart}, {"lemon", Lemon}, {"rabbit", Rabbit},
        {"vantor", Vantor}, {"kun", Kun},     {"chan", Chan},   {"seven", Seven},
    };
    for (const auto& [shapeName, shape] : kShapes) {
        if (shapeName == name) return shape;
    }
    return Box;
}

constexpr std::size_t kSamples = 9;  // 3 x 3 a pixel

// The point (x, y in [-1, 1], y up) of sample `i` of a `size` picture: the kSamples samples of
// each pixel in turn, pixels from the top row on, the samples of one pixel in rows too.
std::pair<float, float> SamplePoint(int size, std::size_t i) {
    const auto side = static_cast<std::size_t>(size);
    const std::size_t pixel = i / kSamples, sample = i % kSamples;
    const float scale = 1.0f / static_cast<float>(size);
    const float x = (static_cast<float>(pixel % side) + (static_cast<float>(sample % 3) + 0.5f) / 3.0f) * scale;
    const float y = (static_cast<float>(pixel / side) + (static_cast<float>(sample / 3) + 0.5f) / 3.0f) * scale;
    return {2.0f * x - 1.0f, 1.0f - 2.0f * y};
}

// A white picture whose alpha is the mean of `coverage(i)` over each pixel's kSamples samples,
// `i` the sample's number as SamplePoint counts them.
template <class F>
Platform::PixelImage MaskImage(int size, F&& coverage) {
    Platform::PixelImage image;
    image.width = image.height = size;
    const std::size_t pixels = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    image.rgba.assign(pixels * 4, 255);
    for (std::size_t p = 0; p < pixels; ++p) {
        float sum = 0.0f;
        for (std::size_t s = 0; s < kSamples; ++s) sum += coverage(p * kSamples + s);
        image.rgba[p * 4 + 3] = static_cast<uint8_t>(std::lround(255.0f * sum / static_cast<float>(kSamples)));
    }
    return image;
}

// A white picture whose alpha is `coverage` (x, y in [-1, 1], y up), kSamples samples a pixel.
template <class F>
Platform::PixelImage CoverageImage(int size, F coverage) {
    return MaskImage(size, [size, &coverage](std::size_t i) {
        const auto [x, y] = SamplePoint(size, i);
        return coverage(x, y);
    });
}

// A sprite of the picture; none without a render device.
std::shared_ptr<Platform::Sprite> SpriteOf(const Platform::PixelImage& image) {
    if (Platform::RenderDevice::Current() == nullptr) return nullptr;
    Platform::Texture2D::Created made = Platform::Texture2D::FromImage(image);
    return made.texture ? PUI::CreateSprite(made.texture) : nullptr;
}

// A short clip of tones, each sliding from one pitch to another, fading out.
struct Note {
    float from;
    float to;
    float seconds;
};

std::shared_ptr<Platform::AudioClip> Tones(std::string name, std::initializer_list<Note> notes, float volume) {
    constexpr int kRate = 22050;
    std::vector<int16_t> samples;
    double phase = 0.0;
    for (const Note& note : notes) {
        const int count = std::max(1, static_cast<int>(note.seconds * kRate));
        for (int i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(count);
            const float frequency = note.from + (note.to - note.from) * t;
            phase += 2.0 * kPi * frequency / kRate;
            const float attack = std::min(1.0f, static_cast<float>(i) / (0.004f * kRate));
            const float envelope = attack * (1.0f - t) * (1.0f - 0.5f * t);
            samples.push_back(static_cast<int16_t>(std::lround(32767.0 * volume * envelope * std::sin(phase))));
        }
    }
    return Platform::AudioClip::FromPcm16(std::move(name), 1, kRate, std::move(samples));
}

}  // namespace

std::shared_ptr<Platform::Sprite> SymbolPicture(std::string_view name, int size) {
    const Shape shape = ShapeOf(name);
    return SpriteOf(CoverageImage(size, [shape](float x, float y) { return shape(x, y) ? 1.0f : 0.0f; }));
}

std::vector<std::shared_ptr<Platform::Sprite>> GlowFrames(int frames, int rays, int size) {
    // A frame's rays at a sample are cos(rays * (angle - turn)), clamped: the angle's part,
    // cos and sin of rays * angle, is the same in every frame, so it is found once and each
    // frame turns it by its own cos and sin of rays * turn.
    struct Sample {
        float radius;
        float cosine;
        float sine;
    };
    std::vector<Sample> samples(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * kSamples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto [x, y] = SamplePoint(size, i);
        const float angle = static_cast<float>(rays) * std::atan2(y, x);
        samples[i] = {std::sqrt(x * x + y * y), std::cos(angle), std::sin(angle)};
    }
    std::vector<std::shared_ptr<Platform::Sprite>> pictures;
    for (int f = 0; f < frames; ++f) {
        // rays * turn, the frame's turn being f / frames of one ray period (2 pi / rays)
        const float turn = 2.0f * kPi * static_cast<float>(f) / static_cast<float>(frames);
        const float cosTurn = std::cos(turn), sinTurn = std::sin(turn);
        pictures.push_back(SpriteOf(MaskImage(size, [&](std::size_t i) {
            const Sample& s = samples[i];
            if (s.radius >= 1.0f) return 0.0f;
            const float ray = std::clamp((s.cosine * cosTurn + s.sine * sinTurn - 0.2f) / 0.8f, 0.0f, 1.0f);
            return std::max(ray, 0.6f * std::max(0.0f, 1.0f - 3.0f * s.radius)) * (1.0f - s.radius);
        })));
    }
    return pictures;
}

std::shared_ptr<Platform::Sprite> CoinPicture() {
    return SpriteOf(CoverageImage(48, [](float x, float y) {
        const float r = std::sqrt(x * x + y * y);
        return r <= 0.95f && (r <= 0.7f || r >= 0.8f) ? 1.0f : 0.25f * (r <= 0.95f);
    }));
}

std::shared_ptr<Platform::Sprite> StarPicture() {
    return SpriteOf(CoverageImage(48, [](float x, float y) {
        const float ax = std::fabs(x), ay = std::fabs(y);
        return std::sqrt(ax) + std::sqrt(ay) <= 0.95f ? 1.0f : 0.0f;
    }));
}

std::vector<std::shared_ptr<Platform::AudioClip>> EffectClips() {
    return {
        Tones("click001", {{880.0f, 860.0f, 0.05f}}, 0.5f),
        Tones("click002", {{660.0f, 640.0f, 0.06f}}, 0.5f),
        Tones("click003", {{990.0f, 1320.0f, 0.06f}}, 0.5f),
        Tones("charge001", {{300.0f, 900.0f, 0.8f}}, 0.4f),
        Tones("win001", {{523.0f, 523.0f, 0.12f}, {659.0f, 659.0f, 0.12f}, {784.0f, 784.0f, 0.25f}}, 0.5f),
        Tones(
            "coins001",
            {{1500.0f, 1500.0f, 0.06f}, {1800.0f, 1800.0f, 0.06f}, {1500.0f, 1500.0f, 0.06f}, {2000.0f, 2000.0f, 0.1f}},
            0.35f),
        Tones("chest001", {{160.0f, 90.0f, 0.3f}}, 0.6f),
        Tones("win003",
              {{784.0f, 784.0f, 0.1f}, {988.0f, 988.0f, 0.1f}, {1175.0f, 1175.0f, 0.1f}, {1568.0f, 1568.0f, 0.3f}},
              0.5f),
    };
}

std::shared_ptr<Platform::AudioClip> Music() {
    return Tones("jackpot_music",
                 {{392.0f, 392.0f, 0.25f},
                  {523.0f, 523.0f, 0.25f},
                  {659.0f, 659.0f, 0.25f},
                  {523.0f, 523.0f, 0.25f},
                  {440.0f, 440.0f, 0.25f},
                  {587.0f, 587.0f, 0.25f},
                  {698.0f, 698.0f, 0.25f},
                  {587.0f, 587.0f, 0.25f}},
                 0.15f);
}

}  // namespace Taleweave::App::UI::JackpotArt
