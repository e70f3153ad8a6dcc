// Captions that are file names: shown as they are, on one line and in their stored order, by
// the option buttons, the labels and the file list, while the caption read back stays the name.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/listboxes.h"
#include "ui/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

namespace {

struct OddName {
    const char* name;
    const char* file;
    Qt::Key accessKey;  // the letter after an "&", which must not act as an access key
    int marks;  // the characters shown as a mark: "⏎", a code "<U+202E>" or a byte "<0xE9>"
};

const OddName kOddNames[] = {
    {"ampersand", "A&B.BMP", Qt::Key_B, 0},
    {"two ampersands", "C&&D.BMP", Qt::Key_D, 0},
    {"line feed", "LINE\nFEED.BMP", Qt::Key_unknown, 1},
    {"carriage return and line feed", "CR\r\nLF.BMP", Qt::Key_unknown, 2},
    {"tab", "TAB\tNAME.BMP", Qt::Key_unknown, 1},
    {"right-to-left override", "rtl\u202Egnp.bmp", Qt::Key_unknown, 1},
    {"right-to-left isolate", "iso\u2067gnp\u2069.bmp", Qt::Key_unknown, 2},
    {"left-to-right mark and zero-width space", "a\u200Eb\u200Bc.bmp", Qt::Key_unknown, 2},
    {"byte-order mark", "\uFEFFbom.bmp", Qt::Key_unknown, 1},
    {"line separator", "ls\u2028ps\u2029.bmp", Qt::Key_unknown, 2},
    // Written under Latin-1 ("é") and a byte no encoding of today makes: each byte as its value.
    {"bytes that are no UTF-8", "caf\xE9\xFF.bmp", Qt::Key_unknown, 2},
};

// The text Qt draws for a button's or label's text: "&&" is one "&", a lone "&" is dropped.
QString drawnText(const QString& text)
{
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                drawn += QLatin1Char('&');
            ++i;
            if (i < text.size() && text[i] != QLatin1Char('&'))
                drawn += text[i];
            continue;
        }
        drawn += text[i];
    }
    return drawn;
}

// What the eye cannot see or what would move the rest: controls, format characters, breaks.
bool hasInvisible(const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

// How many characters the shown text marks: each "⏎", each "<U+" and each "<0x".
int marksIn(const QString& text)
{
    return int(text.count(QChar(0x23CE)) + text.count(QStringLiteral("<U+")) +
               text.count(QStringLiteral("<0x")));
}

// Whether every character stands right of the one before it once laid out: the text reads in
// the order it is stored.
bool readsInStoredOrder(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid() || layout.lineCount() != 1)
        return false;
    for (int i = 1; i < text.size(); ++i)
        if (!(line.cursorToX(i) > line.cursorToX(i - 1)))
            return false;
    return true;
}

// The columns between the leftmost and the rightmost pixel that is not the background.
int inkWidth(QWidget* widget, int fromX)
{
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, 0);
    int left = -1, right = -1;
    for (int x = fromX; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return left < 0 ? 0 : right - left + 1;
}

// The marks a name of the table is shown with.
int marksOf(const std::string& file)
{
    for (const OddName& odd : kOddNames)
        if (file == odd.file)
            return odd.marks;
    ADD_FAILURE() << file << " is not a name of the table";
    return -1;
}

class CaptionsTest : public ProgramFixture {};

