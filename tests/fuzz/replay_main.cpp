// Feeds files to a fuzz target's entry point without libFuzzer, so the committed corpora and regression
// inputs run as an ordinary test with any compiler (and under the sanitizer build).
//   fuzz_replay_TARGET FILE|FOLDER...   (folders are read recursively, in name order)
#include "fuzz_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// Under the sanitizer build: full stacks for allocations, so that a leak kept by a library without
// frame pointers (the SVG reader's, see tests/sanitize/lsan.supp) is named and suppressed as such.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = argv[i];
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(arg))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    for (const auto& file : inputs) {
        // Named before it runs, so a crash report says which input it was.
        std::fprintf(stderr, "replay: %s\n", file.c_str());
        const std::string bytes = by::fuzz::read_file(file);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "replay: %zu inputs in %.2f s\n", inputs.size(), seconds);
    return 0;
}
