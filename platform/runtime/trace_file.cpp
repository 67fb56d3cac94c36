/*
 * Connects the trace writer to an open file or standard output for as long as the TraceFile lives.
 * The writer captures the handle itself, not the object.
 */
#include "platform/runtime/trace_file.h"

#include "platform/core/trace.h"

#include <cerrno>
#include <cstring>

namespace by::runtime {

bool TraceFile::open(const std::string& target, std::string& error) {
    if (target == "-") {
        file_ = stdout;
    } else {
        file_ = std::fopen(target.c_str(), "w");
        if (!file_) {
            error = "--trace: cannot write \"" + target + "\": " + std::strerror(errno);
            return false;
        }
        owned_ = true;
    }
    std::FILE* f = file_;
    trace::set_writer([f](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
        std::fflush(f);
    });
    return true;
}

TraceFile::~TraceFile() {
    if (!file_) return;
    // The writer goes before the file closes, or a later trace line would reach a closed handle.
    trace::set_writer({});
    if (owned_) std::fclose(file_);
}

} // namespace by::runtime