// The stored caption is the name; what is drawn is the name on one line in its stored order,
// its "&" as "&" and no access key taken from it.
TEST_F(CaptionsTest, FileNameCaptionsShowTheNameAsItIs)
{
    Form form;
    form.move(0, 0, 9000, 3000);
    OptionButton option(form);
    option.move(120, 120, 6000, 210);
    option.setCaptionKind(CaptionKind::FileName);
    option.setTabIndex(0);
    Label label(form);
    label.move(120, 600, 6000, 240);
    label.setCaptionKind(CaptionKind::FileName);
    label.setAutoSize(true);
    CommandButton other(form);
    other.move(120, 1200, 1455, 375);
    other.setTabIndex(1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.widget()));

    const auto* radio = static_cast<QAbstractButton*>(option.widget());
    const auto* text = static_cast<QLabel*>(label.widget());
    label.setCaption("ONE.BMP");
    const int oneLine = label.height();
    for (const OddName& odd : kOddNames) {
        option.setValue(false);
        option.setCaption(odd.file);
        label.setCaption(odd.file);
        EXPECT_EQ(option.caption(), odd.file) << odd.name;
        EXPECT_EQ(label.caption(), odd.file) << odd.name;
        for (const QString& shown : {drawnText(radio->text()), drawnText(text->text())}) {
            EXPECT_FALSE(hasInvisible(shown)) << odd.name << ": " << shown.toStdString();
            EXPECT_TRUE(readsInStoredOrder(shown, text->font()))
                << odd.name << ": " << shown.toStdString();
            EXPECT_EQ(int(std::count(std::string_view(odd.file).begin(),
                                     std::string_view(odd.file).end(), '&')),
                      int(shown.count(QLatin1Char('&'))))
                << odd.name << ": every \"&\" is drawn";
            EXPECT_EQ(marksIn(shown), odd.marks) << odd.name << ": " << shown.toStdString();
        }
        EXPECT_EQ(label.height(), oneLine) << odd.name << ": the label is one line high";

        if (odd.accessKey != Qt::Key_unknown) {
            other.setFocus();
            QTest::keyClick(QApplication::focusWidget(), odd.accessKey, Qt::AltModifier);
            EXPECT_FALSE(option.value()) << odd.name << ": Alt and the letter chose the file";
            EXPECT_TRUE(other.hasFocus()) << odd.name << ": Alt and the letter moved the focus";
        }
    }
}

// The "&" and the mark of a line break take room where they are drawn.
TEST_F(CaptionsTest, TheAmpersandAndTheLineBreakAreDrawn)
{
    Form form;
    form.move(0, 0, 9000, 3000);
    OptionButton plain(form), odd(form);
    for (OptionButton* option : {&plain, &odd}) {
        option->move(120, option == &plain ? 120 : 600, 6000, 210);
        option->setCaptionKind(CaptionKind::FileName);
        option->setBackColor(kWhite);
    }
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    const QFontMetrics metrics(plain.widget()->font());
    const int indicator = 2 * metrics.horizontalAdvance(QLatin1Char('9'));
    struct Case {
        const char* name;
        const char* without;
        const char* with;
        int atLeast;
    };
    const Case cases[] = {
        {"ampersand", "AB.BMP", "A&B.BMP", metrics.horizontalAdvance(QLatin1Char('&')) - 1},
        {"line feed", "AB.BMP", "A\nB.BMP", 3},
    };
    for (const Case& c : cases) {
        plain.setCaption(c.without);
        odd.setCaption(c.with);
        const int extra = inkWidth(odd.widget(), indicator) - inkWidth(plain.widget(), indicator);
        EXPECT_GE(extra, c.atLeast) << c.name;
    }
}

// The main window's slots and the directory dialog's file list show odd names as they are, and
// choosing one applies the file of that very name.
TEST_F(CaptionsTest, TheGalleryAndTheFileListKeepOddNames)
{
    std::vector<std::string> files;
    for (const OddName& odd : kOddNames) {
        files.push_back(odd.file);
        WriteSolidBmp(pictureDirectory() / odd.file, 8, 8, ColourOfPicture(int(files.size())));
    }
    writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) + "\nImageValue= 4\n");
    startProgram();
    ASSERT_NE(form1, nullptr);
    ASSERT_EQ(FileCount, int(files.size()));
    for (int k = 0; k < FileCount; ++k) {
        const std::string& name = FileList[k + 1];
        EXPECT_EQ(form1->Opt[k].caption(), name);
        const auto* radio = static_cast<QAbstractButton*>(form1->Opt[k].widget());
        const QString shown = drawnText(radio->text());
        EXPECT_FALSE(hasInvisible(shown)) << shown.toStdString();
        EXPECT_TRUE(readsInStoredOrder(shown, radio->font())) << shown.toStdString();
        EXPECT_EQ(marksIn(shown), marksOf(name)) << shown.toStdString();

        form1->Opt[k].setValue(true);
        EXPECT_EQ(SelectedPath, DataPath + name);
    }

    Form form;
    FileListBox list(form);
    list.setPath(dosPath(pictureDirectory()));
    const auto* items = static_cast<QListWidget*>(list.widget());
    ASSERT_EQ(list.listCount(), FileCount);
    for (int i = 0; i < list.listCount(); ++i) {
        EXPECT_EQ(list.list(i), FileList[i + 1]);
        const QString shown = items->item(i)->text();
        EXPECT_EQ(marksIn(shown), marksOf(list.list(i))) << shown.toStdString();
        EXPECT_FALSE(hasInvisible(shown)) << shown.toStdString();
        EXPECT_TRUE(readsInStoredOrder(shown, items->font())) << shown.toStdString();
    }
}

