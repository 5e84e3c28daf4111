// The Android back end against a fake Java bridge, plug-in and render thread (a queue the
// test drains by hand).
#include "platform/video/native_video_player_android.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "platform/android/java_bridge.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/texture.h"

namespace Taleweave::Platform {
namespace {

using namespace Platform::Android;

struct FakeJavaObject final : JavaObject {
    int id = 0;
};

// Answers by method name; records "method" per call; throws JavaError for names in `failing`.
class FakeJava final : public IJavaBridge {
public:
    // Holds the recorded calls in order. A call is entered before it can throw, so a failing call
    // is still counted.
    std::vector<std::string> calls;
    // Tests steer the back end by changing these entries. The size and the texture id 7 come back
    // as the blit's arguments {640, 360, 7}. A method with no entry gives an empty JavaValue.
    std::map<std::string, JavaValue> answers{{"isAvailable", true},    {"videoWithPath", true}, {"videoWithData", true},
                                             {"isReady", true},        {"getVideoWidth", 640},  {"getVideoHeight", 360},
                                             {"createGLESTexture", 7}, {"updateGLES", true}};
    std::set<std::string> failing;
    // Counts the objects handed back through Release, so a test can tell that the Java reference
    // was let go exactly once.
    int released = 0;
    int made = 0;

    std::shared_ptr<JavaObject> NewObject(const std::string& className) override {
        calls.push_back("new " + className);
        // A constructor has no method name, so the name "new" in `failing` stands for it, whatever
        // the class.
        if (failing.contains("new")) throw JavaError("no class");
        auto object = std::make_shared<FakeJavaObject>();
        object->id = ++made;
        return object;
    }
    // Static and instance calls share one table and one record, so the class and the object a call
    // was made on are not kept.
    JavaValue CallStatic(const std::string&, const std::string& method, const std::vector<JavaValue>&) override {
        return Answer(method);
    }
    JavaValue Call(JavaObject&, const std::string& method, const std::vector<JavaValue>&) override {
        return Answer(method);
    }
    void Release(JavaObject&) override { ++released; }
    void AttachCurrentThread() override {}

private:
    JavaValue Answer(const std::string& method) {
        calls.push_back(method);
        if (failing.contains(method)) throw JavaError(method + " failed");
        const auto it = answers.find(method);
        return it != answers.end() ? it->second : JavaValue{};
    }
};

// Issue only stores an event and Drain runs it on the test's own thread. A test can therefore
// place a Release, or the end of the back end's life, between the queueing of an event and its
// run.
class ManualRenderThread final : public IRenderEventQueue {
public:
    std::deque<std::pair<RenderEventFunction, std::int32_t>> queue;
    void Issue(RenderEventFunction f, std::int32_t id) override { queue.emplace_back(f, id); }
    void Drain() {
        while (!queue.empty()) {
            // The pair is copied out and popped before the call, so an event that issues another
            // one finds the queue consistent. The loop then runs the new event in the same Drain.
            auto [f, id] = queue.front();
            queue.pop_front();
            f(id);
        }
    }
};

// The blit plug-in's four functions over a global record.
struct BlitRecord {
    int created = 0, updated = 0, destroyed = 0;
    // The output texture id the plug-in reports. It must come out again as the name passed to
    // wrapTexture.
    std::int32_t initializeAnswer = 21;
    std::vector<std::int32_t> initArgs;
};
// The plug-in functions are plain functions without a user pointer, so their record has to be
// global. SetUp clears it for each test.
BlitRecord g_blit;
// The comma counts the call and then yields the handle, which is nonzero, unlike the 0 that
// State::blit starts with.
std::intptr_t BlitCreate() { return ++g_blit.created, 0x1234; }
std::int32_t BlitInitialize(std::intptr_t, std::int32_t w, std::int32_t h, std::int32_t source) {
    g_blit.initArgs = {w, h, source};
    return g_blit.initializeAnswer;
}
void BlitUpdate(std::intptr_t) { ++g_blit.updated; }
void BlitDestroy(std::intptr_t) { ++g_blit.destroyed; }

class FakePlugin final : public INativePlugin {
public:
    // Looks a function up by its exported name. The void pointer drops the signature, so the
    // caller has to cast back to the exact type of the function above. An unknown name gives null.
    void* Find(const std::string& f) override {
        if (f == "NativeVideoPlayerBlit_Create") return reinterpret_cast<void*>(&BlitCreate);
        if (f == "NativeVideoPlayerBlit_Initialize") return reinterpret_cast<void*>(&BlitInitialize);
        if (f == "NativeVideoPlayerBlit_Update") return reinterpret_cast<void*>(&BlitUpdate);
        if (f == "NativeVideoPlayerBlit_Destroy") return reinterpret_cast<void*>(&BlitDestroy);
        return nullptr;
    }
};

class WrappedTexture final : public Platform::Texture {
public:
    WrappedTexture(int w, int h) : Platform::Texture(w, h) {}
};

class AndroidBackendTest : public ::testing::Test {
protected:
    // Installs the fakes before the reset. The availability answer, the registry and the id
    // counter belong to the process, so without the reset a test would see what the previous one
    // left, and the first id would not be 0.
    void SetUp() override {
        g_blit = {};
        env_->graphicsApi = GraphicsApi::OpenGLES3;
        env_->java = java_;
        env_->renderEvents = render_;
        // Records each texture name it is asked to wrap. The lambda holds the fixture's address,
        // so the environment must not be used after the fixture is gone; TearDown takes it out.
        env_->wrapTexture = [this](std::uint32_t name, int w, int h) {
            wrapped_.push_back(name);
            return std::make_shared<WrappedTexture>(w, h);
        };
        env_->openPlugin = [](const std::string& name) -> std::shared_ptr<INativePlugin> {
            return name == "nativevideoplayerblit" ? std::make_shared<FakePlugin>() : nullptr;
        };
        SetEnvironment(env_);
        NativeVideoPlayer_Android::ResetForTesting();
    }
    void TearDown() override {
        SetEnvironment(nullptr);
        NativeVideoPlayer_Android::ResetForTesting();
    }

