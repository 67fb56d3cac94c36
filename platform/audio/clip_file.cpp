#include "clip_file.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace by::audio {
namespace {

std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::int64_t le64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

bool read_wav(const std::vector<unsigned char>& d, ClipFileInfo& info, std::string& error) {
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
        error = "it is not a RIFF/WAVE file";
        return false;
    }
    bool have_fmt = false;
    int block_align = 0;
    std::size_t pos = 12;
    while (pos + 8 <= d.size()) {
        const unsigned char* h = d.data() + pos;
        const std::uint32_t size = le32(h + 4);
        const std::size_t body = pos + 8;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16 || body + size > d.size()) {
                error = "its format chunk is cut short";
                return false;
            }
            const std::uint16_t tag = le16(d.data() + body);
            info.channels = le16(d.data() + body + 2);
            info.sample_rate = static_cast<int>(le32(d.data() + body + 4));
            block_align = le16(d.data() + body + 12);
            const int bits = le16(d.data() + body + 14);
            // PCM, IEEE float and the extensible header that wraps either
            if (tag != 1 && tag != 3 && tag != 0xFFFE) {
                error = "its sample format " + std::to_string(tag) + " is not PCM or float";
                return false;
            }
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
            if (body + size > d.size()) {
                error = "its data is cut short (" + std::to_string(d.size() - body) + " of " +
                        std::to_string(size) + " bytes)";
                return false;
            }
            info.format = ClipFileInfo::Format::wav;
            info.frames = size / block_align;
            return true;
        }
        pos = body + size + (size & 1);
    }
    error = have_fmt ? "it has no data chunk" : "it has no format chunk";
    return false;
}

std::uint32_t ogg_crc(const unsigned char* p, std::size_t n) {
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
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ p[i]];
    return crc;
}

bool read_ogg(std::vector<unsigned char>& d, ClipFileInfo& info, std::string& error) {
    std::size_t pos = 0;
    std::uint32_t serial = 0;
    bool first = true;
    int pre_skip = 0;
    std::int64_t last_granule = -1;
    while (pos < d.size()) {
        if (d.size() - pos < 27 || std::memcmp(d.data() + pos, "OggS", 4) != 0) {
            error = "it has a broken Ogg page at byte " + std::to_string(pos);
            return false;
        }
        unsigned char* h = d.data() + pos;
        const int segments = h[26];
        if (d.size() - pos < 27u + segments) {
            error = "its last Ogg page is cut short";
            return false;
        }
        std::size_t body = 0;
        for (int i = 0; i < segments; ++i)
            body += h[27 + i];
        const std::size_t page = 27 + segments + body;
        if (d.size() - pos < page) {
            error = "its last Ogg page is cut short";
            return false;
        }
        const std::uint32_t stored = le32(h + 22);
        std::memset(h + 22, 0, 4);
        const std::uint32_t crc = ogg_crc(h, page);
        if (crc != stored) {
            error = "its Ogg page at byte " + std::to_string(pos) + " fails its checksum";
            return false;
        }
        const std::int64_t granule = le64(h + 6);
        const std::uint32_t page_serial = le32(h + 14);
        const unsigned char* packet = h + 27 + segments;
        if (first) {
            serial = page_serial;
            if (body >= 30 && packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0) {
                info.format = ClipFileInfo::Format::ogg_vorbis;
                info.channels = packet[11];
                info.sample_rate = static_cast<int>(le32(packet + 12));
            } else if (body >= 19 && std::memcmp(packet, "OpusHead", 8) == 0) {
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
            first = false;
        } else if (page_serial == serial && granule >= 0) {
            last_granule = granule;
        }
        pos += page;
    }
    if (first) {
        error = "it is empty";
        return false;
    }
    if (last_granule < 0) {
        error = "it holds no audio";
        return false;
    }
    info.frames = std::max<std::int64_t>(0, last_granule - pre_skip);
    return true;
}

} // namespace

bool read_clip_file(const std::filesystem::path& file, ClipFileInfo& info, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "it cannot be read";
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    info = {};
    if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0) return read_ogg(data, info, error);
    if (data.size() >= 4 && std::memcmp(data.data(), "RIFF", 4) == 0) return read_wav(data, info, error);
    error = data.empty() ? "it is empty" : "it is neither a WAV nor an Ogg file";
    return false;
}

} // namespace by::audio
