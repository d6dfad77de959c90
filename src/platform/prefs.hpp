// The preference store: the player's settings and records, saved to disk on every change.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace rf {

// Whole-number and real-number values by key. Every Set/Delete rewrites the file at
// once and atomically (temp file in the same folder, flushed to disk, renamed over the
// old one), so an app killed at any moment keeps either the old or the new file.
//
// The file is plain text, one "KEY int|float VALUE" per line, sorted by key. Keys may
// not be empty or contain whitespace or control characters; such a set is refused with
// a line on stderr and nothing is stored.
class PrefStore {
public:
    // Loads filePath (creating its folder if needed); later changes are written there.
    // A missing file is an empty store and returns true. An unreadable or damaged file
    // returns false with error naming the file and line: the entries that parsed are
    // kept, the damaged file is moved aside to <file>.bad (.bad.2, .bad.3... if that is
    // taken) so nothing is lost, and a fresh file holding the kept entries replaces it.
    // Before Open (or after a failed rename) the store still works, in memory only.
    bool Open(const std::string& filePath, std::string& error);

    // Reading a key stored as the other kind gives def, as does a missing key.
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Called on every accepted Set with the key and the value as written to the file, once the
    // file holds it (the engine traces these for headless runs). Not called for deletes, nor when
    // the write fails.
    std::function<void(const std::string& key, const std::string& valueText)> onWrite;

private:
    struct Entry {
        bool isFloat = false;
        int i = 0;
        float f = 0;
    };

    void Set(const std::string& key, const Entry& e, const std::string& valueText);
    bool Save(std::string& error);
    bool SaveOrLog();

    std::map<std::string, Entry, std::less<>> entries_;
    std::string path_;
    bool onDisk_ = false; // the file holds exactly entries_ (lets a repeated Set skip the disk)
};

PrefStore& GlobalPrefs();

} // namespace rf
