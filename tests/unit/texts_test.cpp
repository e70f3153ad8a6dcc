// The texts in the language in use: the translations compiled into the program, looked up by
// their window's or routine's name, and the numbered places a translation fills in.

#include "platform/texts.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Two tables drive these tests: one feeds templates and values to FillIn, the other looks up texts
// by language and context through Tr. The lookup tests choose a language through speak, which sets
// the environment and then calls UseLanguage, so that call has to come before any lookup. The
// choice is shared by the whole process, and TearDown therefore sets it back to Japanese.
struct FillInCase {
    const char* name;
    const char* text;
    std::vector<std::string> values;
    const char* filled;
};

// Values are put in once and not scanned again: "%1 and %2" with "%2" and "y" gives "%2 and y",
// where a second pass would give "y and y".
const FillInCase kFillInCases[] = {
    {"InOrder", "%1: '%2'", {"muralo", "--x"}, "muralo: '--x'"},
    {"TheTranslationsOrder", "%2 (%1)", {"a", "b"}, "b (a)"},
    {"TwiceTheSame", "%1 %1", {"x"}, "x x"},
    {"AValueWithAMarkIsNotFilledAgain", "%1 and %2", {"%2", "y"}, "%2 and y"},
    {"APlaceWithoutAValueStays", "%1 %3", {"a"}, "a %3"},
    {"APercentSignAlone", "100% %1", {"sure"}, "100% sure"},
    {"AtTheEnd", "%", {"a"}, "%"},
    {"NoPlaces", "Version", {"1"}, "Version"},
};

TEST(FillInTest, ReplacesTheNumberedPlacesInAnyOrder)
{
    for (const FillInCase& row : kFillInCases) {
        std::string filled;
        // The braced lists need their length at compile time, so each count has its own branch. A
        // row with no values or three would leave filled empty and fail.
        if (row.values.size() == 1)
            filled = FillIn(row.text, {row.values[0]});
        else if (row.values.size() == 2)
            filled = FillIn(row.text, {row.values[0], row.values[1]});
        EXPECT_EQ(filled, row.filled) << row.name;
    }
}

// The language follows the environment each time it is chosen; every test leaves the program's
// own language behind, whatever the locale of the one who runs the tests.
class TextsTest : public platformtest::PlatformFixture {
protected:
    void TearDown() override
    {
        speak("ja");
        PlatformFixture::TearDown();
    }

    void speak(const char* language)
    {
        setenv("MURALO_LANGUAGE", language, 1);
        UseLanguage("");
    }
};

TEST_F(TextsTest, TheTranslationsAreCompiledIn)
{
    EXPECT_EQ(AvailableLanguages(), (std::vector<std::string>{"de", "en", "fr"}));
}

struct LookUpCase {
    const char* name;
    const char* language;
    const char* context;
    // Both the key of the lookup and the result expected when the context has no translation for
    // it.
    const char* source;
    const char* text;
};

const LookUpCase kLookUpCases[] = {
    {"Japanese is the text itself", "ja", "Form1", "終了", "終了"},
    {"English", "en", "Form1", "終了", "Exit"},
    {"German", "de", "Form1", "終了", "Beenden"},
    {"French", "fr", "Form1", "終了", "Quitter"},
    {"The same text of another window", "en", "Form4", "ｷｬﾝｾﾙ", "Cancel"},
    {"A context that does not have the text", "en", "Form2", "終了", "終了"},
    {"A text no translation has", "de", "Form1", "未知の文", "未知の文"},
};

TEST_F(TextsTest, LooksUpTheTextOfItsWindowInTheLanguageInUse)
{
    for (const LookUpCase& row : kLookUpCases) {
        speak(row.language);
        EXPECT_EQ(LanguageInUse(), row.language) << row.name;
        EXPECT_EQ(Tr(row.context, row.source), row.text) << row.name;
    }
}

TEST_F(TextsTest, ALanguageWithoutATranslationSpeaksEnglish)
{
    speak("sv");
    // The fallback is reported as the language in use, not the "sv" asked for.
    EXPECT_EQ(LanguageInUse(), "en");
    EXPECT_EQ(Tr("ShowErrorMessage", "エラー"), "Error");
}

TEST_F(TextsTest, ChoosingAgainFollowsTheEnvironment)
{
    speak("de");
    EXPECT_EQ(Tr("ShowErrorMessage", "エラー"), "Fehler");
    unsetenv("MURALO_LANGUAGE");
    setenv("LANG", "C", 1);
    UseLanguage("fr");
    EXPECT_EQ(Tr("ShowErrorMessage", "エラー"), "Erreur");
    // The "fr" passed before does not stick: an empty argument chooses from the environment again,
    // here LANG=C, which gives the Japanese source text.
    UseLanguage("");
    EXPECT_EQ(Tr("ShowErrorMessage", "エラー"), "エラー");
}

}  // namespace
