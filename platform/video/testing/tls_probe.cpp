// The probe for the leak check at the exit of a sanitized test process: it loads a module
// with thread-local storage after placing the heap so that this thread's block of it lands
// 16 bytes into a page, and exits with the block live. Prints "placed" when the block landed
// there ("missed" otherwise); the exit status is the leak checker's.
//   tw_platform_video_tls_probe MODULE

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    auto* touch = reinterpret_cast<void* (*)()>(dlsym(module, "TwProbeTouch"));
    if (touch == nullptr) return 2;
    // Blocks of the size the C library asks for; the next one of them goes where the last
    // plus one step points.
    constexpr std::size_t kBlock = sizeof(char[24]);
    std::vector<void*> kept;
    kept.reserve(200000);
    kept.push_back(std::malloc(kBlock));
    kept.push_back(std::malloc(kBlock));
    const auto step = reinterpret_cast<std::uintptr_t>(kept[1]) - reinterpret_cast<std::uintptr_t>(kept[0]);
    while (kept.size() < kept.capacity() && (reinterpret_cast<std::uintptr_t>(kept.back()) + step) % 4096 != 16) {
        kept.push_back(std::malloc(kBlock));
    }
    const auto block = reinterpret_cast<std::uintptr_t>(touch());
    std::printf("%s\n", block % 4096 == 16 ? "placed" : "missed");
    std::fflush(stdout);
    for (void* p : kept) std::free(p);
    return 0;  // the module stays loaded, its block live, for the leak check at exit
}