    // Declared before world_, which is built from it; members are constructed in the order of
    // declaration.
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    Platform::World world_{log_};
    std::shared_ptr<Environment> env_ = std::make_shared<Environment>();
    std::shared_ptr<FakeJava> java_ = std::make_shared<FakeJava>();
    std::shared_ptr<ManualRenderThread> render_ = std::make_shared<ManualRenderThread>();
    std::vector<std::uint32_t> wrapped_;
};

// The answer is kept for the process, whether it is true or false, so a later change of the
// graphics API has no effect until the reset.
TEST_F(AndroidBackendTest, AvailabilityIsAskedOncePerProcess) {
    EXPECT_TRUE(NativeVideoPlayer_Android::IsAvailable());
    EXPECT_TRUE(NativeVideoPlayer_Android::IsAvailable());
    EXPECT_EQ(std::count(java_->calls.begin(), java_->calls.end(), "isAvailable"), 1);

    NativeVideoPlayer_Android::ResetForTesting();
    // With Vulkan the answer is false without any Java call, which the empty record at the end
    // confirms.
    env_->graphicsApi = GraphicsApi::Vulkan;
    java_->calls.clear();
    EXPECT_FALSE(NativeVideoPlayer_Android::IsAvailable());
    env_->graphicsApi = GraphicsApi::OpenGLES2;
    EXPECT_FALSE(NativeVideoPlayer_Android::IsAvailable());  // the first answer stands
    EXPECT_TRUE(java_->calls.empty());
}

// Walks one back end through its whole life, draining the render queue by hand between the steps
// to show what each side has done by then.
TEST_F(AndroidBackendTest, FromLoadToPictureToRelease) {
    NativeVideoPlayer_Android backend;
    EXPECT_FALSE(backend.LoadUrl("https://x/y.mp4", false));
    backend.Update();  // nothing before a load
    EXPECT_TRUE(render_->queue.empty());
    ASSERT_TRUE(backend.LoadLocal("/data/v.mp4", true));
    EXPECT_EQ(backend.InstanceId(), 0);
    backend.Update();  // ready, size known: the blit is asked for, no update this frame
    ASSERT_EQ(render_->queue.size(), 1u);
    EXPECT_EQ(log_->Count("Called to create Blit"), 1u);
    render_->Drain();
    EXPECT_EQ(g_blit.initArgs, (std::vector<std::int32_t>{640, 360, 7}));
    // The render thread has its output texture by now, but the back end wraps it only in its next
    // Update, so it is not prepared yet.
    EXPECT_FALSE(backend.IsPrepared());
    backend.Update();
    ASSERT_TRUE(backend.IsPrepared());
    // 21 is what BlitInitialize returned, not the 7 of the Java side's source texture.
    EXPECT_EQ(wrapped_, (std::vector<std::uint32_t>{21}));
    EXPECT_EQ(backend.GetTexture()->Width(), 640);
    // The Update that wrapped the texture also queued a blit update, which runs here.
    render_->Drain();
    EXPECT_EQ(g_blit.updated, 1);

    backend.Update();  // an update queued before the release finds no player
    backend.Release();
    EXPECT_FALSE(backend.IsPrepared());
    EXPECT_EQ(NativeVideoPlayer_Android::RegisteredCount(), 1u);  // until the render thread is done
    // Runs both the update queued before the release and the destroy. The update count stays at 1,
    // while the blit is destroyed and the object leaves the registry.
    render_->Drain();
    EXPECT_EQ(g_blit.updated, 1);
    EXPECT_EQ(g_blit.destroyed, 1);
    EXPECT_EQ(std::count(java_->calls.begin(), java_->calls.end(), "releaseSurface"), 1);
    EXPECT_EQ(java_->released, 1);
    EXPECT_EQ(NativeVideoPlayer_Android::RegisteredCount(), 0u);

    NativeVideoPlayer_Android second;
    ASSERT_TRUE(second.LoadData({1, 2, 3}, false));
    EXPECT_EQ(second.InstanceId(), 1);  // ids are never reused
}

// Covers two ends of life: a release before any blit was asked for, and a back end destroyed while
// its render events still wait.
TEST_F(AndroidBackendTest, ReleaseBeforeTheBlitAndADroppedBackendWithEventsQueued) {
    {
        NativeVideoPlayer_Android backend;
        ASSERT_TRUE(backend.LoadLocal("/v.mp4", false));
        // No Update has run, so there is no blit to destroy. The object leaves the registry at
        // once, without a render event and without releaseSurface.
        backend.Release();
        EXPECT_TRUE(render_->queue.empty());
        EXPECT_EQ(NativeVideoPlayer_Android::RegisteredCount(), 0u);
        EXPECT_EQ(std::count(java_->calls.begin(), java_->calls.end(), "releaseSurface"), 0);
    }
    EXPECT_EQ(java_->released, 1);  // the reference goes with the object
    {
        NativeVideoPlayer_Android backend;
        ASSERT_TRUE(backend.LoadLocal("/v.mp4", false));
        backend.Update();
        render_->Drain();
        // Leaves an update event in the queue, and Release adds the destroy behind it. Both are
        // still waiting when the scope ends.
        backend.Update();
        backend.Release();
    }
    // The object is gone; its queued events still run safely.
    render_->Drain();
    EXPECT_EQ(g_blit.destroyed, 1);
    EXPECT_EQ(NativeVideoPlayer_Android::RegisteredCount(), 0u);
}

TEST_F(AndroidBackendTest, SizeAnswersAndFailures) {
    java_->answers["getVideoHeight"] = 0;
    NativeVideoPlayer_Android backend;
    ASSERT_TRUE(backend.LoadLocal("/v.mp4", false));
    backend.Update();  // height 0: no create, an update that does nothing
    ASSERT_EQ(render_->queue.size(), 1u);
    render_->Drain();
    EXPECT_EQ(g_blit.created, 0);
    // Empties the record so that the count below covers just the next Update.
    java_->calls.clear();
    java_->answers["getVideoWidth"] = -1;
    backend.Update();  // a negative width ends the step
    EXPECT_EQ(std::count(java_->calls.begin(), java_->calls.end(), "getVideoHeight"), 0);
    EXPECT_TRUE(render_->queue.empty());
    java_->failing.insert("getVideoWidth");
    backend.Update();
    // The Java exception ends inside Update as one error line with the exception's text; the
    // caller sees nothing thrown.
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "NativeVideoPlayer.Update getVideoWidth failed"), 1u);
    backend.Release();

