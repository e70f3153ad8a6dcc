#pragma once
// Which language the program speaks. Its own texts are Japanese; the other languages are the
// translations it carries. The choice is read from the environment as gettext reads it, unless
// $MURALO_LANGUAGE or the setting forces one. Pure logic: the caller reads the environment.

#include <string>
#include <string_view>
#include <vector>

// The program's own language, which needs no translation.
inline constexpr const char* kProgramLanguage = "ja";
// What a locale without a translation gets.
inline constexpr const char* kFallbackLanguage = "en";

// The variables the choice depends on; an empty text stands for an unset variable.
struct LanguageEnvironment {
    std::string muraloLanguage;  // $MURALO_LANGUAGE
    std::string language;        // $LANGUAGE, a list separated by ":"
    std::string lcAll;           // $LC_ALL
    std::string lcMessages;      // $LC_MESSAGES
    std::string lang;            // $LANG
};

// The languages asked for, best first, as written ("de_DE.UTF-8", "fr"): $MURALO_LANGUAGE,
// else the setting (both lists like $LANGUAGE), else $LANGUAGE, else the locale of messages
// ($LC_ALL, $LC_MESSAGES, $LANG, the first one set). As in gettext, $LANGUAGE counts only
// where that locale is set and is not C or POSIX; empty where nothing asks for a language.
std::vector<std::string> WantedLanguages(const LanguageEnvironment& environment,
                                         std::string_view setting);

// The language to speak for those wishes, of the translations available ("en", "de",
// "pt_BR"): Japanese for Japanese, C, POSIX and no wish at all; else the first wish with a
// translation, by its full name or its language alone ("de" for "de_AT.UTF-8"); else English.
std::string MatchLanguage(const std::vector<std::string>& wanted,
                          const std::vector<std::string>& available);
