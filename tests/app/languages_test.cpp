// The program in the user's language: which language each locale gets, that every translated
// text fits its control in every layout and dialog, that the access keys stay unique, and that a
// translation leaves no Japanese text behind.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/forms/msgbox.h"
#include "platform/profile.h"
#include "platform/texts.h"
#include "platform/version.h"
#include "slideshow/form5.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/form3.h"
#include "ui/form4.h"
#include "ui/monitor_menu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---- what a person sees of a text ---------------------------------------------------------

// The text as drawn: "&&" is one "&", a lone "&" marks the next character and is not drawn.
QString drawnText(const QString& text)
{
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        drawn += text[i];
    }
    return drawn;
}

// The access key a text marks, in upper case; none without a lone "&".
std::optional<QChar> accessKeyOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i;
    }
    return std::nullopt;
}

// Kana, kanji, the Japanese signs and the full- and half-width forms.
bool hasJapanese(const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        const bool japanese = (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
            (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
        if (japanese)
            return true;
    }
    return false;
}

// Every text a window shows: its caption, its menus, its controls' captions and lists, what
// it says to a screen reader.
std::vector<QString> textsOf(QWidget* window)
{
    std::vector<QString> texts = {window->windowTitle()};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        texts.push_back(widget->accessibleName());
        texts.push_back(widget->accessibleDescription());
        texts.push_back(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts.push_back(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts.push_back(button->text());
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            texts.push_back(box->title());
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts.push_back(combo->itemText(i));
        if (auto* bar = qobject_cast<QMenuBar*>(widget))
            for (QAction* top : bar->actions()) {
                texts.push_back(top->text());
                if (top->menu() != nullptr)
                    for (QAction* item : top->menu()->actions())
                        texts.push_back(item->text());
            }
    }
    return texts;
}

// ---- the program in a language ------------------------------------------------------------

class LanguageFixture : public ProgramFixture {
protected:
    // The environment of a locale: these variables set, the others of the choice unset.
    void useEnvironment(const std::map<std::string, std::string>& variables)
    {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "MURALO_LANGUAGE"})
            unsetenv(name);
        for (const auto& [name, value] : variables)
            setenv(name.c_str(), value.c_str(), 1);
    }

    // The program started on an empty picture directory, in the layout given, with the
    // Language= setting given.
    void startIn(int imageValue = 4, const std::string& languageSetting = "")
    {
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) + "\nImageValue= " +
                      std::to_string(imageValue) + "\nLanguage=" + languageSetting + "\n");
        startProgram();
    }
};

// ---- which language each locale gets --------------------------------------------------------

struct LocaleRow {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* setting;  // the Language= of MURALO.INI
    const char* language;
    const char* caption;   // the main window's
    const char* menuItem;  // MenuKeyRef
    const char* button;    // Command2
    const char* message;   // no pictures in the directory
    const char* messageTitle;
};

void PrintTo(const LocaleRow& row, std::ostream* out)
{
    *out << row.name;
}

constexpr const char* kNoPictures = "壁紙ファイルがありません";