    // A load can fail in three ways: the load call throws, the constructor throws, or the call
    // answers false. All three return false, and the two exceptions are logged with different
    // texts.
    java_->failing = {"videoWithPath"};
    NativeVideoPlayer_Android refused;
    EXPECT_FALSE(refused.LoadLocal("/v.mp4", false));
    EXPECT_EQ(log_->Count("unable to load android video videoWithPath failed"), 1u);
    java_->failing = {"new"};
    EXPECT_FALSE(refused.LoadLocal("/v.mp4", false));
    EXPECT_EQ(log_->Count("Unable to create android video: no class"), 1u);
    java_->failing = {};
    java_->answers["videoWithPath"] = false;
    EXPECT_FALSE(refused.LoadLocal("/v.mp4", false));
    // Controls before a load do nothing; after one they reach the Java player, and a Java
    // failure there is logged instead of reaching the frame loop.
    refused.Play();
    EXPECT_EQ(std::count(java_->calls.begin(), java_->calls.end(), "playVideo"), 0);
    java_->answers["videoWithPath"] = true;
    NativeVideoPlayer_Android playing;
    ASSERT_TRUE(playing.LoadLocal("/v.mp4", false));
    java_->failing = {"playVideo"};
    playing.Play();
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "unable to play android video playVideo failed"), 1u);
    playing.Release();
}

}  // namespace
}  // namespace Taleweave::Platform
