// The save record decoder on any payload. A record it accepts must survive being written back:
// decoding its encoding gives the same record.
#include "fuzz_support.hpp"
#include "state/CustomData.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rf::CustomData d;
    std::string error;
    if (!rf::CustomData::Decode(bytes, d, error)) {
        if (error.empty()) rf::fuzz::Broken("refused a payload without saying why");
        return 0;
    }
    rf::CustomData again;
    if (!rf::CustomData::Decode(d.Encode(), again, error)) rf::fuzz::Broken("refused its own encoding");
    if (!(again == d)) rf::fuzz::Broken("encoding and decoding changed the record");
    return 0;
}
