#pragma once
// The texts a user sees, in the language in use. The code writes each text in Japanese, the
// program's own language, with the name of the window or routine it belongs to as its context
// ("Form4", "BuildFileList"). lupdate finds the calls of Tr and TrNoop and keeps the files of
// translations/ (the build runs it as the target update_translations); the build compiles
// them into the program.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The text in the language in use: its translation, or the Japanese text itself.
std::string Tr(const char* context, const char* source);

// Marks a text that a table keeps for lupdate; the code that shows it passes it to Tr.
constexpr const char* TrNoop(const char* /*context*/, const char* source)
{
    return source;
}

// The text with "%1" to "%9" replaced by the values, in any order the translation puts them.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);

// Chooses the language from the environment, or from the setting where it names one (empty:
// none), and takes its translations: the program's own and, once the application exists, Qt's
// for the texts of Qt's own (a scroll bar's menu).
void UseLanguage(std::string_view setting);

// The language in use: "ja" for the program's own texts, else its translation's name ("en").
std::string LanguageInUse();

// The translations compiled into the program, by name ("de", "en", "fr").
std::vector<std::string> AvailableLanguages();
