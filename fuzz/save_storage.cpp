// The save file reader: any bytes on disk under an identifier. Whatever it accepts must be a
// sound record (framing the payload again gives the very same bytes), and the payload goes on to
// the record decoder as the game would hand it over.
#include "platform/save_storage.hpp"
#include "fuzz_support.hpp"
#include "state/CustomData.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const rf::SaveStorage storage(rf::fuzz::ScratchDir());
    rf::fuzz::WriteFileOrDie(storage.PathOf("slot"), bytes);

    for (uint32_t newest : {1u, rf::CustomData::kVersion, 0xffffffffu}) {
        rf::SaveStorage::ReadResult r = storage.Read("slot", newest);
        switch (r.status) {
        case rf::SaveStorage::ReadStatus::Ok:
            if (r.version < 1 || r.version > newest) rf::fuzz::Broken("accepted a version outside 1..newest");
            if (rf::SaveStorage::Frame(r.version, r.payload) != bytes)
                rf::fuzz::Broken("accepted bytes that are not the frame of its payload");
            {
                rf::CustomData d;
                std::string error;
                rf::CustomData::Decode(r.payload, d, error);
            }
            break;
        case rf::SaveStorage::ReadStatus::Missing: rf::fuzz::Broken("a file that is there read as missing");
        case rf::SaveStorage::ReadStatus::Damaged:
        case rf::SaveStorage::ReadStatus::TooNew:
            if (r.problem.empty()) rf::fuzz::Broken("refused a file without saying why");
            break;
        }
    }

    // A damaged file is moved aside, never over an earlier one.
    std::string error;
    if (storage.SetAside("slot", error).empty()) rf::fuzz::Broken(("could not set the file aside: " + error).c_str());
    rf::fuzz::EmptyScratchDir();
    return 0;
}
