#pragma once
// Context: the state that one running story keeps below the story engine, gathered in one
// object: the hooks the layers are wired with (the resource source, the persistent data folder,
// the sound output, the font folders, ...) and the instances they share (the download workers).
// Each layer keeps its own part (Part<T>()); the static operations that name such a hook act on
// the current context's part.
//
// The app session owns one context per run and makes it current (Scope) while it lives; a test
// makes a fresh one for its own lifetime, so that nothing it wires outlives it. With no context
// made current the process's own is (the one a plain tool or a test without a scope sees).
//
// Main thread only: neither the scope stack nor the parts are locked. Work that runs on a thread
// of its own captures what it needs from the context when it is posted and never reads the
// context there.

#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace Taleweave::Platform {

class Context {
public:
    Context() = default;
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The context in use: the one of the innermost scope, else the process's own.
    static Context& Current();
    static std::shared_ptr<Context> CurrentShared();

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
        const std::shared_ptr<Context>& Shared() const { return context_; }

    private:
        std::shared_ptr<Context> context_;
        std::shared_ptr<Context> previous_;
    };

    // The part of type T, value-initialised on first use (a T constructible from the context is
    // handed it). Parts are destroyed with the context, the last made first, so a part may refer
    // to one made before it.
    template <class T>
    T& Part() {
        if (T* found = Find<T>()) return *found;
        return *SharedPart<T>();
    }

    // The same part, owned also by the caller: for an object that may outlive the context (a
    // provider that keeps the download worker its requests go through).
    template <class T>
    std::shared_ptr<T> SharedPart() {
        for (const auto& [type, part] : parts_) {
            if (type == std::type_index(typeid(T))) return std::static_pointer_cast<T>(part);
        }
        std::shared_ptr<T> made;
        if constexpr (std::is_constructible_v<T, Context&>) {
            made = std::make_shared<T>(*this);
        } else {
            made = std::make_shared<T>();
        }
        parts_.emplace_back(std::type_index(typeid(T)), made);
        return made;
    }

    // Makes `part`, which the context does not own and which outlives it, its part of type T.
    template <class T>
    void Lend(T& part) {
        parts_.emplace_back(std::type_index(typeid(T)), std::shared_ptr<void>(&part, [](void*) {}));
    }

    // The part of type T if it was made, else null.
    template <class T>
    T* Find() const {
        for (const auto& [type, part] : parts_) {
            if (type == std::type_index(typeid(T))) return static_cast<T*>(part.get());
        }
        return nullptr;
    }

private:
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> parts_;
};

}  // namespace Taleweave::Platform
