#pragma once
// The one Qt application of the unit-test process. Qt allows one per process, and the tests
// that need one want different things of it: the D-Bus tests an event loop, SVG text and Qt's
// image plugins a GUI application. So it is always a GUI application on the offscreen
// platform, made by whichever test asks first.

#include <QCoreApplication>
#include <QGuiApplication>

namespace platformtest {

inline void EnsureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 3;
    static char name[] = "unit_tests", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    new QGuiApplication(argc, argv);
}

}  // namespace platformtest
