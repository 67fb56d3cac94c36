#pragma once
// Sends trace lines to a file or standard output, flushed line by line so that a killed run leaves a
// readable trace up to its last event.
#include <cstdio>
#include <string>

namespace by::runtime {

class TraceFile {
public:
    // "-" is standard output. Returns false with `error` set when the file cannot be opened.
    bool open(const std::string& target, std::string& error);
    ~TraceFile();

private:
    std::FILE* file_ = nullptr;
    bool owned_ = false;
};

} // namespace by::runtime
