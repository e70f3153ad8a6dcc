// The profile-file reader and writer on an arbitrary file and a few arbitrary calls. After
// every write that succeeds the key reads back as written (leading blanks may be lost, nothing
// else), every key written before reads
// back unchanged (also within one reading of a ProfileReadScope), writing it once more
// changes no byte, and every line the file held before is still there, in order, but the one
// line written over. A write that fails changes
// nothing. Reads never write past what they report in the caller's buffer.

#include "fuzz/fuzz_support.h"
#include "platform/profile.h"
#include "platform/utf8.h"
#include "platform/winapi.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using fuzzsupport::require;

namespace {

constexpr const char* kFileName = "FUZZ.INI";
constexpr size_t kMaxContent = 4096;
constexpr size_t kMaxText = 64;
constexpr int kMaxCalls = 8;
constexpr char kFill = '\x5A';
constexpr int16_t kReadBack = 512;

struct Written {
    std::string section;
    std::string key;
    std::string readsAs;
};

std::string filePath()
{
    return fuzzsupport::privateTree() + "/windir/" + kFileName;
}

std::string readFile()
{
    std::ifstream in(filePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& content)
{
    std::ofstream(filePath(), std::ios::binary | std::ios::trunc) << content;
}

// The API takes C strings: whatever follows a NUL never reaches it.
std::string cString(std::string text)
{
    return text.substr(0, text.find('\0'));
}

constexpr std::string_view kBlanks = " \t";

std::string_view withoutLeadingBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trimmed(std::string_view text)
{
    text = withoutLeadingBlanks(text);
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

// What the reader gives back for a value written is not worked out here the way the profile
// works it out; it is held to the rule a user sees: the value itself, or, when it begins with
// blanks, the value without them. Which of the two it is, is then fixed by its first reading.
bool readsBackAsWritten(std::string_view read, std::string_view value)
{
    return read == value || read == withoutLeadingBlanks(value);
}

// The texts of the lines, split at CR LF, LF or CR, after a byte-order mark.
std::vector<std::string_view> lineTexts(std::string_view content)
{
    if (content.starts_with("\xEF\xBB\xBF"))
        content.remove_prefix(3);
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = pos;
        while (end < content.size() && content[end] != '\r' && content[end] != '\n')
            ++end;
        lines.push_back(content.substr(pos, end - pos));
        pos = end;
        if (pos < content.size())
            pos += content.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}

// A write is one local edit: the old lines and the new ones share all but a middle, which is
// either the key's own line replaced, or nothing in place of the key line added, or nothing
// in place of a section header and its key added at the end.
void checkLinesKept(std::string_view before, std::string_view after, std::string_view key,
                    std::string_view value)
{
    const std::vector<std::string_view> old = lineTexts(before);
    const std::vector<std::string_view> now = lineTexts(after);
    size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const size_t oldMiddle = old.size() - prefix - suffix;
    const size_t newMiddle = now.size() - prefix - suffix;
    require(oldMiddle <= 1, "no line but the one written over is lost");
    require(newMiddle >= 1 && newMiddle - oldMiddle <= 2 && (oldMiddle == 0 || newMiddle == 1),
            "a write replaces one line, or adds a key line, or a section and a key line");
    if (oldMiddle == 1) {
        const std::string_view replaced = old[prefix];
        const size_t equals = replaced.find('=');
        require(equals != std::string_view::npos &&
                    EqualsCaseBlind(trimmed(replaced.substr(0, equals)), trimmed(key)),
                "the line written over is the key's own");
        const std::string_view name = replaced.substr(0, equals);
        const size_t nameEnd = name.find_last_not_of(" \t") + 1;
        require(now[prefix].starts_with(replaced.substr(0, nameEnd)),
                "a key written over keeps its spelling and indentation");
    }
    const std::string_view keyLine = now[prefix + newMiddle - 1];
    const size_t equals = keyLine.find('=');
    require(equals != std::string_view::npos &&
                keyLine.substr(equals + 1).find(withoutLeadingBlanks(value)) !=
                    std::string_view::npos,
            "the new line holds the value after its equals sign");
    require(before.starts_with("\xEF\xBB\xBF") == after.starts_with("\xEF\xBB\xBF"),
            "a byte-order mark is kept, and none is added");
}

// Byte for byte, the file before and after share all but one stretch, and the old bytes of
// that stretch lie within one line: no line end of the old file is touched.
void checkBytesKept(std::string_view before, std::string_view after)
{
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::string_view replaced = before.substr(prefix, before.size() - prefix - suffix);
    require(replaced.find_first_of("\r\n") == std::string_view::npos,
            "every line end of the old file is kept");
}

std::string readKey(const std::string& section, const std::string& key, int16_t size)
{
    std::string buffer(size_t(size) + 16, kFill);
    const int16_t count =
        GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer.data(), size, kFileName);
    require(count >= 0 && count < size, "a read reports at most size - 1 bytes");
    require(buffer[size_t(count)] == '\0', "a read ends its text with a NUL");
    for (size_t i = size_t(count) + 1; i < buffer.size(); ++i)
        require(buffer[i] == kFill, "a read writes nothing past its NUL");
    return buffer.substr(0, size_t(count));
}

bool sameKey(const Written& entry, const std::string& section, const std::string& key)
{
    return EqualsCaseBlind(trimmed(entry.section), trimmed(section)) &&
        EqualsCaseBlind(trimmed(entry.key), trimmed(key));
}

void checkWrite(std::vector<Written>& written, const std::string& section, const std::string& key,
                const std::string& value)
{
    const std::string before = readFile();
    if (WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kFileName) == 0) {
        require(readFile() == before, "a failed write changes nothing");
        return;
    }
    const std::string after = readFile();
    if (after != before) {
        checkLinesKept(before, after, key, value);
        checkBytesKept(before, after);
    }
    std::erase_if(written, [&](const Written& w) { return sameKey(w, section, key); });
    const std::string readBack = readKey(section, key, kReadBack);
    require(readsBackAsWritten(readBack, value), "a key written reads back as written");
    written.push_back({section, key, readBack});
    for (const Written& entry : written)
        require(readKey(entry.section, entry.key, kReadBack) == entry.readsAs,
                "every key written reads back as it was written last");
    {
        const ProfileReadScope oneReading;
        for (const Written& entry : written)
            require(readKey(entry.section, entry.key, kReadBack) == entry.readsAs,
                    "the reads of one reading of the file give the same values");
    }
    require(WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kFileName) != 0,
            "the same write succeeds again");
    require(readFile() == after, "writing the same value again changes no byte");
}

