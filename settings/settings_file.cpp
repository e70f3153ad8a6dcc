#include "settings/settings_file.h"

#include "core/error_message.h"
#include "core/state.h"
#include "platform/desktop/window_system.h"
#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "platform/texts.h"
#include "platform/winapi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The settings file's keys, each named here once for loading and saving.
struct SettingKey {
    const char* section;
    const char* name;
};
constexpr const char* kEnvironment = "Environment";
constexpr const char* kWindowPosition = "WindowPosition";
constexpr SettingKey kDataPath{kEnvironment, "DataPath"};
constexpr SettingKey kImageValue{kEnvironment, "ImageValue"};
constexpr SettingKey kSlideShowTime{kEnvironment, "SlideShowTime"};
constexpr SettingKey kSlideShowRandom{kEnvironment, "SlideShowRandom"};
constexpr SettingKey kSlideShowRepeat{kEnvironment, "SlideShowRepeat"};
constexpr SettingKey kProfileChange{kEnvironment, "ProfileChange"};
constexpr SettingKey kMainLeft{kWindowPosition, "MainLeft"};
constexpr SettingKey kMainTop{kWindowPosition, "MainTop"};
constexpr SettingKey kFileType{kEnvironment, "FileType"};
constexpr SettingKey kKeepAspect{kEnvironment, "KeepAspect"};
constexpr SettingKey kLanguage{kEnvironment, "Language"};

// A picture directory is read whole: on Linux long paths are ordinary, and a cut one would
// point the gallery elsewhere and be saved back over the user's setting. It is read into the
// usual buffer first and again into larger ones while it fills them; one that fills even the
// largest the API can take is refused as a whole.
constexpr int16_t kDataPathBufferSizes[] = {IniBufferSize, 4096, 32767};

// Reads a value as text into a string.
std::string readText(const SettingKey& key, const char* def, int16_t size)
{
    std::vector<char> buffer(size_t(size) + 1, '\0');
    const int16_t count = ReadIniValue(key.section, key.name, def, buffer.data(), size);
    return std::string(buffer.data(), size_t(count > 0 ? count : 0));
}

// The picture directory whole, or the empty text (the default: the Windows directory) when it
// is longer than any buffer can hold: no path that long can be opened, and a cut one would
// name another directory.
std::string readDataPath()
{
    for (const int16_t size : kDataPathBufferSizes) {
        std::string value = readText(kDataPath, "", size);
        if (value.size() < size_t(size - 1))
            return value;
    }
    return "";
}

// Reads a number; a hand-edited value that does not fit the 16-bit type gives the default.
int16_t readInt16(const SettingKey& key, int16_t def)
{
    const double value = Val(readText(key, Str(def).c_str(), IniBufferSize));
    return FitsInt16(value) ? CInt(value) : def;
}

// A flag is 0 or 1; any other value means off.
int16_t readFlag(const SettingKey& key)
{
    const int16_t value = readInt16(key, 0);
    return value == 1 ? 1 : 0;
}

// A window position; one that is not a finite single-precision number gives 0.
float readPosition(const SettingKey& key)
{
    const float value = float(Val(readText(key, "", IniBufferSize)));
    return std::isfinite(value) ? value : 0.0f;
}

// Writes one value; whether it was taken.
bool writeSetting(const SettingKey& key, const std::string& value)
{
    return WriteIniValue(key.section, key.name, value.c_str()) != 0;
}

}  // namespace

// Reads one value of the settings file.
int16_t ReadIniValue(const char* section, const char* key, const char* def, char* buffer,
                     int16_t size)
{
    return GetPrivateProfileString(section, key, def, buffer, size, IniFileName);
}

// Writes one value of the settings file.
int16_t WriteIniValue(const char* section, const char* key, const char* value)
{
    return WritePrivateProfileString(section, key, value, IniFileName);
}

// Gives the settings their stored or default values, made sound where the file was edited by
// hand (a layout outside 0 to 4, an interval outside 1 to 60, a flag other than 0 and 1).
void LoadSettings()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    // One reading of the file for all the keys, and one version of it should another program
    // replace it meanwhile.
    const ProfileReadScope oneReading;
    DataPath = readDataPath();

    for (int i = 0; i < LayoutCount; ++i)
        LayoutFlags[i] = False;
    ImageValue = readInt16(kImageValue, 0);
    if (ImageValue < 0 || ImageValue >= LayoutCount)
        ImageValue = 0;
    LayoutFlags[ImageValue] = True;

    const double interval = Val(readText(kSlideShowTime, Str(1).c_str(), IniBufferSize));
    SlideShowTime = FitsInt32(interval) ? CLng(interval) : 1;
    SlideShowTime = std::clamp(SlideShowTime, SlideShowShortestTime, SlideShowLongestTime);

    EnvFlags[EnvRandomOrder] = readFlag(kSlideShowRandom);
    EnvFlags[EnvRepeat] = readFlag(kSlideShowRepeat);
    EnvFlags[EnvProfileChange] = readFlag(kProfileChange);

    MainLeft = readPosition(kMainLeft);
    MainTop = readPosition(kMainTop);
    // Anything but the two choices means bitmaps, the gallery as it always was.
    FileType = readInt16(kFileType, FileTypeBitmaps) == FileTypeAllPictures ? FileTypeAllPictures
                                                                            : FileTypeBitmaps;
    EnvFlags[EnvKeepAspect] = readFlag(kKeepAspect);
    Language = readText(kLanguage, "", IniBufferSize);
    Screen::setMousePointer(MousePointer::Default);
}

// Writes every setting, the main window's position taken from the window itself while it
// exists (without one, or on Wayland, where a window cannot learn where it is, the position
// read at start-up stands). The first failed write stops it with one message. The keys reach
// the file together, in one reading and one replacement of it: a file near its size limit
// took seconds to be read and written once a key, and a reader sees the old settings or the
// new ones, never a mixture.
void SaveSettings()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    if (const Form* main = MainFormOrNull(); main != nullptr && WindowSystemPlacesWindows()) {
        MainLeft = float(main->left());
        MainTop = float(main->top());
    }

    std::string directory = DataPath;
    if (!directory.empty() && directory.back() == '\\')
        directory.pop_back();

    ProfileWriteBatch together;
    const bool taken = writeSetting(kDataPath, directory) &&
        writeSetting(kImageValue, Str(ImageValue)) &&
        writeSetting(kSlideShowTime, Str(SlideShowTime)) &&
        writeSetting(kSlideShowRandom, Str(EnvFlags[EnvRandomOrder])) &&
        writeSetting(kSlideShowRepeat, Str(EnvFlags[EnvRepeat])) &&
        writeSetting(kProfileChange, Str(EnvFlags[EnvProfileChange])) &&
        writeSetting(kMainLeft, Str(MainLeft)) && writeSetting(kMainTop, Str(MainTop)) &&
        writeSetting(kFileType, Str(FileType)) &&
        writeSetting(kKeepAspect, Str(EnvFlags[EnvKeepAspect])) &&
        writeSetting(kLanguage, Language);
    // The keys taken before a refused one are written all the same, as they were one by one.
    const bool saved = together.commit() && taken;
    if (!saved)
        ShowErrorMessage(Tr("SaveSettings", "環境設定を初期化ファイルに保存できませんでした"));
    Screen::setMousePointer(MousePointer::Default);
}
