// translations/*.ts as lupdate keeps them: what lupdate makes of the code is what the files
// hold, English translates every text, and every translation keeps what the program relies on
// of its text (the numbered places, the access key, the blanks at its end).

#include "platform/runtime.h"

#include "platform_fixture.h"
#include "run_program.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = MURALO_SOURCE_DIR;

struct Message {
    std::string context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty
};

std::vector<Message> messagesOf(const fs::path& file)
{
    std::vector<Message> messages;
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&in);
    std::string context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QStringLiteral("name")) {
            context = xml.readElementText().toStdString();
        } else if (xml.name() == QStringLiteral("message")) {
            messages.push_back({context, {}, {}, {}});
        } else if (xml.name() == QStringLiteral("source") && !messages.empty()) {
            messages.back().source = xml.readElementText();
        } else if (xml.name() == QStringLiteral("translation") && !messages.empty()) {
            messages.back().type = xml.attributes().value(QStringLiteral("type")).toString();
            messages.back().translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << file << ": " << xml.errorString().toStdString();
    return messages;
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> translationFiles()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSource / "translations"))
        if (entry.path().extension() == ".ts")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string nameOf(const Message& message)
{
    return message.context + " \"" + message.source.toStdString() + "\"";
}

class TranslationFilesTest : public platformtest::PlatformFixture {};

// A text of the code that lupdate does not find in the files, or one the files keep that is no
// longer in the code unmarked as vanished, makes lupdate change them: run
// scripts/update-translations.sh, translate what it adds, and commit the files.
TEST_F(TranslationFilesTest, TheFilesAreWhatLupdateMakesOfTheCode)
{
    const std::string copies = path("copies");
    const ProgramRun run = RunProgram(
        {"/bin/bash", (kSource / "scripts/update-translations.sh").string(), "--into", copies}, {});
    ASSERT_EQ(run.status, std::optional<int>(0)) << run.err;
    const std::vector<fs::path> files = translationFiles();
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files)
        EXPECT_EQ(readAll(fs::path(copies) / file.filename()), readAll(file))
            << file.filename()
            << " is not as lupdate leaves it: run scripts/update-translations.sh";
    // The texts of the code that English does not translate yet, by name.
    for (const Message& message : messagesOf(fs::path(copies) / "muralo_en.ts"))
        EXPECT_NE(message.type, QStringLiteral("unfinished"))
            << nameOf(message) << " is shown in Japanese in English";
}

TEST_F(TranslationFilesTest, EnglishTranslatesEveryText)
{
    const std::vector<Message> messages = messagesOf(kSource / "translations/muralo_en.ts");
    EXPECT_GT(messages.size(), 40u);
    for (const Message& message : messages) {
        if (message.type == QStringLiteral("vanished") ||
            message.type == QStringLiteral("obsolete"))
            continue;
        EXPECT_NE(message.type, QStringLiteral("unfinished")) << nameOf(message);
        EXPECT_FALSE(message.translation.isEmpty()) << nameOf(message);
    }
}

QStringList placesOf(const QString& text)
{
    QStringList places;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text))
        places.push_back(match.captured());
    places.sort();
    return places;
}

int accessKeysOf(const QString& text)
{
    int keys = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            ++keys;
        ++i;
    }
    return keys;
}

// The blanks at the end of a caption are part of its width: the dialogs size a control from its
// caption's bytes, the About box leaves the credit line's last four bytes out.
int trailingBlankBytes(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QChar(0x3000)))
        --end;
    return ShiftJisLength(text.mid(end).toStdString());
}

TEST_F(TranslationFilesTest, EveryTranslationKeepsItsPlacesItsAccessKeyAndItsBlanks)
{
    for (const fs::path& file : translationFiles()) {
        for (const Message& message : messagesOf(file)) {
            if (message.translation.isEmpty() || message.type == QStringLiteral("vanished") ||
                message.type == QStringLiteral("obsolete"))
                continue;
            const std::string name = file.filename().string() + ": " + nameOf(message);
            EXPECT_EQ(placesOf(message.translation), placesOf(message.source)) << name;
            EXPECT_EQ(accessKeysOf(message.translation), accessKeysOf(message.source)) << name;
            EXPECT_EQ(trailingBlankBytes(message.translation), trailingBlankBytes(message.source))
                << name;
        }
    }
}

}  // namespace
