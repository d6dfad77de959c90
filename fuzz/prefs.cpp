// The preference file reader on any file. A damaged file is kept aside and replaced by one
// holding the good entries; that replacement, and any file it accepted, must open cleanly and
// come out unchanged when the store writes it again.
#include "platform/prefs.hpp"
#include "fuzz_support.hpp"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = rf::fuzz::ScratchDir() + "/prefs/settings.txt";
    std::filesystem::create_directories(rf::fuzz::ScratchDir() + "/prefs");
    rf::fuzz::WriteFileOrDie(path, bytes);

    std::string error;
    rf::PrefStore store;
    const bool clean = store.Open(path, error);
    if (!clean) {
        if (error.empty()) rf::fuzz::Broken("refused a file without saying why");
        if (!std::filesystem::exists(path + ".bad")) rf::fuzz::Broken("a damaged file was not kept aside");
        if (rf::fuzz::ReadFileOrEmpty(path + ".bad") != bytes) rf::fuzz::Broken("the kept copy differs");
    }

    // What is on disk now is the store's own writing (or a file it accepted as it is).
    if (std::filesystem::exists(path)) {
        const std::string written = rf::fuzz::ReadFileOrEmpty(path);
        rf::PrefStore again;
        if (!again.Open(path, error)) rf::fuzz::Broken(("the store's own file does not open: " + error).c_str());
        if (!clean && !again.HasKey("fuzz.probe")) {
            // Rewriting what it wrote (a change and its undo) must give the same bytes.
            again.SetInt("fuzz.probe", 1);
            again.DeleteKey("fuzz.probe");
            if (rf::fuzz::ReadFileOrEmpty(path) != written) rf::fuzz::Broken("rewriting the file changed it");
        }
    } else if (!clean && !bytes.empty()) {
        rf::fuzz::Broken("a damaged file was not replaced");
    }
    rf::fuzz::EmptyScratchDir();
    return 0;
}
