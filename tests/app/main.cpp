// The app tests run the program's own Application on Qt's offscreen platform, unless a platform
// is chosen (QT_QPA_PLATFORM=xcb to watch them under X).

#include "tests/app/app_main.h"

#include "platform/forms/application.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

Application* application = nullptr;

}  // namespace

Application& TestApplication()
{
    return *application;
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Every test starts in the C locale, whose texts are the program's own Japanese ones,
    // whatever the locale of the one who runs them; a test of another language sets its own.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "MURALO_LANGUAGE"})
        unsetenv(name);
    setenv("LANG", "C.UTF-8", 1);
    ::testing::InitGoogleTest(&argc, argv);
    Application program(argc, argv);
    application = &program;
    return RUN_ALL_TESTS();
}
