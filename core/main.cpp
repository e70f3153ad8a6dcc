/*
 * Takes the program from its command line to its event loop. The language is chosen first, because
 * the help text is translated when the command line is built. A command line that is answered ends
 * the program before a display is looked for, so help works without one. The window system is
 * selected before its reachability is tested, and only then is the application created.
 */
#include "core/startup.h"
#include "platform/command_line.h"
#include "platform/desktop/window_system.h"
#include "platform/display.h"
#include "platform/forms/application.h"
#include "platform/session_bus.h"
#include "platform/texts.h"
#include "ui/form1.h"

#include <optional>

namespace {

constexpr const char* kProgram = "muralo";

ProgramCommandLine commandLine()
{
    return {kProgram, MURALO_VERSION,
            Tr("muralo",
               "使い方: muralo [-h | --help | --version]\n"
               "壁紙ファイルを画像で見て選び、デスクトップの壁紙にします。引数なしで起動すると\n"
               "ウィンドウを開きます。\n"
               "\n"
               "  -h, --help     この説明を表示して終了します\n"
               "      --version  バージョンを表示して終了します\n"
               "\n"
               "言語は LANGUAGE、LC_ALL、LC_MESSAGES、LANG の順に決まります。MURALO_LANGUAGE\n"
               "または MURALO.INI の [Environment] Language= で指定することもできます (例: "
               "ja、en)。\n")};
}

}  // namespace

int main(int argc, char** argv)
{
    UseLanguage("");
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv, commandLine()))
        return *answered;
    KeepSessionBusFromAutolaunching();
    SelectWindowSystem();
    if (!WindowSystemReachable(CurrentDisplayEnvironment())) {
        ReportNoDisplay(kProgram);
        return 1;
    }
    // Optional so that it can be constructed inside the block, under noDisplay, and still live on
    // after that guard has ended.
    std::optional<Application> application;
    {
        const QuitWithoutDisplay noDisplay(kProgram);
        application.emplace(argc, argv);
    }
    StartUp();
    // Without a main window after StartUp there is nothing to run, and the program ends with
    // success.
    if (form1 == nullptr)
        return 0;
    return application->run();
}