// Names in scripts and symbols that the program's Japanese face lacks; the faces that draw them
// come with the package (Noto's colour emoji, core and CJK sets).
// Emoji are all drawn in colour, by the one colour face.
struct ScriptName {
    const char* script;
    const char* file;
    const char* onlyFace;  // the face of every character but the ".bmp", where one is meant
};

const ScriptName kScriptNames[] = {
    {"emoji", "\U0001F600\U0001F338\U0001F5FB.bmp", "Noto Color Emoji"},
    {"Hangul", "한국의 바다.bmp", nullptr},
    {"simplified Chinese", "我们的海边.bmp", nullptr},
    {"Thai", "ทะเลสวย.bmp", nullptr},
    {"Devanagari", "समुद्र तट.bmp", nullptr},
    {"Arabic", "شاطئ البحر.bmp", nullptr},
    {"Hebrew", "חוף הים.bmp", nullptr},
};

// The glyphs of a text laid out in a font as a control draws it: how many are glyph 0, the
// face's .notdef, which is drawn as the empty box; and the faces that drew the text.
struct Glyphs {
    int missing = 0;
    std::string faces;
};

Glyphs glyphsOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Glyphs glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        glyphs.faces.append(" ").append(run.rawFont().familyName().toStdString());
        const QList<quint32> indexes = run.glyphIndexes();
        glyphs.missing += int(std::count(indexes.begin(), indexes.end(), 0u));
    }
    return glyphs;
}

// The caption of an option button, a label and an entry of the file list, in each script, is
// drawn through the faces that have its characters: not one glyph is the box. Without that
// fallback the same texts are boxes, so the check sees them.
TEST_F(CaptionsTest, NamesInOtherScriptsAreDrawnThroughFontFallback)
{
    Form form;
    form.move(0, 0, 9000, 3000);
    OptionButton option(form);
    option.setCaptionKind(CaptionKind::FileName);
    Label label(form);
    label.setCaptionKind(CaptionKind::FileName);
    label.setAutoSize(true);
    for (const ScriptName& name : kScriptNames)
        WriteSolidBmp(pictureDirectory() / name.file, 4, 4, 0x336699);
    FileListBox list(form);
    list.setPath(dosPath(pictureDirectory()));
    ASSERT_EQ(list.listCount(), int(std::size(kScriptNames)));
    const auto* items = static_cast<QListWidget*>(list.widget());
    const auto* radio = static_cast<QAbstractButton*>(option.widget());
    const auto* text = static_cast<QLabel*>(label.widget());

    for (const ScriptName& name : kScriptNames) {
        option.setCaption(name.file);
        label.setCaption(name.file);
        const QList<QListWidgetItem*> entries =
            items->findItems(QString::fromUtf8(name.file), Qt::MatchExactly);
        ASSERT_EQ(entries.size(), 1) << name.script << ": not in the file list";
        const struct {
            const char* control;
            QString shown;
            QFont font;
        } drawnBy[] = {
            {"option button", drawnText(radio->text()), radio->font()},
            {"label", drawnText(text->text()), text->font()},
            {"file list", entries.front()->text(), items->font()},
        };
        for (const auto& control : drawnBy) {
            ASSERT_EQ(control.shown, QString::fromUtf8(name.file)) << name.script;
            const Glyphs glyphs = glyphsOf(control.shown, control.font);
            EXPECT_EQ(glyphs.missing, 0) << name.script << " in the " << control.control
                                         << " drawn with the boxes of" << glyphs.faces;
            if (name.onlyFace != nullptr) {
                const QString extension = QStringLiteral(".bmp");
                EXPECT_EQ(glyphsOf(control.shown.chopped(extension.size()), control.font).faces,
                          std::string(" ") + name.onlyFace)
                    << name.script << " in the " << control.control;
            }
            QFont alone = control.font;
            alone.setStyleStrategy(QFont::NoFontMerging);
            EXPECT_GT(glyphsOf(control.shown, alone).missing, 0)
                << name.script << ": the program's face alone has every character";
        }
    }
}

}  // namespace
