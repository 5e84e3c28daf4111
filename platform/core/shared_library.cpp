/*
 * Wraps dlopen, dlsym and dlclose around one handle, which is null while no library is open.
 */
#include "platform/core/shared_library.h"

#include <dlfcn.h>

namespace Taleweave::Platform {

SharedLibrary::~SharedLibrary() { Close(); }

bool SharedLibrary::Open(const std::string& name, std::string* error) {
    // An open library is closed first, even if the new one then fails to load; addresses found in
    // it must not be used afterwards.
    Close();
    handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr && error != nullptr) {
        const char* message = ::dlerror();
        *error = message != nullptr ? message : "cannot open " + name;
    }
    return handle_ != nullptr;
}

void SharedLibrary::Close() {
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::Find(const char* symbol, std::string* error) const {
    if (handle_ == nullptr) {
        if (error != nullptr) *error = "library not open";
        return nullptr;
    }
    ::dlerror();
    // dlerror was just cleared, so a message read below belongs to this lookup.
    void* address = ::dlsym(handle_, symbol);
    if (address == nullptr && error != nullptr) {
        const char* message = ::dlerror();
        *error = message != nullptr ? message : std::string(symbol) + " not found";
    }
    return address;
}

}  // namespace Taleweave::Platform
