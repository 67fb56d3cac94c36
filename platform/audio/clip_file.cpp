/*
 * Works out a sound file's format, rate, channels and frame count without decoding any sound. The
 * first four bytes choose the path: WAV files are walked chunk by chunk up to the data chunk, Ogg
 * files are measured by the granule position of their last page. A large Ogg file is first tried
 * from a window at each end; if that gives no answer, the whole file is read and its pages checked
 * in turn, which also yields the error text. The page check and the stream header parser serve
 * both Ogg routes.
 */
#include "platform/audio/clip_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <vector>

namespace by::audio {
namespace {

// The top byte is widened to unsigned before its shift; as an int, a value of 0x80 or more shifted
// by 24 would run into the sign bit.
std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Built from the top byte down. Eight 0xFF bytes give -1, which the Ogg code relies on to tell
// pages without a position.
std::int64_t le64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

// Walks the chunk headers only, seeking past each body: the samples themselves are never read.
bool read_wav(std::istream& in, std::uint64_t file_size, ClipFileInfo& info, std::string& error) {
    unsigned char head[12];
    if (file_size < 12 || !in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        error = "it is not a RIFF/WAVE file";
        return false;
    }
    bool have_fmt = false;
    int block_align = 0;
    std::uint64_t pos = 12;
    while (pos + 8 <= file_size) {
        unsigned char h[8];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(h), 8)) break;
        const std::uint32_t size = le32(h + 4);
        // Held in 64 bits, so that adding a chunk size near 4 GiB cannot wrap and slip past the
        // length checks below.
        const std::uint64_t body = pos + 8;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            unsigned char f[16];
            // A format chunk may be longer than the 16 bytes read here; the seek at the top of the
            // loop skips the rest.
            if (size < 16 || body + size > file_size || !in.read(reinterpret_cast<char*>(f), 16)) {
                error = "its format chunk is cut short";
                return false;
            }
            const std::uint16_t tag = le16(f);
            info.channels = le16(f + 2);
            info.sample_rate = static_cast<int>(le32(f + 4));
            block_align = le16(f + 12);
            const int bits = le16(f + 14);
            // PCM, IEEE float and the extensible header that wraps either
            if (tag != 1 && tag != 3 && tag != 0xFFFE) {
                error = "its sample format " + std::to_string(tag) + " is not PCM or float";
                return false;
            }
            // The block size must match the other fields: 2 channels of 16 bits give 2 * ((16 + 7)
            // / 8) = 4 bytes. This also keeps block_align above zero, which the division for the
            // frame count needs.
            if (info.channels < 1 || info.channels > 8 || info.sample_rate < 1000 ||
                info.sample_rate > 384000 || block_align != info.channels * ((bits + 7) / 8) || bits < 8 ||
                bits > 32) {
                error = "its format chunk is inconsistent";
                return false;
            }
            have_fmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            if (!have_fmt) {
                error = "its data comes before its format chunk";
                return false;
            }
            if (body + size > file_size) {
                error = "its data is cut short (" + std::to_string(file_size - body) + " of " +
                        std::to_string(size) + " bytes)";
                return false;
            }
            info.format = ClipFileInfo::Format::wav;
            // 176400 bytes at 4 bytes a frame are 44100 frames; a partial frame at the end is not
            // counted.
            info.frames = size / block_align;
            return true;
        }
        // Chunks start on even offsets, and the pad byte is not part of the size: a chunk at 12
        // with 5 bytes of body puts the next header at 20 + 5 + 1 = 26.
        pos = body + size + (size & 1);
    }
    error = have_fmt ? "it has no data chunk" : "it has no format chunk";
    return false;
}

// Ogg's checksum: top bit first, starting from 0, with no final inversion. The running value goes
// in and comes out, so a page can be fed in pieces.
std::uint32_t ogg_crc(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            t[i] = r;
        }
        return t;
    }();
    for (std::size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ p[i]];
    return crc;
}

