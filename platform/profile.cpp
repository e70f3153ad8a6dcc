// The three profile functions of the API and the two the program uses beneath them, folded
// onto one read and one write of the profile's text.

#include "platform/profile.h"

#include "platform/dospath.h"
#include "platform/file_replacement.h"
#include "platform/posix_file.h"
#include "platform/profile_text.h"
#include "platform/winapi.h"
#include "platform/windir.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

bool writeFault = false;
std::size_t fileReads = 0;

// The file's bytes for a read; false when it is missing or cannot be read.
bool readProfile(const std::string& path, std::string& content)
{
    ++fileReads;
    return ReadRegularFile(path, kMaxProfileFileSize, content) == FileRead::Read;
}

int16_t copyCut(std::string_view text, char* buffer, int16_t size)
{
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int16_t>(count);
}

// ---- the writes kept by a ProfileWriteBatch until it is committed ----------------------------

struct KeptWrite {
    std::string section;
    std::string key;
    std::string stored;
};

int openBatches = 0;
// The writes kept for each file, in the order they came; a map, so that files are written in
// one order whatever the calls' order.
std::map<std::string, std::vector<KeptWrite>>& keptWrites()
{
    static std::map<std::string, std::vector<KeptWrite>> writes;
    return writes;
}

// The file with every write set in turn, each as it would have been set on its own.
bool replaceWith(const std::string& target, const std::vector<KeptWrite>& writes)
{
    return ReplaceFile(target, kMaxProfileFileSize, [&](const std::string* current) {
        std::string content = current ? *current : std::string();
        for (const KeptWrite& write : writes)
            content = WithProfileValue(content, write.section, write.key, write.stored);
        return content;
    });
}

// ---- one reading of a file shared by the reads of a ProfileReadScope ----------------------

// What the open scopes have read: a file's index, or nothing for a file missing or unreadable.
int openScopes = 0;
std::map<std::string, std::shared_ptr<const IndexedProfile>>& scopeReadings()
{
    static std::map<std::string, std::shared_ptr<const IndexedProfile>> readings;
    return readings;
}

std::shared_ptr<const IndexedProfile> scopedReading(const std::string& path)
{
    auto& readings = scopeReadings();
    if (const auto found = readings.find(path); found != readings.end())
        return found->second;
    std::string content;
    std::shared_ptr<const IndexedProfile> reading;
    if (readProfile(path, content))
        reading = std::make_shared<const IndexedProfile>(std::move(content));
    readings.emplace(path, reading);
    return reading;
}

}  // namespace

// The value of a key; nothing when the file cannot be read or has no such section or key.
std::optional<std::string> ReadProfileValue(const std::string& linuxPath, std::string_view section,
                                            std::string_view key)
{
    section = TrimmedProfileName(section);
    key = TrimmedProfileName(key);
    if (openScopes > 0) {
        const std::shared_ptr<const IndexedProfile> reading = scopedReading(linuxPath);
        return reading ? reading->value(section, key) : std::nullopt;
    }
    std::string content;
    if (!readProfile(linuxPath, content))
        return std::nullopt;
    return FindProfileValue(content, section, key);
}

// Sets one key, creating the file (and the Windows directory it lives in) when missing. The
// whole read-edit-replace runs under the file's write lock; in a batch, what can be checked
// now is, and the key waits for the commit.
bool WriteProfileValue(const std::string& linuxPath, std::string_view section, std::string_view key,
                       std::string_view value)
{
    section = TrimmedProfileName(section);
    key = TrimmedProfileName(key);
    if (writeFault || !IsStorableProfileEntry(section, key, value))
        return false;
    if (ParentOf(linuxPath) == WindowsDirectoryPath() && !EnsureWindowsDirectory())
        return false;
    const std::optional<std::string> target = FinalTarget(linuxPath);
    if (!target || !CanReplaceFile(*target, kMaxProfileFileSize))
        return false;
    KeptWrite write{std::string(section), std::string(key), StoredProfileValue(value)};
    if (openBatches > 0) {
        keptWrites()[*target].push_back(std::move(write));
        return true;
    }
    scopeReadings().clear();
    return replaceWith(*target, {write});
}

// A bare name is in the Windows directory (found case-blind there); others are DOS paths.
std::optional<std::string> ProfileFilePath(std::string_view fileName)
{
    if (fileName.empty())
        return std::nullopt;
    if (fileName.find_first_of("\\/:") != std::string_view::npos)
        return ToLinuxPath(fileName);
    const std::string windowsDirectory = WindowsDirectoryPath();
    return windowsDirectory + "/" + MatchNameCaseBlind(windowsDirectory, fileName);
}

// Opens a scope: its reads of one file share one reading.
ProfileReadScope::ProfileReadScope()
{
    ++openScopes;
}

// The last scope to close forgets what was read.
ProfileReadScope::~ProfileReadScope()
{
    if (--openScopes == 0)
        scopeReadings().clear();
}

// Opens a batch: the writes in it wait for its commit.
ProfileWriteBatch::ProfileWriteBatch()
{
    ++openBatches;
}

// A batch that closes uncommitted writes nothing of what it kept.
ProfileWriteBatch::~ProfileWriteBatch()
{
    if (--openBatches == 0)
        keptWrites().clear();
}

// Each file read and replaced once with all its kept writes; every file is tried.
bool ProfileWriteBatch::commit()
{
    std::map<std::string, std::vector<KeptWrite>> writes;
    writes.swap(keptWrites());
    if (writes.empty())
        return true;
    scopeReadings().clear();
    bool all = true;
    for (const auto& [target, kept] : writes)
        all = !writeFault && replaceWith(target, kept) && all;
    return all;
}

// Makes every write fail, for the tests of the failure paths.
void SetProfileWriteFaultForTesting(bool on)
{
    writeFault = on;
}

// How many times a profile file has been read from disk.
std::size_t ProfileFileReadsForTesting()
{
    return fileReads;
}

// Reads a key into the buffer, cut to size - 1 bytes; the default (less its trailing blanks)
// when the file, section or key is missing. A null file name means WIN.INI, as on Windows;
// the listings Windows gives for a null section or key are not provided: they read as empty.
int16_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                int16_t size, const char* fileName)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    if (section == nullptr || key == nullptr)
        return copyCut("", buffer, size);
    std::optional<std::string> value;
    if (const std::optional<std::string> path = ProfileFilePath(fileName ? fileName : kWinIni))
        value = ReadProfileValue(*path, section, key);
    if (value)
        return copyCut(*value, buffer, size);
    return copyCut(WithoutTrailingBlanks(def != nullptr ? def : ""), buffer, size);
}

// Writes a key of a profile file; nonzero on success. The deletions Windows performs for a
// null key or value are not provided: such a call fails and changes nothing.
int16_t WritePrivateProfileString(const char* section, const char* key, const char* value,
                                  const char* fileName)
{
    if (section == nullptr || key == nullptr || value == nullptr)
        return 0;
    const std::optional<std::string> path = ProfileFilePath(fileName ? fileName : kWinIni);
    return path && WriteProfileValue(*path, section, key, value) ? 1 : 0;
}

// Reads a key of WIN.INI in the Windows directory.
int16_t GetProfileString(const char* section, const char* key, const char* def, char* buffer,
                         int16_t size)
{
    return GetPrivateProfileString(section, key, def, buffer, size, kWinIni);
}

// Writes a key of WIN.INI in the Windows directory.
int16_t WriteProfileString(const char* section, const char* key, const char* value)
{
    return WritePrivateProfileString(section, key, value, kWinIni);
}