const LocaleRow kLocaleRows[] = {
    {"Japanese",
     {{"LANG", "ja_JP.UTF-8"}},
     "",
     "ja",
     "ＭＵＲＡＬＯ",
     "参照(&B)...",
     "終了",
     kNoPictures,
     "エラー"},
    {"CLocale",
     {{"LANG", "C"}},
     "",
     "ja",
     "ＭＵＲＡＬＯ",
     "参照(&B)...",
     "終了",
     kNoPictures,
     "エラー"},
    {"PosixUtf8",
     {{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}},
     "",
     "ja",
     "ＭＵＲＡＬＯ",
     "参照(&B)...",
     "終了",
     kNoPictures,
     "エラー"},
    {"NoLocaleSet", {}, "", "ja", "ＭＵＲＡＬＯ", "参照(&B)...", "終了", kNoPictures, "エラー"},
    {"English",
     {{"LANG", "en_US.UTF-8"}},
     "",
     "en",
     "MURALO",
     "&Browse...",
     "Exit",
     "There are no wallpaper files.",
     "Error"},
    {"German",
     {{"LANG", "de_DE.UTF-8"}},
     "",
     "de",
     "MURALO",
     "&Durchsuchen...",
     "Beenden",
     "Es gibt keine Hintergrundbilder.",
     "Fehler"},
    {"AustrianGermanGetsGerman",
     {{"LANG", "de_AT.UTF-8@euro"}},
     "",
     "de",
     "MURALO",
     "&Durchsuchen...",
     "Beenden",
     "Es gibt keine Hintergrundbilder.",
     "Fehler"},
    {"BrazilianPortugueseGetsEnglish",
     {{"LANG", "pt_BR.UTF-8"}},
     "",
     "en",
     "MURALO",
     "&Browse...",
     "Exit",
     "There are no wallpaper files.",
     "Error"},
    {"LanguageListFrenchFirst",
     {{"LANGUAGE", "fr:de"}, {"LANG", "en_US.UTF-8"}},
     "",
     "fr",
     "MURALO",
     "&Parcourir...",
     "Quitter",
     "Il n'y a aucun fichier de fond d'écran.",
     "Erreur"},
    {"LanguageListSkipsWhatItHasNot",
     {{"LANGUAGE", "pt:de"}, {"LANG", "pt_PT.UTF-8"}},
     "",
     "de",
     "MURALO",
     "&Durchsuchen...",
     "Beenden",
     "Es gibt keine Hintergrundbilder.",
     "Fehler"},
    {"LanguageIgnoredInTheCLocale",
     {{"LANGUAGE", "fr:de"}, {"LANG", "C.UTF-8"}},
     "",
     "ja",
     "ＭＵＲＡＬＯ",
     "参照(&B)...",
     "終了",
     kNoPictures,
     "エラー"},
    {"LcAllBeforeLang",
     {{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
     "",
     "fr",
     "MURALO",
     "&Parcourir...",
     "Quitter",
     "Il n'y a aucun fichier de fond d'écran.",
     "Erreur"},
    {"LcMessagesBeforeLang",
     {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ja_JP.UTF-8"}},
     "",
     "en",
     "MURALO",
     "&Browse...",
     "Exit",
     "There are no wallpaper files.",
     "Error"},
    {"SettingForcesJapanese",
     {{"LANG", "de_DE.UTF-8"}},
     "ja",
     "ja",
     "ＭＵＲＡＬＯ",
     "参照(&B)...",
     "終了",
     kNoPictures,
     "エラー"},
    {"SettingForcesEnglish",
     {{"LANG", "ja_JP.UTF-8"}},
     "en",
     "en",
     "MURALO",
     "&Browse...",
     "Exit",
     "There are no wallpaper files.",
     "Error"},
    {"VariableBeforeSetting",
     {{"MURALO_LANGUAGE", "de"}, {"LANG", "fr_FR.UTF-8"}},
     "ja",
     "de",
     "MURALO",
     "&Durchsuchen...",
     "Beenden",
     "Es gibt keine Hintergrundbilder.",
     "Fehler"},
    {"VariableForcesJapanese",
     {{"MURALO_LANGUAGE", "ja"}, {"LANG", "en_US.UTF-8"}},
     "",
     "ja",
     "ＭＵＲＡＬＯ",
     "参照(&B)...",
     "終了",
     kNoPictures,
     "エラー"},
};

class LocaleTest : public LanguageFixture, public ::testing::WithParamInterface<LocaleRow> {};

// The main window's caption, a menu item, a button and a message in the language the locale
// and the settings ask for; in Japanese exactly the program's own texts.
TEST_P(LocaleTest, TheWindowsSpeakTheLanguageChosen)
{
    const LocaleRow& row = GetParam();
    useEnvironment(row.environment);
    startIn(4, row.setting);
    ASSERT_NE(form1, nullptr);
    EXPECT_EQ(LanguageInUse(), row.language);
    EXPECT_EQ(form1->caption(), row.caption);
    EXPECT_EQ(form1->MenuKeyRef.caption(), row.menuItem);
    EXPECT_EQ(form1->Command2.caption(), row.button);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].prompt, row.message);
    EXPECT_EQ(RecordedMessageBoxes()[0].title, row.messageTitle);
    // The setting is kept as the user wrote it.
    EXPECT_EQ(Language, row.setting);
}

// Qt's own texts (a scroll bar's menu) follow: translated wherever the program is, Japanese
// included; English, Qt's own language, where the program speaks English.
TEST_P(LocaleTest, QtsOwnTextsFollowTheProgramsLanguage)
{
    const LocaleRow& row = GetParam();
    useEnvironment(row.environment);
    startIn(4, row.setting);
    const QString scrollHere = QCoreApplication::translate("QScrollBar", "Scroll here");
    if (std::string(row.language) == "en")
        EXPECT_EQ(scrollHere, QStringLiteral("Scroll here"));
    else
        EXPECT_NE(scrollHere, QStringLiteral("Scroll here")) << "Qt's translation is not in use";
}

INSTANTIATE_TEST_SUITE_P(Rows, LocaleTest, ::testing::ValuesIn(kLocaleRows),
                         [](const ::testing::TestParamInfo<LocaleRow>& info) {
                             return std::string(info.param.name);
                         });

// ---- every window in every language ---------------------------------------------------------

// The program's own language and every translation compiled in: a language a translator adds
// is measured without a change here.
std::vector<std::string> translations()
{
    return AvailableLanguages();
}

std::vector<std::string> everyLanguage()
{
    std::vector<std::string> languages = {"ja"};
    for (const std::string& language : translations())
        languages.push_back(language);
    return languages;
}

std::string languageName(const ::testing::TestParamInfo<std::string>& info)
{
    return info.param;
}

class EveryLanguageTest : public LanguageFixture,
                          public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        LanguageFixture::SetUp();
        useEnvironment({{"MURALO_LANGUAGE", GetParam()}});
    }

    // Runs check on each of the dialogs, loaded and laid out as they open.
    void forEachDialog(const std::function<void(const char*, Form&)>& check)
    {
        startIn();
        ASSERT_NE(form1, nullptr);
        {
            Form2 about;
            about.load();
            check("Form2", about);
        }
        {
            Form3 directory;
            directory.load();
            check("Form3", directory);
        }
        {
            Form4 settings;
            settings.load();
            check("Form4", settings);
        }
    }
};

