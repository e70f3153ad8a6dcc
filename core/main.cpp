/*
 * Sets up the session, then hands control to the event loop.
 */
#include "core/startup.h"
#include "platform/desktop/window_system.h"
#include "platform/forms/application.h"
#include "platform/session_bus.h"
#include "ui/form1.h"

int main(int argc, char** argv)
{
    KeepSessionBusFromAutolaunching();
    SelectWindowSystem();
    Application application(argc, argv);
    StartUp();
    // StartUp returns before making form1 if GetVersion isn't 3.10.
    if (form1 == nullptr)
        return 0;
    return application.run();
}
