#pragma once
// The text of a profile (INI) file: its lines read one at a time, the key a read finds, the text
// a write makes, and an index for a run of reads. Nothing here touches a file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Names as the profile functions take them: blanks around a name never count.
std::string_view TrimmedProfileName(std::string_view name);

// The text less its trailing blanks, as a default is returned.
std::string_view WithoutTrailingBlanks(std::string_view text);

// The value of the first key of the name in the first section of the name, as read back
// (without the quotes a value may stand in); nothing when the section or the key is missing.
std::optional<std::string> FindProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key);

// Whether the names and the value would read back as written: none of them splits or ends a
// line, the section name or the key name.
bool IsStorableProfileEntry(std::string_view section, std::string_view key, std::string_view value);

// The text stored for a value, quoted where it would not read back as written.
std::string StoredProfileValue(std::string_view value);

// The text with one key set to a stored value: replaced in place, or added after the last key
// of its section, or in a new section at the end. Every other byte stays as it was.
std::string WithProfileValue(std::string_view content, std::string_view section,
                             std::string_view key, std::string_view storedValue);

struct ProfileLine;

// A file's text read once and indexed: the first section of each name and the first key of each
// name in it, found by the hash of the folded name. Its memory is the text and 16 bytes a key
// line.
class IndexedProfile {
public:
    explicit IndexedProfile(std::string content);

    // As FindProfileValue finds it.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

private:
    struct KeyEntry {
        uint64_t hash;
        uint32_t section;
        uint32_t line;
    };
    static_assert(sizeof(KeyEntry) == 16);
    struct SectionEntry {
        uint64_t hash;
        uint32_t ordinal;
    };

    std::optional<uint32_t> firstOccurrence(
        std::unordered_map<uint64_t, std::vector<uint32_t>>& byHash, const ProfileLine& line);
    std::optional<std::string> keyValue(uint32_t section, std::string_view key) const;
    ProfileLine lineAt(std::size_t begin) const;

    std::string content_;
    std::vector<uint32_t> sectionLines_;
    std::vector<SectionEntry> sections_;
    std::vector<KeyEntry> keys_;
};
