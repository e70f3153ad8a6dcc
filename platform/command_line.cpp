// --help, -h, --version, and the error for anything else.

#include "platform/command_line.h"

#include "platform/texts.h"

#include <cstdio>
#include <string_view>

// Reads every argument before answering, so an unknown one wins wherever it stands: "--help --foo"
// prints nothing on standard output and returns 2.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv,
                                     const ProgramCommandLine& program)
{
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            const std::string error = FillIn(Tr("AnswerCommandLine", "%1: 不明な引数です: '%2'"),
                                             {program.name, argument});
            // The usage brings its own final line break, so the format adds none.
            std::fprintf(stderr, "%s\n%s", error.c_str(), program.usage.c_str());
            return 2;
        }
    }
    // Help goes before version: "--version --help" prints the usage alone.
    if (help)
        std::fputs(program.usage.c_str(), stdout);
    else if (version)
        std::printf("%s %s\n", program.name, program.version);
    // An optional holding 0 still counts as answered; callers must test for a value, not for a
    // nonzero status.
    return help || version ? std::optional<int>(0) : std::nullopt;
}
