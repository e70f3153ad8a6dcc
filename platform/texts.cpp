// The program's texts through Qt's translations: the files of translations/, compiled into the
// program's resources, and Qt's own for the texts of its widgets.

#include "platform/texts.h"
#include "platform/environment.h"

#include "platform/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>
#include <memory>

namespace {

const QString kResourceDirectory = QStringLiteral(":/translations");
const QString kFilePrefix = QStringLiteral("muralo_");

struct Translations {
    std::string language = kProgramLanguage;
    // The program's translations, looked up in turn: the language's own, then English for
    // what it does not translate yet; none for the Japanese texts themselves. Looked up
    // directly, so that the command line is answered before any application exists.
    std::vector<std::unique_ptr<QTranslator>> program;
    // Qt's translation of its own texts, installed in the application.
    std::unique_ptr<QTranslator> qt;
};

Translations& translations()
{
    static Translations state;
    return state;
}

LanguageEnvironment environment()
{
    return {EnvironmentValue("MURALO_LANGUAGE"), EnvironmentValue("LANGUAGE"),
            EnvironmentValue("LC_ALL"), EnvironmentValue("LC_MESSAGES"), EnvironmentValue("LANG")};
}

std::unique_ptr<QTranslator> programTranslation(const std::string& language)
{
    auto translator = std::make_unique<QTranslator>();
    const QString name = kFilePrefix + QString::fromStdString(language);
    return translator->load(name, kResourceDirectory) ? std::move(translator) : nullptr;
}

// The language's translations, best first; empty for the program's own language, or where
// not even the language's own can be read.
std::vector<std::unique_ptr<QTranslator>> programTranslations(const std::string& language)
{
    std::vector<std::unique_ptr<QTranslator>> chain;
    if (language == kProgramLanguage)
        return chain;
    std::unique_ptr<QTranslator> own = programTranslation(language);
    if (own == nullptr)
        return chain;
    chain.push_back(std::move(own));
    if (language != kFallbackLanguage)
        if (std::unique_ptr<QTranslator> english = programTranslation(kFallbackLanguage))
            chain.push_back(std::move(english));
    return chain;
}

// Qt's texts follow the program's: Japanese in the program's own language too. Qt's own
// language is English, which needs no file; a language Qt has no file for stays English.
void installQtTranslation(const std::string& language)
{
    Translations& state = translations();
    if (QCoreApplication::instance() == nullptr)
        return;
    if (state.qt != nullptr)
        QCoreApplication::removeTranslator(state.qt.get());
    state.qt.reset();
    auto translator = std::make_unique<QTranslator>();
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language), directory) &&
        QCoreApplication::installTranslator(translator.get()))
        state.qt = std::move(translator);
}

}  // namespace

std::string Tr(const char* context, const char* source)
{
    for (const std::unique_ptr<QTranslator>& translator : translations().program) {
        const QString text = translator->translate(context, source);
        if (!text.isEmpty())
            return text.toStdString();
    }
    return source;
}

std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values)
{
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool marker = text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' &&
            text[i + 1] <= '9' && std::size_t(text[i + 1] - '1') < values.size();
        if (marker) {
            filled += *(values.begin() + (text[i + 1] - '1'));
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

void UseLanguage(std::string_view setting)
{
    Translations& state = translations();
    const std::string language =
        MatchLanguage(WantedLanguages(environment(), setting), AvailableLanguages());
    if (language != state.language) {
        state.program = programTranslations(language);
        state.language = state.program.empty() ? kProgramLanguage : language;
    }
    installQtTranslation(state.language);
}

std::string LanguageInUse()
{
    return translations().language;
}

std::vector<std::string> AvailableLanguages()
{
    std::vector<std::string> languages;
    const QStringList files =
        QDir(kResourceDirectory).entryList({kFilePrefix + QStringLiteral("*.qm")}, QDir::Files);
    for (const QString& file : files)
        languages.push_back(file.mid(kFilePrefix.size()).chopped(3).toStdString());
    return languages;
}
