// Writes the facts of each clip named on the command line beside it, for the game to read at start.
#include "platform/video/clip_facts.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: by_clip_facts CLIP...\n");
        return 2;
    }
    int rc = 0;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (!by::video::write_facts(argv[i], error)) {
            std::fprintf(stderr, "by_clip_facts: %s: %s\n", argv[i], error.c_str());
            rc = 1;
        }
    }
    return rc;
}
