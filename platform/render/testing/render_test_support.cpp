/*
 * Gives GL tests a shared host, a device of their own and pixel comparisons. TestHost makes one
 * headless host on first use and keeps it in a GoogleTest environment; RenderTest makes a device
 * in SetUp and drops it in TearDown, after looking for GL errors and logged errors. In between, a
 * test can combine Target, PixelCamera, MakeTexture and Quad to draw at known pixels. The
 * comparisons return an AssertionResult, so a failed check carries its own explanation.
 */
#include "platform/render/testing/render_test_support.h"

#include <cstdint>
#include <cstdlib>

#include "platform/host/png_file.h"

namespace Taleweave::Platform::Testing {

namespace {

class HostEnvironment final : public ::testing::Environment {
public:
    // Ends the host when GoogleTest closes the run, rather than leaving it to the destruction of
    // static objects.
    void TearDown() override { host.reset(); }
    std::unique_ptr<Host> host;
};

HostEnvironment* g_environment = nullptr;

}  // namespace

Host& TestHost() {
    if (g_environment == nullptr) {
        g_environment = new HostEnvironment();  // owned by GoogleTest from here on
        ::testing::AddGlobalTestEnvironment(g_environment);
    }
    // Tested apart from the environment: after TearDown the pointer to the environment is still
    // set but its host is gone, and the next call makes a new one.
    if (!g_environment->host) {
        HostOptions options;
        options.width = 64;
        options.height = 64;
        options.headless = true;
        Host::Created created = Host::Create(options);
        if (!created.host) {
            // The return type is a reference, so there is nothing to hand back without a host. The
            // failure is recorded before the abort so that the reason is reported.
            ADD_FAILURE() << "no headless host: " << created.error;
            std::abort();
        }
        g_environment->host = std::move(created.host);
    }
    return *g_environment->host;
}

PixelImage SolidImage(int width, int height, Rgba color) {
    return MakeImage(width, height, [&](int, int) { return color; });
}

Rgba PixelAt(const PixelImage& image, int x, int y) {
    const auto p = image.At(x, y);
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult PixelNear(const PixelImage& image, int x, int y, Rgba expected, int tolerance) {
    // PixelAt makes no range check of its own, so this test has to come before the read.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is outside the " << image.width << "x" << image.height << " image";
    }
    const Rgba got = PixelAt(image, x, y);
    for (size_t i = 0; i < 4; ++i) {
        // Channels are ints, so the difference can go below zero without wrapping. With tolerance
        // 2, an expected 250 accepts 248 to 252.
        if (std::abs(got[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is (" << got[0] << ", " << got[1] << ", " << got[2] << ", "
                   << got[3] << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", "
                   << expected[3] << ") within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ImagesNear(const PixelImage& actual, const PixelImage& expected, int tolerance) {
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    }
    // `bad` counts every differing pixel, but only the first four add their message, which keeps
    // the output short for a picture that is wrong all over. `result` starts as a failure and is
    // returned only if `bad` is above 0.
    int bad = 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const auto one = PixelNear(actual, x, y, PixelAt(expected, x, y), tolerance);
            if (!one) {
                if (bad < 4) result << one.message() << "\n";
                ++bad;
            }
        }
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    return result << bad << " pixels differ";
}

void RenderTest::SetUp() {
    // Called for its effect: the host must exist before the device is created on it.
    TestHost();
    RenderDevice::Created created = RenderDevice::Create(Options(), &log_);
    // A failed ASSERT leaves SetUp with `device_` still null. GoogleTest then skips the test body
    // but still runs TearDown, which is why TearDown tests the pointer.
    ASSERT_TRUE(created.device) << created.error;
    device_ = std::move(created.device);
    device_->SetScreenSize(64, 64);
}

void RenderTest::TearDown() {
    if (device_) {
        // These checks fail a test whose body passed but which left a GL error or an Error entry
        // in the log. They run before the reset, while the device is still there.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(logSink_->Count(LogLevel::Error), 0u);
        for (const auto& e : logSink_->Entries()) {
            if (e.level == LogLevel::Error) ADD_FAILURE() << "logged: " << e.text;
        }
    }
    device_.reset();
}

std::shared_ptr<RenderTexture> RenderTest::Target(int width, int height) {
    RenderTexture::Created created = RenderTexture::Create(width, height);
    EXPECT_TRUE(created.texture) << created.error;
    return created.texture;
}

// `target` must not be null, although Target returns null after a failure. A 64x32 target gives an
// orthographic size of 16 and the position (32, 16), so the view covers x from 0 to 64 and y from
// 0 to 32.
std::unique_ptr<Camera> RenderTest::PixelCamera(const std::shared_ptr<RenderTexture>& target, Color background) {
    auto camera = std::make_unique<Camera>();
    camera->SetTargetTexture(target);
    const auto w = static_cast<float>(target->Width());
    const auto h = static_cast<float>(target->Height());
    camera->SetOrthographicSize(h * 0.5f);
    camera->SetPosition({w * 0.5f, h * 0.5f, -10.0f});
    camera->SetBackgroundColor(background);
    return camera;
}

std::shared_ptr<Texture2D> RenderTest::MakeTexture(const PixelImage& image) {
    Texture2D::Created created = Texture2D::FromImage(image);
    EXPECT_TRUE(created.texture) << created.error;
    // Point filtering keeps neighbouring texels from blending, so drawn pixels can be compared
    // with the source colours.
    if (created.texture) created.texture->SetFilterMode(FilterMode::Point);
    return created.texture;
}

std::shared_ptr<Material> RenderTest::SpriteMaterial() {
    return std::make_shared<Material>(Shader::Find("Taleweave/Sprite"));
}

std::unique_ptr<SpriteRenderer> RenderTest::Quad(const std::shared_ptr<Sprite>& sprite,
                                                 std::shared_ptr<Material> material, Rect rect, float z) {
    auto r = std::make_unique<SpriteRenderer>();
    r->SetSprite(sprite);
    r->SetSharedMaterial(std::move(material));
    const Vector2 size = sprite->Size();
    // The sprite's pivot lands on (rect.x, rect.y), so the quad covers `rect` only if the pivot is
    // the lower-left corner. A 4x4 unit sprite for a 16x8 rectangle is scaled by (4, 2).
    r->SetLocalToWorld(Matrix4x4::TRS({rect.x, rect.y, z}, 0.0f, {rect.width / size.x, rect.height / size.y, 1.0f}));
    return r;
}

::testing::AssertionResult MatchesExpectedPicture(const PixelImage& shot, const std::string& name) {
    const char* dataDir = std::getenv("TW_TEST_DATA");
    const std::string path = std::string(dataDir != nullptr ? dataDir : ".") + "/" + name;
    // In this mode nothing is compared: the shot is written over the expected picture, and the
    // test fails only if writing fails.
    if (std::getenv("TW_UPDATE_EXPECTED") != nullptr) {
        if (std::string error = WritePng(path, shot); !error.empty()) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    const Result<PixelImage> read = ReadPng(path);
    if (!read) return ::testing::AssertionFailure() << read.error();
    const PixelImage& expected = *read;
    // The loop below uses one index for both pictures, so their sizes must agree first.
    if (expected.width != shot.width || expected.height != shot.height) {
        return ::testing::AssertionFailure() << name << " is " << expected.width << "x" << expected.height
                                             << ", the shot " << shot.width << "x" << shot.height;
    }
    int64_t far = 0;
    int64_t total = 0;
    for (size_t i = 0; i < shot.rgba.size(); ++i) {
        const int d = std::abs(static_cast<int>(shot.rgba[i]) - static_cast<int>(expected.rgba[i]));
        total += d;
        if (d > 64) ++far;
    }
    const int64_t pixels = static_cast<int64_t>(shot.width) * shot.height;
    const double mean = shot.rgba.empty() ? 0.0 : static_cast<double>(total) / static_cast<double>(shot.rgba.size());
    // The two limits catch different faults. A small wrong patch barely moves the mean but adds
    // far channels; a slight shift of the whole picture, such as 3 on every channel, has no far
    // channel but a mean of 3. For a 64x64 shot the first limit is 4096 / 200 = 20, so 19 far
    // channels still pass.
    if (far < pixels / 200 && mean < 2.0) return ::testing::AssertionSuccess();
    WritePng(::testing::TempDir() + "actual_" + name, shot);
    return ::testing::AssertionFailure() << name << ": " << far << " channels far from the expected picture, mean "
                                         << "difference " << mean;
}

}  // namespace Taleweave::Platform::Testing