// The packet pointer looks into the buffer given to check_page, so a page must not outlive that
// buffer.
struct OggPage {
    std::size_t size = 0;
    std::int64_t granule = 0;
    std::uint32_t serial = 0;
    const unsigned char* packet = nullptr;
    std::size_t body = 0;
};
enum class PageCheck { ok, not_a_page, cut_short, bad_checksum };

PageCheck check_page(const unsigned char* h, std::size_t avail, OggPage& page) {
    if (avail < 27 || std::memcmp(h, "OggS", 4) != 0)
        return avail < 4 ? PageCheck::cut_short : PageCheck::not_a_page;
    const int segments = h[26];
    if (avail < 27u + segments) return PageCheck::cut_short;
    std::size_t body = 0;
    // The table holds one length byte per segment: entries 255, 255 and 10 make a body of 520
    // bytes and a page of 27 + 3 + 520 = 550.
    for (int i = 0; i < segments; ++i)
        body += h[27 + i];
    const std::size_t size = 27 + segments + body;
    if (avail < size) return PageCheck::cut_short;
    static constexpr unsigned char zero[4] = {0, 0, 0, 0};
    // The stored checksum was computed with its own four bytes as zero, so zeros stand in for
    // bytes 22 to 25.
    std::uint32_t crc = ogg_crc(0, h, 22);
    crc = ogg_crc(crc, zero, 4);
    crc = ogg_crc(crc, h + 26, size - 26);
    if (crc != le32(h + 22)) return PageCheck::bad_checksum;
    page = {size, le64(h + 6), le32(h + 14), h + 27 + segments, body};
    return PageCheck::ok;
}

// The stream's format from its first page. False: not a stream we play.
bool read_stream_header(const OggPage& page, ClipFileInfo& info, int& pre_skip, std::string& error) {
    const unsigned char* packet = page.packet;
    // The length tests come first, so the fixed offsets read from the packet lie inside the page.
    if (page.body >= 30 && packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0) {
        info.format = ClipFileInfo::Format::ogg_vorbis;
        info.channels = packet[11];
        info.sample_rate = static_cast<int>(le32(packet + 12));
    } else if (page.body >= 19 && std::memcmp(packet, "OpusHead", 8) == 0) {
        info.format = ClipFileInfo::Format::ogg_opus;
        info.channels = packet[9];
        pre_skip = le16(packet + 10);
        info.sample_rate = 48000; // Opus granules always count 48 kHz samples
    } else {
        error = "its Ogg stream is neither Vorbis nor Opus";
        return false;
    }
    if (info.channels < 1 || info.sample_rate < 1000) {
        error = "its stream header is inconsistent";
        return false;
    }
    return true;
}

bool finish_ogg(std::int64_t last_granule, int pre_skip, ClipFileInfo& info, std::string& error) {
    if (last_granule < 0) {
        error = "it holds no audio";
        return false;
    }
    // Opus counts its lead-in samples in the granule: 48312 with a pre-skip of 312 leaves 48000
    // frames, one second. For Vorbis the pre-skip stays 0.
    info.frames = std::max<std::int64_t>(0, last_granule - pre_skip);
    return true;
}

// Every page of the whole file, each against its checksum.
bool read_ogg(const std::vector<unsigned char>& d, ClipFileInfo& info, std::string& error) {
    std::size_t pos = 0;
    std::uint32_t serial = 0;
    bool first = true;
    int pre_skip = 0;
    std::int64_t last_granule = -1;
    while (pos < d.size()) {
        OggPage page;
        switch (check_page(d.data() + pos, d.size() - pos, page)) {
        case PageCheck::ok:
            break;
        case PageCheck::not_a_page:
            error = "it has a broken Ogg page at byte " + std::to_string(pos);
            return false;
        case PageCheck::cut_short:
            error = d.size() - pos < 27 ? "it has a broken Ogg page at byte " + std::to_string(pos)
                                        : "its last Ogg page is cut short";
            return false;
        case PageCheck::bad_checksum:
            error = "its Ogg page at byte " + std::to_string(pos) + " fails its checksum";
            return false;
        }
        if (first) {
            serial = page.serial;
            if (!read_stream_header(page, info, pre_skip, error)) return false;
            first = false;
        } else if (page.serial == serial && page.granule >= 0) {
            // A granule of -1 marks a page on which no packet ends, and pages of other streams
            // keep their own count; neither may set the length.
            last_granule = page.granule;
        }
        pos += page.size;
    }
    if (first) {
        error = "it is empty";
        return false;
    }
    return finish_ogg(last_granule, pre_skip, info, error);
}