// The width of what a text draws: blanks at its end draw nothing (the About box leaves the
// credit line's out of its width).
int textWidth(const QWidget* widget, const QString& text)
{
    QString drawn = drawnText(text);
    while (drawn.endsWith(QLatin1Char(' ')) || drawn.endsWith(QChar(0x3000)))
        drawn.chop(1);
    return QFontMetrics(widget->font()).horizontalAdvance(drawn);
}

// The room a button's, option button's or check box's caption has, as the style draws it. A
// push button's caption wants the style's margins beside it too: the button must be at least as
// wide as Qt would make it for its caption.
int captionRoom(QAbstractButton* button)
{
    if (qobject_cast<QPushButton*>(button) != nullptr)
        return button->width() - (button->sizeHint().width() - textWidth(button, button->text()));
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle::SubElement element = qobject_cast<QCheckBox*>(button) != nullptr
        ? QStyle::SE_CheckBoxContents
        : QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(element, &option, button).width();
}

int titleRoom(QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return box->width() - label.left();
}

// A list's entry shows its name, then its patterns in brackets, which the list only shows whole
// when it drops down (as in Japanese): the name and the bracket must fit when it is closed.
int entryRoom(QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .width();
}

QString entryName(const QString& entry)
{
    const qsizetype bracket = entry.indexOf(QStringLiteral(" ("));
    return bracket < 0 ? entry : entry.left(bracket + 2);
}

// Every caption of the window within its control, and every control with a caption within
// the window's client area.
void expectCaptionsFit(const std::string& where, QWidget* client)
{
    for (QWidget* widget : client->findChildren<QWidget*>()) {
        QString text;
        int room = widget->width();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            room = captionRoom(button);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            text = box->title();
            room = titleRoom(box);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_LE(textWidth(combo, entryName(combo->itemText(i))), entryRoom(combo))
                    << where << ": the list's entry \"" << combo->itemText(i).toStdString() << "\"";
            continue;
        } else {
            continue;
        }
        if (text.isEmpty() || !widget->isVisibleTo(client))
            continue;
        const std::string name = where + ": \"" + text.toStdString() + "\"";
        EXPECT_LE(textWidth(widget, text), room) << name << " is wider than its control";
        EXPECT_GE(widget->x(), 0) << name;
        EXPECT_LE(widget->x() + widget->width(), client->width()) << name << " leaves the window";
        EXPECT_LE(widget->y() + widget->height(), client->height()) << name << " leaves the window";
    }
}

// The main window's buttons keep their size: their captions are worded to fit, in every layout.
TEST_P(EveryLanguageTest, EveryCaptionFitsItsControlInEveryLayoutAndDialog)
{
    for (int layout = 0; layout < LayoutCount; ++layout) {
        startIn(layout);
        ASSERT_NE(form1, nullptr);
        for (CommandButton* button : {&form1->Command1, &form1->Command2, &form1->Command3}) {
            auto* widget = static_cast<QAbstractButton*>(button->widget());
            EXPECT_LE(textWidth(widget, widget->text()), captionRoom(widget))
                << "layout " << layout << ": \"" << button->caption() << "\"";
        }
        endProgram();
    }
    forEachDialog(
        [](const char* name, Form& dialog) { expectCaptionsFit(name, dialog.clientArea()); });
}

// The access keys of a group of texts: each key at most once; how many texts have one.
int expectUniqueKeys(const std::string& where, const std::vector<QString>& texts)
{
    std::map<QChar, QString> seen;
    int keyed = 0;
    for (const QString& text : texts) {
        const std::optional<QChar> key = accessKeyOf(text);
        if (!key)
            continue;
        ++keyed;
        const auto [at, fresh] = seen.emplace(*key, text);
        EXPECT_TRUE(fresh) << where << ": \"" << text.toStdString() << "\" and \""
                           << at->second.toStdString() << "\" share the key "
                           << QString(*key).toStdString();
    }
    return keyed;
}

