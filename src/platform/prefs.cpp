// The preference store: the player's settings and records, saved to disk on every change.
#include "platform/prefs.hpp"

#include "platform/file_io.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace rf {
namespace {

// Keeps int and float preferences in a sorted map and mirrors them to a text file of three words
// per line, key, kind and value. Open splits and checks the lines, and moves a file it can't fully
// use out of the way before writing a new one. Later changes go through Set or the deletes, which
// end in Save and rewrite the whole file. The flag onDisk_ ties these together: it is true only
// while file and map agree, so a repeated value can skip the write. An empty path_ turns saving
// off. Keys must be free of whitespace because whitespace separates the words of a line.
bool ValidKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        auto u = static_cast<unsigned char>(c);
        if (std::isspace(u) || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

// Shortest text that reads back to the very same float; from_chars/to_chars ignore the
// locale, so a phone set to a language that writes 0,5 still reads its own file.
std::string FloatText(float v) {
    char buf[64];
    // The text may carry no decimal point: 1.0f becomes "1" and 0.1f becomes "0.1". That is why
    // each line also stores the kind, as "1" alone would read back as an int.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Quotes a piece of a damaged line for a message without dumping kilobytes of garbage.
std::string Quote(std::string_view s) {
    // Text over 40 bytes is cut and marked, so 50 bytes give the first 40 followed by dots inside
    // the quotes. Control characters become question marks to keep the message on one line.
    constexpr size_t kMax = 40;
    std::string q = "'" + std::string(s.substr(0, kMax)) + (s.size() > kMax ? "...'" : "'");
    for (char& c : q)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return q;
}

// Splits at runs of whitespace and never yields an empty word. A carriage return counts as
// whitespace, so a line ending in CR LF still gives three words. The results are views into the
// caller's text and are valid only while that text lives.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

} // namespace

// Old entries are dropped first, so a second Open never mixes two files. False does not mean the
// store is unusable: it still answers reads and takes changes, and error tells what happened to
// the file.
bool PrefStore::Open(const std::string& filePath, std::string& error) {
    entries_.clear();
    path_ = filePath;
    onDisk_ = false;
    error.clear();

    if (!EnsureDir(ParentDir(filePath))) {
        error = filePath + ": cannot create the folder " + ParentDir(filePath) + "; preferences will not be saved";
        return false;
    }
    // onDisk_ stays false here, so the first accepted Set creates the file.
    if (!FileExists(filePath)) return true; // first run

    std::string text, problem;
    int badLines = 0;
    // The size limit makes an oversized file fail like an unreadable one. No entries are kept
    // then, and the file is still moved aside below.
    if (!ReadWholeFile(filePath, text, problem, file_kind::kPrefs.maxBytes)) {
        problem = filePath + ": cannot read: " + problem;
    } else {
        int lineNo = 0;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            // A last line without a newline ends at the end of the text. pos then becomes size +
            // 1, which ends the loop.
            if (nl == std::string::npos) nl = text.size();
            std::string_view line(text.data() + pos, nl - pos);
            pos = nl + 1;
            ++lineNo;

            std::vector<std::string_view> w = Words(line);
            // Blank lines are skipped but still counted, so lineNo matches what an editor shows.
            if (w.empty()) continue;
            std::string what;
            Entry e;
            if (w.size() != 3) {
                what = "expected 'KEY int|float VALUE', got " + Quote(line);
            } else if (!ValidKey(w[0])) {
                what = "bad key " + Quote(w[0]);
            } else if (w[1] == "int") {
                auto [p, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), e.i);
                // from_chars stops at the first character it can't use and still reports success,
                // so the end pointer must be checked too: "12abc" parses as 12 with "abc" left
                // over. A number too large for int sets ec instead.
                if (ec != std::errc() || p != w[2].data() + w[2].size()) what = Quote(w[2]) + " is not a whole number";
            } else if (w[1] == "float") {
                e.isFloat = true;
                auto [p, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), e.f);
                if (ec != std::errc() || p != w[2].data() + w[2].size()) what = Quote(w[2]) + " is not a number";
            } else {
                what = "unknown kind " + Quote(w[1]) + " (int or float)";
            }
            if (what.empty()) {
                // The key is copied into a string because w only views text, which is gone when
                // Open returns.
                entries_[std::string(w[0])] = e; // a repeated key: the later line wins
            } else if (badLines++ == 0) {
                // Only the first bad line is described, the rest are counted. Three bad lines give
                // the first one's message plus "(and 2 more bad lines)".
                problem = filePath + ":" + std::to_string(lineNo) + ": " + what;
            }
        }
        if (badLines > 1) problem += " (and " + std::to_string(badLines - 1) + " more bad lines)";
        if (badLines > 0) problem += "; kept " + std::to_string(entries_.size()) + " good entries";
    }
    if (problem.empty()) {
        onDisk_ = true;
        return true;
    }

    // From here on the file had a problem. It has to be out of the way before Save runs, since
    // Save replaces whatever is at path_.
    std::string bad = FreeAsideName(filePath);
    if (bad.empty()) {
        error = problem + "; could not move it aside: " + filePath + ".bad, " + filePath +
                ".bad.2 ... .bad.999 are all taken, so preferences will not be saved this run";
        // Clearing path_ makes every later Save a memory-only one, so the file that could not be
        // moved is left untouched.
        path_.clear();
        return false;
    }
    if (std::rename(filePath.c_str(), bad.c_str()) != 0) {
        // Writing over a file we could neither read nor move would destroy it.
        error = problem + "; could not move it to " + bad + " (" + std::strerror(errno) +
                "), so preferences will not be saved this run";
        path_.clear();
        return false;
    }
    error = problem + "; the damaged file is now " + bad;
    // Writes the kept entries back at once, so the next start finds a good file. Open still
    // returns false so that the caller can report the damage.
    std::string saveError;
    if (!Save(saveError)) error += "; " + saveError;
    return false;
}

