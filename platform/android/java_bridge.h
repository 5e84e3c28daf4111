#pragma once
// The phone's side of the app as the native code sees it on Android: a bridge to Java
// objects (create by class name, call methods by name, release references, attach the
// calling thread to the VM), the engine's render-thread event queue, the graphics API in
// use, the wrapping of a GL texture made elsewhere as a renderer texture, and native
// plug-ins opened by name. A JNI form implements these on the device; here the desktop has
// none installed, and tests install fakes. Every Java call checks for a pending Java
// exception, clears it and throws JavaError with its message, so no exception is left
// pending across calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Taleweave::Platform {

class Texture;

namespace Android {

// A Java object reference held by native code.
class JavaObject {
public:
    virtual ~JavaObject() = default;
};

// A Java exception (or a missing class or method) turned into a C++ exception.
class JavaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Arguments and results of Java calls: nothing (void), boolean, int, String, byte[].
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::string, std::vector<std::uint8_t>>;

class IJavaBridge {
public:
    virtual ~IJavaBridge() = default;
    // A new object of `className` made with its constructor without arguments.
    virtual std::shared_ptr<JavaObject> NewObject(const std::string& className) = 0;
    virtual JavaValue CallStatic(const std::string& className, const std::string& method,
                                 const std::vector<JavaValue>& args) = 0;
    virtual JavaValue Call(JavaObject& object, const std::string& method, const std::vector<JavaValue>& args) = 0;
    // Drops the global reference; the object must not be used afterwards.
    virtual void Release(JavaObject& object) = 0;
    // Attaches the calling thread to the Java VM (a thread already attached stays so).
    virtual void AttachCurrentThread() = 0;
};

using RenderEventFunction = void (*)(std::int32_t eventId);

// Runs functions on the engine's render thread, in order with the frame that issued them.
class IRenderEventQueue {
public:
    virtual ~IRenderEventQueue() = default;
    virtual void Issue(RenderEventFunction function, std::int32_t eventId) = 0;
};

enum class GraphicsApi { Unknown, OpenGLES2, OpenGLES3, Vulkan, Other };

// A native plug-in library: its functions by name (null when missing).
class INativePlugin {
public:
    virtual ~INativePlugin() = default;
    virtual void* Find(const std::string& function) = 0;
};

struct Environment {
    GraphicsApi graphicsApi = GraphicsApi::Unknown;
    std::shared_ptr<IJavaBridge> java;
    std::shared_ptr<IRenderEventQueue> renderEvents;
    // A renderer texture showing GL texture `glName` (RGBA, no mipmaps, linear); the GL
    // texture stays its maker's.
    std::function<std::shared_ptr<Texture>(std::uint32_t glName, int width, int height)> wrapTexture;
    // Opens a plug-in by its library name (none when it cannot be opened).
    std::function<std::shared_ptr<INativePlugin>(const std::string& name)> openPlugin;
};

// The environment of this process: none on the desktop unless a test installs one.
void SetEnvironment(std::shared_ptr<Environment> environment);
std::shared_ptr<Environment> CurrentEnvironment();

}  // namespace Android
}  // namespace Taleweave::Platform
