/*
 * Turns WAV and Ogg Vorbis data into interleaved 16-bit clips of one or two channels, and writes
 * such clips out as WAV. DecodeWav first walks the chunk list, noting the format and where the
 * samples lie, then checks those values, and only then converts each frame through float.
 * LoadClipFile picks the decoder by the path's extension. A failure returns false with the reason
 * in error, so a caller has to test the result before using the clip.
 */
#include "platform/sdl/audio_clip.hpp"

#include "platform/file_io.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace rf::sdl {
namespace {

// WAV numbers are little-endian. Building them byte by byte works at odd addresses and on a host
// of either byte order.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Scales by 32767 on both sides, so the result stays within -32767 to 32767. The clamp comes first
// because summed channels can exceed 1: 0.5 gives 16384, and 1.7 gives 32767 instead of wrapping
// round.
int16_t ToS16(float v) { return int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)); }

} // namespace

bool DecodeWav(const uint8_t* d, size_t size, PcmClip& out, std::string& error) {
    out = {};
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    int format = 0, channels = 0, bits = 0, block = 0;
    uint32_t rate = 0;
    const uint8_t* samples = nullptr;
    size_t dataBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* c = d + pos;
        const uint32_t len = U32(c + 4);
        // Bytes really left after the 8-byte chunk header. The loop condition keeps this
        // subtraction from going below zero.
        const size_t avail = size - (pos + 8);
        if (std::memcmp(c, "fmt ", 4) == 0) {
            if (len < 16 || avail < 16) {
                error = "the format chunk is too short";
                return false;
            }
            format = U16(c + 8);
            channels = U16(c + 10);
            rate = U32(c + 12);
            block = U16(c + 20);
            bits = U16(c + 22);
            if (format == 0xFFFE) { // extensible: the real format leads the sub-format GUID
                if (len < 40 || avail < 40) {
                    error = "the extensible format chunk is too short";
                    return false;
                }
                // The sub-format sits 24 bytes into the chunk body, hence the demand for 40 bytes
                // above. From here on an extensible file is treated like a plain one.
                format = U16(c + 8 + 24);
            }
        } else if (std::memcmp(c, "data", 4) == 0) {
            samples = c + 8;
            dataBytes = std::min<size_t>(len, avail);
        }
        // A chunk longer than the file has to be the last one. Its samples, if it was the data
        // chunk, are already noted with the shortened length.
        if (len > avail) break;
        pos += 8 + len + (len & 1); // chunks are padded to an even length
    }
    if (!channels) {
        error = "no format chunk";
        return false;
    }
    if (!samples) {
        error = "no data chunk";
        return false;
    }
    if (channels < 1 || rate < 1 || rate > 384000) {
        error = "bad channel count or sample rate";
        return false;
    }
    const bool isFloat = format == 3 && bits == 32;
    if (!((format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || isFloat)) {
        error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return false;
    }
    const int bytesPer = bits / 8;
    // A block size too small for one frame is raised to the packed size, which also rules out
    // dividing by zero. For 16-bit stereo a header value of 0 becomes 4, and 1002 data bytes then
    // give 250 frames with the last 2 bytes dropped. A larger block is kept, and its padding is
    // skipped.
    if (block < bytesPer * channels) block = bytesPer * channels;
    const size_t frames = dataBytes / size_t(block);
    const int outCh = std::min(channels, 2);
    out.rate = int(rate);
    out.channels = outCh;
    out.samples.resize(frames * size_t(outCh));
    for (size_t f = 0; f < frames; ++f) {
        float mix[2] = {0, 0};
        for (int ch = 0; ch < channels; ++ch) {
            const uint8_t* s = samples + f * size_t(block) + size_t(ch * bytesPer);
            float v = 0;
            if (isFloat) {
                // memcpy because the sample may not be aligned for a float. NaN and infinity
                // become silence, since neither could be rounded to an integer.
                std::memcpy(&v, s, 4);
                if (!std::isfinite(v)) v = 0;
            } else if (bits == 8) v = (float(s[0]) - 128.f) / 128.f;
            else if (bits == 16) v = float(int16_t(U16(s))) / 32768.f;
            else if (bits == 24)
                v = float(int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8) / 8388608.f;
            else v = float(double(int32_t(U32(s))) / 2147483648.0);
            // more than two channels: odd ones to the left, even ones to the right
            mix[outCh == 1 ? 0 : (ch < 2 ? ch : ch % 2)] += v;
        }
        // Channels were added without scaling, so a loud mix is limited here by ToS16.
        for (int ch = 0; ch < outCh; ++ch) out.samples[f * size_t(outCh) + size_t(ch)] = ToS16(mix[ch]);
    }
    return true;
}

bool LoadClipFile(const std::string& path, PcmClip& out, std::string& error) {
    std::string file;
    if (!ReadFileOfKind(path, file_kind::kSound, file, error)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const bool ogg = path.size() > 4 && (path.compare(path.size() - 4, 4, ".ogg") == 0);
    if (ogg) {
        int ch = 0, rate = 0;
        short* pcm = nullptr;
        const int frames = stb_vorbis_decode_memory(bytes, int(file.size()), &ch, &rate, &pcm);
        if (frames < 0 || !pcm || ch < 1) {
            error = path + ": not a readable Ogg Vorbis file";
            return false;
        }
        out = {};
        out.rate = rate;
        out.channels = std::min(ch, 2);
        out.samples.resize(size_t(frames) * size_t(out.channels));
        // Steps through the source by ch but copies out.channels values: channels past the second
        // are dropped here, not mixed in as DecodeWav does.
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < out.channels; ++c)
                out.samples[size_t(f) * size_t(out.channels) + size_t(c)] = pcm[size_t(f) * size_t(ch) + size_t(c)];
        // The decoder allocated pcm with malloc, so it goes back through free.
        std::free(pcm);
        return true;
    }
    std::string e;
    if (!DecodeWav(bytes, file.size(), out, e)) {
        error = path + ": " + e;
        return false;
    }
    return true;
}

bool WriteWav(const std::string& path, const PcmClip& clip, std::string& error) {
    std::ofstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be written";
        return false;
    }
    auto u32 = [&](uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        f.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        f.write(b, 2);
    };
    const uint32_t bytes = uint32_t(clip.samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 bytes of headers plus the samples. One
    // second of mono at 44100 has 88200 sample bytes, so 88236 is written.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(clip.channels));
    u32(uint32_t(clip.rate));
    u32(uint32_t(clip.rate * clip.channels * 2));
    u16(uint16_t(clip.channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (int16_t s : clip.samples) u16(uint16_t(s));
    // The stream keeps its failed state, so one test here covers the writes above.
    if (!f) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

} // namespace rf::sdl
