#pragma once
// What the fuzz targets share: the libFuzzer entry points they define, a scratch folder of their own for
// readers that take a file, and one way to stop on a broken promise.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace by::fuzz {

// A folder of this process (under $TMPDIR), removed when the process ends.
const std::filesystem::path& scratch();
void write_file(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size);
std::string read_file(const std::filesystem::path& file);

// The reader accepted the input and then broke a promise: report it as a crash, so the fuzzer keeps the
// input and the replay test fails on it.
[[noreturn]] void broken(std::string_view what);

// Turns the trace on with a writer that checks every line is one JSON object and throws it away, so
// the messages a reader logs go through the same path as in a traced run.
void trace_to_nowhere();

} // namespace by::fuzz