void checkRead(const std::vector<Written>& written, const std::string& section,
               const std::string& key, int16_t size)
{
    const std::string text = readKey(section, key, size);
    {
        // The reads of one reading go through an index of the file, the others through one
        // pass over it: both must find the same first section and first key of a name.
        const ProfileReadScope oneReading;
        require(readKey(section, key, size) == text, "an indexed read finds what a pass finds");
    }
    for (const Written& entry : written) {
        if (sameKey(entry, section, key))
            require(text == entry.readsAs.substr(0, size_t(size) - 1),
                    "a written key reads back, cut to the buffer");
    }
}

}  // namespace

// One input: the file's bytes, then calls, each a read or a write of one key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        std::filesystem::create_directories(fuzzsupport::privateTree() + "/windir");
        return true;
    }();
    (void)ready;
    FuzzedDataProvider input(data, size);
    writeFile(input.ConsumeRandomLengthString(kMaxContent));
    std::vector<Written> written;
    for (int call = 0; call < kMaxCalls && input.remaining_bytes() > 0; ++call) {
        const uint8_t kind = input.ConsumeIntegral<uint8_t>();
        const std::string section = cString(input.ConsumeRandomLengthString(kMaxText));
        const std::string key = cString(input.ConsumeRandomLengthString(kMaxText));
        if (kind & 1) {
            checkRead(written, section, key, int16_t(1 + kind / 2));
        } else {
            checkWrite(written, section, key, cString(input.ConsumeRandomLengthString(kMaxText)));
        }
    }
    return 0;
}
