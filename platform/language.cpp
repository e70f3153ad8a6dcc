// The choice of the program's language from the environment and the setting.

#include "platform/language.h"

#include <algorithm>

namespace {

// Splits at ":" and drops empty entries, so "de::fr:" gives "de" and "fr", and an empty text or
// ":" gives an empty list.
std::vector<std::string> listOf(std::string_view text)
{
    std::vector<std::string> entries;
    // After the last entry, start becomes text.size() + 1, which ends the loop; start ==
    // text.size() is still valid for find and adds nothing.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(':', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            entries.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// "de_DE.UTF-8@euro" is "de_DE": the character set and the variant choose no translation.
std::string withoutCodesetAndModifier(std::string_view name)
{
    return std::string(name.substr(0, name.find_first_of(".@")));
}

// C, POSIX and their UTF-8 forms (C.UTF-8) are the locale of no language.
bool isCLocale(std::string_view name)
{
    const std::string base = withoutCodesetAndModifier(name);
    return base == "C" || base == "POSIX";
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> WantedLanguages(const LanguageEnvironment& environment,
                                         std::string_view setting)
{
    // A forced text of nothing but colons yields no entries and falls through to the next source.
    for (std::string_view forced : {std::string_view(environment.muraloLanguage), setting})
        if (std::vector<std::string> languages = listOf(forced); !languages.empty())
            return languages;
    std::string locale = environment.lcAll;
    if (locale.empty())
        locale = environment.lcMessages;
    if (locale.empty())
        locale = environment.lang;
    // Tested before $LANGUAGE is looked at: $LANG "C" with $LANGUAGE "de" gives an empty list,
    // which MatchLanguage answers with kProgramLanguage.
    if (locale.empty() || isCLocale(locale))
        return {};
    std::vector<std::string> languages = listOf(environment.language);
    return languages.empty() ? std::vector<std::string>{locale} : languages;
}

std::string MatchLanguage(const std::vector<std::string>& wanted,
                          const std::vector<std::string>& available)
{
    if (wanted.empty())
        return kProgramLanguage;
    for (const std::string& wish : wanted) {
        const std::string name = withoutCodesetAndModifier(wish);
        // "de_AT.UTF-8" gives the name "de_AT" and the language "de"; without a "_" both are the
        // same.
        const std::string language = name.substr(0, name.find('_'));
        // Needs no entry in available, and ends the search in wish order: "fr:ja:de" with only
        // "de" available gives "ja".
        if (isCLocale(wish) || language == kProgramLanguage)
            return kProgramLanguage;
        // The full name goes first, so that "pt_BR" is preferred to a plain "pt".
        if (contains(available, name))
            return name;
        if (contains(available, language))
            return language;
    }
    // Returned without a look at available.
    return kFallbackLanguage;
}
