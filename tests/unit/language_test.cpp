// The choice of the program's language from the environment and the setting.

#include "platform/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected list is compared whole, so an entry missing, added or out of order fails the row.
struct WantedCase {
    const char* name;
    // Filled by position, so the order matters: the variable that beats the setting, then
    // LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
    LanguageEnvironment environment;
    const char* setting;
    // Names stay as they were given, codeset and region included ("de_DE.UTF-8"); empty means that
    // nothing was chosen.
    std::vector<std::string> wanted;
};

// LANGUAGE counts only beside a real locale: with "fr:de" and LANG "en_US.UTF-8" the list is fr,
// de, but with LANG "C" or no locale at all it is empty. A lone ":" in the first variable holds no
// entry, so the choice falls through to "de_DE".
const WantedCase kWantedCases[] = {
    {"NothingSet", {}, "", {}},
    {"Lang", {"", "", "", "", "de_DE.UTF-8"}, "", {"de_DE.UTF-8"}},
    {"LcMessagesBeforeLang", {"", "", "", "fr_FR", "de_DE"}, "", {"fr_FR"}},
    {"LcAllBeforeLcMessages", {"", "", "en_GB", "fr_FR", "de_DE"}, "", {"en_GB"}},
    {"LanguageBeforeTheLocale", {"", "fr:de", "", "", "en_US.UTF-8"}, "", {"fr", "de"}},
    {"LanguageWithEmptyEntries", {"", ":fr::de:", "", "", "en_US"}, "", {"fr", "de"}},
    {"LanguageIgnoredInTheCLocale", {"", "fr:de", "", "", "C"}, "", {}},
    {"LanguageIgnoredInCUtf8", {"", "fr", "C.UTF-8", "", "de_DE"}, "", {}},
    {"LanguageIgnoredInPosix", {"", "fr", "", "POSIX", ""}, "", {}},
    {"LanguageIgnoredWithoutALocale", {"", "fr:de", "", "", ""}, "", {}},
    {"TheCLocale", {"", "", "", "", "C"}, "", {}},
    {"SettingBeforeTheLocale", {"", "fr", "", "", "de_DE"}, "ja", {"ja"}},
    {"SettingAsAList", {"", "", "", "", "C"}, "de:en", {"de", "en"}},
    {"VariableBeforeTheSetting", {"en", "fr", "", "", "de_DE"}, "ja", {"en"}},
    {"AnEmptyListIsNoChoice", {":", "", "", "", "de_DE"}, "", {"de_DE"}},
};

TEST(WantedLanguagesTest, AsGettextReadsTheLocaleUnlessTheVariableOrTheSettingForceOne)
{
    for (const WantedCase& row : kWantedCases)
        EXPECT_EQ(WantedLanguages(row.environment, row.setting), row.wanted) << row.name;
}

struct MatchCase {
    const char* name;
    std::vector<std::string> wanted;
    const char* language;
};

// Has no "ja", which must be matched without a translation, and "pt_BR" without a plain "pt": so
// "fr_CA" falls back to "fr" while "pt_PT" ends at "en".
const std::vector<std::string> kAvailable = {"de", "en", "fr", "pt_BR"};

// Wishes are tried in order: of sv, fr, de the first has no translation, so "fr" wins though "de"
// is there too.
const MatchCase kMatchCases[] = {
    {"NoWishIsTheProgramsOwn", {}, "ja"},
    {"Japanese", {"ja_JP.UTF-8"}, "ja"},
    {"JapaneseByItsLanguageAlone", {"ja"}, "ja"},
    {"CInAList", {"C"}, "ja"},
    {"PosixInAList", {"POSIX"}, "ja"},
    {"English", {"en_US.UTF-8"}, "en"},
    {"GermanOfAustriaWithAModifier", {"de_AT.UTF-8@euro"}, "de"},
    {"TheFullNameFirst", {"pt_BR.UTF-8"}, "pt_BR"},
    {"TheLanguageAloneWhenTheRegionHasNone", {"fr_CA"}, "fr"},
    {"ARegionOfALanguageWithNoneGetsEnglish", {"pt_PT"}, "en"},
    {"NoTranslationGetsEnglish", {"sv_SE.UTF-8"}, "en"},
    {"TheFirstWishWithATranslation", {"sv", "fr", "de"}, "fr"},
    {"JapaneseLaterInTheList", {"sv", "ja", "de"}, "ja"},
    {"NoWishMatchesGetsEnglish", {"sv", "nb"}, "en"},
};

TEST(MatchLanguageTest, JapaneseForJapaneseAndC_ElseTheFirstTranslationThereIs_ElseEnglish)
{
    for (const MatchCase& row : kMatchCases)
        EXPECT_EQ(MatchLanguage(row.wanted, kAvailable), row.language) << row.name;
}

}  // namespace
