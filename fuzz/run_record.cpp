// The recorded-run reader on any text. A refused record says why, naming its line; an accepted one
// written out again reads back to the same record, and that text is a fixed point.
#include "platform/run_record.hpp"
#include "fuzz_support.hpp"

namespace {

std::string Text(const rf::RunRecord& r) {
    std::string s = rf::RecordHeaderText(r);
    for (const rf::RecordedInput& e : r.inputs) s += rf::RecordInputLine(e);
    return s + "end " + std::to_string(r.frames) + " " + r.end + "\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<rf::RunRecord> r = rf::ParseRunRecord(text, "fuzz.rec", error);
    if (!r) {
        if (error.rfind("fuzz.rec:", 0) != 0) rf::fuzz::Broken("refused a record without naming the file");
        return 0;
    }
    const std::string once = Text(*r);
    std::optional<rf::RunRecord> again = rf::ParseRunRecord(once, "again.rec", error);
    if (!again) rf::fuzz::Broken(("an accepted record written out does not read back: " + error).c_str());
    if (Text(*again) != once) rf::fuzz::Broken("an accepted record changes when written out and read again");
    if (again->inputs.size() != r->inputs.size()) rf::fuzz::Broken("events lost on the way round");
    return 0;
}