std::vector<QString> captionsIn(QWidget* client)
{
    std::vector<QString> texts;
    for (QWidget* widget : client->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts.push_back(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts.push_back(button->text());
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            texts.push_back(box->title());
    }
    return texts;
}

// Every menu and every item has its key, as in Japanese, and no two of a menu bar, of a menu
// or of a dialog share one.
TEST_P(EveryLanguageTest, AccessKeysAreThereAndUniqueInEachMenuAndDialog)
{
    startIn();
    ASSERT_NE(form1, nullptr);
    QMenuBar* bar = form1->widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<QString> menus;
    for (QAction* top : bar->actions()) {
        menus.push_back(top->text());
        std::vector<QString> items;
        for (QAction* item : top->menu()->actions())
            if (!item->isSeparator())
                items.push_back(item->text());
        EXPECT_EQ(expectUniqueKeys(top->text().toStdString(), items), int(items.size()))
            << top->text().toStdString() << ": an item without its key";
    }
    EXPECT_EQ(expectUniqueKeys("the menu bar", menus), int(menus.size()));

    // The dialogs' keys in Japanese, and in the language of the row.
    std::map<std::string, int> keyed;
    forEachDialog([&](const char* name, Form& dialog) {
        keyed[name] = expectUniqueKeys(name, captionsIn(dialog.clientArea()));
    });
    endProgram();
    useEnvironment({{"MURALO_LANGUAGE", "ja"}});
    forEachDialog([&](const char* name, Form& dialog) {
        EXPECT_EQ(keyed[name], expectUniqueKeys(name, captionsIn(dialog.clientArea())))
            << name << ": not every text that has a key in Japanese has one";
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryLanguageTest, ::testing::ValuesIn(everyLanguage()),
                         languageName);

// ---- a translation leaves nothing in Japanese -----------------------------------------------

class TranslationTest : public EveryLanguageTest {};

// Every window, and the messages of every failure that can be brought about here, in the
// translation (or English where it has none yet) and nowhere in Japanese: a text that is not
// put through the translations shows here.
TEST_P(TranslationTest, NoWindowAndNoMessageIsLeftInJapanese)
{
    std::vector<std::pair<std::string, QString>> shown;
    const auto collect = [&](const std::string& where, QWidget* window) {
        for (const QString& text : textsOf(window))
            shown.emplace_back(where, text);
    };
    forEachDialog([&](const char* name, Form& dialog) { collect(name, dialog.widget()); });
    collect("Form1", form1->widget());
    {
        Form5 show;
        collect("Form5", show.widget());
    }
    // The thumbnails' pop-up menu, as it names two monitors.
    for (const std::string& caption :
         MonitorMenuCaptions({{"DP-1", 1920, 1080}, {"HDMI-2", 1280, 1024}}))
        shown.emplace_back("the pop-up menu", QString::fromStdString(caption));

    // The messages: a picture the desktop refuses, a WIN.INI and a settings file that cannot be
    // written, a drive that is not ready, and a Windows version of another kind.
    endProgram();
    WriteSolidBmp(pictureDirectory() / "SEA.BMP", 8, 8, 0x2060A0);
    startIn();
    ASSERT_EQ(FileCount, 1);
    FailWallpaperForTesting(true);
    form1->Opt[0].setValue(true);
    FailWallpaperForTesting(false);
    form1->Opt[0].setValue(true);
    EnvFlags[EnvProfileChange] = 1;
    SetProfileWriteFaultForTesting(true);
    form1->Command2.press();
    EnvFlags[EnvProfileChange] = 0;
    form1->Command2.press();
    SetProfileWriteFaultForTesting(false);
    endProgram();
    DataPath = "Q:\\NOWHERE";
    {
        Form3 directory;
        directory.load();
    }
    SetVersionForTesting(0x0003);
    startProgram();
    SetVersionForTesting(0);

    EXPECT_GE(RecordedMessageBoxes().size(), 6u);
    for (const RecordedMessage& message : RecordedMessageBoxes()) {
        shown.emplace_back("a message", QString::fromStdString(message.prompt));
        shown.emplace_back("a message's caption", QString::fromStdString(message.title));
    }
    for (const auto& [where, text] : shown)
        EXPECT_FALSE(hasJapanese(text)) << where << ": \"" << text.toStdString() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Translations, TranslationTest, ::testing::ValuesIn(translations()),
                         languageName);

}  // namespace
