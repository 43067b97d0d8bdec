// Whether the leak check at exit survives a dynamic TLS block that lies 16 bytes
// past a page start, under the sanitizer options of the calling environment
// (tools/test.sh). The sanitizer runtimes of gcc 12 and clang 14 take such a block
// for one with a pre-2.25 glibc header unless intercept_tls_get_addr=0, and
// LeakSanitizer's tracer dies at exit ("Tracer caught signal 11"): this program
// then ends with status 1 instead of 0. A plain program, since what it checks
// happens after main returns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

int main()
{
    void* library = dlopen(CORVANE_DYNAMIC_TLS_LIBRARY, RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto block = reinterpret_cast<char* (*)()>(dlsym(library, "dynamicTlsBlock"));
    // Blocks of the TLS block's size come one after the other from the same size
    // class; allocate until the next one starts 16 bytes past a page.
    static void* kept[4096];
    std::uintptr_t previous = 0;
    for (void*& k : kept) {
        k = std::malloc(16);
        const auto p = reinterpret_cast<std::uintptr_t>(k);
        if (previous != 0 && p > previous && (p + (p - previous)) % 4096 == 16)
            break;
        previous = p;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(block());
    std::printf("dynamic TLS block at %#zx\n", static_cast<size_t>(address));
    std::fflush(stdout);
    if (address % 4096 != 16) {
        std::printf("could not place the block 16 bytes past a page start\n");
        return 77;
    }
    return 0;
}
