#pragma once
// SharedLibrary: a native shared library opened by name at run time, with its functions
// looked up by name. Closed when the object goes.

#include <string>

namespace Taleweave::Platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens `name` (a soname such as "libvlc.so.5"); false with the loader's message in `error`.
    bool Open(const std::string& name, std::string* error = nullptr);
    bool IsOpen() const { return handle_ != nullptr; }
    void Close();

    // The address of `symbol`, or null with the loader's message in `error`.
    void* Find(const char* symbol, std::string* error = nullptr) const;
    template <class F>
    F* Function(const char* symbol, std::string* error = nullptr) const {
        return reinterpret_cast<F*>(Find(symbol, error));
    }

private:
    void* handle_ = nullptr;
};

}  // namespace Taleweave::Platform
