#pragma once
// The language runtime the program relies on: number and text conversions, rounding,
// directory enumeration, the random generator and the Shift-JIS length of a text.
// The window-system parts of the runtime (MsgBox, LoadPicture, Screen) are in platform/forms/.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Number to text: shortest form, one leading blank for 0 and above, no decimal point for
// whole numbers (2 -> " 2", 0 -> " 0", -120 -> "-120", 1440 -> " 1440").
std::string Str(double value);

// Text to number: leading blanks skipped, optional sign, digits and a decimal fraction as far
// as they go; the rest is ignored; text that does not begin with a number gives 0.
double Val(std::string_view text);

// Rounding to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);
// True when the value, rounded, fits the 16-bit (32-bit) signed type.
bool FitsInt16(double value);
bool FitsInt32(double value);
// Rounded conversions; values beyond the type saturate at its limits.
int16_t CInt(double value);
int32_t CLng(double value);

// Directory enumeration. The first call takes a DOS pattern (directory followed by a name
// pattern with * and ?) and an attribute mask and returns the first matching name, or the
// empty string; each call without arguments returns the next name, empty once none is left.
// Mask 0 lists ordinary files only (and links to them); kAttrHidden adds the names starting
// with ".", kAttrDirectory adds directories. Matching ignores letter case; the order is the
// names sorted case-blind.
constexpr int kAttrHidden = 2;
constexpr int kAttrDirectory = 16;
std::string Dir(std::string_view pattern, int attributes);
std::string Dir();
// Starts reading the directory of a pattern ahead, on a thread of its own, so that the program
// can go on meanwhile. The next Dir with the same pattern and mask takes that reading when the
// directory and its links are still as they were, and reads again otherwise; the names and
// their order are those Dir gives. A directory changed in the last seconds is not read ahead.
void PrefetchDir(std::string_view pattern, int attributes);
// The first names of the reading ahead of this pattern and mask that keep(name) takes, at most
// most of them, in Dir's order, once that reading has finished; it stays for the next Dir.
// None without such a reading. Only a guess at what Dir will give: the directory may change.
std::vector<std::string> NamesReadAhead(std::string_view pattern, int attributes, std::size_t most,
                                        const std::function<bool(const std::string&)>& keep);
// Test seams: how many times a directory was read to list it, how many of those readings ahead
// a Dir took; the end of a reading ahead.
std::size_t DirectoryReadsForTesting();
std::size_t ReadingsAheadTakenForTesting();
void FinishPrefetchForTesting();

// The random generator: Randomize seeds it from the clock, Rnd draws uniformly from [0, 1).
void Randomize();
double Rnd();

// Length of a UTF-8 text in bytes of its Shift-JIS form: ASCII and half-width katakana 1,
// every other character 2; a Latin letter Shift-JIS does not have (é, ß) counts 1 as the
// letters it has do, so that a translated caption is as wide as its letters.
int ShiftJisLength(std::string_view utf8);