int PrefStore::GetInt(const std::string& key, int def) const {
    auto it = entries_.find(key);
    return (it != entries_.end() && !it->second.isFloat) ? it->second.i : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
    auto it = entries_.find(key);
    return (it != entries_.end() && it->second.isFloat) ? it->second.f : def;
}

bool PrefStore::HasKey(const std::string& key) const { return entries_.count(key) != 0; }

void PrefStore::SetInt(const std::string& key, int v) {
    Entry e;
    e.i = v;
    Set(key, e, std::to_string(v));
}

void PrefStore::SetFloat(const std::string& key, float v) {
    Entry e;
    e.isFloat = true;
    e.f = v;
    Set(key, e, FloatText(v));
}

// Shared end of both setters. The entry replaces one of either kind, so SetFloat on a key that
// held an int changes its kind and GetInt then gives its default.
void PrefStore::Set(const std::string& key, const Entry& e, const std::string& valueText) {
    if (!ValidKey(key)) {
        std::fprintf(stderr, "prefs: refused key %s (empty, or has whitespace or control characters); not written\n",
                     Quote(key).c_str());
        return;
    }
    auto it = entries_.find(key);
    // Games set the same value every frame sometimes; don't hit the disk for those.
    bool same = it != entries_.end() && it->second.isFloat == e.isFloat &&
                (e.isFloat ? std::memcmp(&it->second.f, &e.f, sizeof e.f) == 0 : it->second.i == e.i);
    // The float test above compares bits, so 0 and -0 count as different and a NaN equals the same
    // NaN. After a failed write onDisk_ is false, and setting the same value again retries the
    // save.
    if (!(same && onDisk_)) {
        entries_[key] = e;
        if (!SaveOrLog()) return; // kept in memory, but not written: not reported as written
    }
    if (onWrite) onWrite(key, valueText);
}

// An absent key costs no disk write. If the save fails the key is still gone from memory, and the
// file catches up at the next successful save.
void PrefStore::DeleteKey(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    entries_.erase(it);
    SaveOrLog();
}

void PrefStore::DeleteAll() {
    // An empty store whose file isn't known to be empty still goes on to write.
    if (entries_.empty() && onDisk_) return;
    entries_.clear();
    SaveOrLog();
}

bool PrefStore::SaveOrLog() {
    std::string error;
    if (Save(error)) return true;
    Log("prefs: " + error);
    return false;
}

bool PrefStore::Save(std::string& error) {
    // Cleared before the attempt, so any failure leaves the store marked as unsaved. With no path
    // it also stays false, and success is returned so that Set still calls onWrite.
    onDisk_ = false;
    if (path_.empty()) return true; // in memory only

    std::string text;
    for (const auto& [key, e] : entries_)
        text += key + (e.isFloat ? " float " + FloatText(e.f) : " int " + std::to_string(e.i)) + "\n";

    if (!ReplaceFileAtomically(path_, text, error)) return false;
    onDisk_ = true;
    return true;
}

// Created at the first call. It works in memory only until Open is called on it.
PrefStore& GlobalPrefs() {
    static PrefStore prefs;
    return prefs;
}

} // namespace rf