// The stream headers at the front and the pages that end the file, each checked; the pages between are
// left to the decoder. False when the two ends do not give a clean answer (the caller then reads the
// whole file, which says exactly what is wrong).
bool read_ogg_ends(const std::vector<unsigned char>& head, const std::vector<unsigned char>& tail,
                   ClipFileInfo& info) {
    OggPage page;
    if (check_page(head.data(), head.size(), page) != PageCheck::ok) return false;
    const std::uint32_t serial = page.serial;
    int pre_skip = 0;
    std::string error;
    if (!read_stream_header(page, info, pre_skip, error)) return false;
    for (std::size_t pos = page.size; pos < head.size();) {
        const PageCheck c = check_page(head.data() + pos, head.size() - pos, page);
        if (c == PageCheck::cut_short) break; // the window ends inside this page
        if (c != PageCheck::ok) return false;
        pos += page.size;
    }
    // The last pages: the first place in the tail from which sound pages run cleanly to the file's end.
    for (std::size_t start = 0; start + 27 <= tail.size(); ++start) {
        // The four letters can also turn up inside sound data, so a match counts only if its pages
        // run to the exact end of the file.
        if (std::memcmp(tail.data() + start, "OggS", 4) != 0) continue;
        std::int64_t last_granule = -1;
        std::size_t pos = start;
        while (pos < tail.size() && check_page(tail.data() + pos, tail.size() - pos, page) == PageCheck::ok) {
            if (page.serial == serial && page.granule >= 0) last_granule = page.granule;
            pos += page.size;
        }
        if (pos != tail.size()) continue;
        return finish_ogg(last_granule, pre_skip, info, error);
    }
    return false;
}

} // namespace

bool read_clip_file(const std::filesystem::path& file, ClipFileInfo& info, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(file, ec);
    if (!in || ec) {
        error = "it cannot be read";
        return false;
    }
    info = {};
    if (size == 0) {
        error = "it is empty";
        return false;
    }
    char magic[4] = {};
    in.read(magic, std::min<std::streamsize>(4, static_cast<std::streamsize>(size)));
    in.seekg(0);
    if (size >= 4 && std::memcmp(magic, "RIFF", 4) == 0) return read_wav(in, size, info, error);
    if (size < 4 || std::memcmp(magic, "OggS", 4) != 0) {
        error = "it is neither a WAV nor an Ogg file";
        return false;
    }
    auto read_at = [&](std::uint64_t offset, std::uint64_t count) {
        std::vector<unsigned char> bytes(count);
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
        // A short read sets the stream's end and fail flags, and later reads would fail until they
        // are cleared.
        in.clear();
        return bytes;
    };
    // Sound pages are a few kilobytes; a file whose ends do not fit these windows is read whole.
    constexpr std::uint64_t window = 16 * 1024;
    // Above 32 KiB the two windows cannot overlap: a file of 40000 bytes gives bytes 0 to 16383
    // and 23616 to 39999.
    if (size > 2 * window) {
        const auto head = read_at(0, window);
        const auto tail = read_at(size - window, window);
        // A failed attempt may already have filled in the format or rate, so it works on its own
        // copy.
        ClipFileInfo quick;
        if (head.size() == window && tail.size() == window && read_ogg_ends(head, tail, quick)) {
            info = quick;
            return true;
        }
    }
    return read_ogg(read_at(0, size), info, error);
}

} // namespace by::audio
