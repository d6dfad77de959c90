// Decoded sound clips: RIFF WAVE (PCM 8/16/24/32-bit, 32-bit float, extensible headers) and Ogg
// Vorbis, as 16-bit samples, mono or stereo (more channels are mixed down to stereo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rf::sdl {

struct PcmClip {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
    double seconds() const { return rate > 0 && channels > 0 ? double(samples.size()) / channels / rate : 0; }
};

// False with the reason in error. A data chunk that runs past the end of the file is cut to what
// is there (half-written files still play).
bool DecodeWav(const uint8_t* data, size_t size, PcmClip& out, std::string& error);
// .wav or .ogg by the file's extension.
bool LoadClipFile(const std::string& path, PcmClip& out, std::string& error);
// Writes 16-bit PCM (the sound generator and tests use it).
bool WriteWav(const std::string& path, const PcmClip& clip, std::string& error);

} // namespace rf::sdl
