#pragma once
// Context: the base of what one running story holds (the platform layer keeps nothing in it:
// its pieces are handed what they use), and the one pointer to the current story that every
// layer's static operations read their record through. The layers above extend it, one record
// a layer, each naming its own fields (the common layer's, the story engine's, the scene's, the
// user interface's, the app's own); the app's record of a whole story is the last of them and
// says where each one is.
//
// The app session owns one story per run and makes it current (Scope) while it lives; a test
// makes a fresh one for its own lifetime, so that nothing it wires outlives it. With no story
// made current the process's own context is (no layer's record: the one a plain tool or a
// test without a scope sees); a layer above asked for its record then fails loudly.
//
// Main thread only: neither the scope stack nor the fields are locked. Work that runs on a
// thread of its own captures what it needs from the story when it is posted and never reads
// the story there.

#include <memory>
#include <typeinfo>
#include <utility>

namespace Taleweave::Platform {

class Context {
public:
    Context() = default;
    virtual ~Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The context in use: the one of the innermost scope, else the process's own.
    static Context& Current();
    static std::shared_ptr<Context> CurrentShared();
    // The current story as the record of a layer above (T derives from Context). When the
    // current one is not such a record (a lower layer's, or the process's own) the layer was
    // not wired: a std::logic_error that names T.
    template <class T>
    static T& CurrentAs() {
        if (T* found = dynamic_cast<T*>(&Current())) return *found;
        NotWired(typeid(T).name());
    }

    // Makes a context current for its lifetime, then the one before it again. Scopes end in the
    // reverse order of their making.
    class Scope {
    public:
        // A fresh context.
        Scope();
        explicit Scope(std::shared_ptr<Context> context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Context& Get() const { return *context_; }

    private:
        std::shared_ptr<Context> context_;
        std::shared_ptr<Context> previous_;
    };

    // A scope over a record of type T (a fresh one unless given).
    template <class T>
    class ScopeOf {
    public:
        ScopeOf() : ScopeOf(std::make_shared<T>()) {}
        explicit ScopeOf(std::shared_ptr<T> record) : record_(std::move(record)), scope_(record_) {}
        T& Get() const { return *record_; }
        const std::shared_ptr<T>& Shared() const { return record_; }

    private:
        std::shared_ptr<T> record_;
        Scope scope_;
    };

private:
    [[noreturn]] static void NotWired(const char* record);
};

}  // namespace Taleweave::Platform
