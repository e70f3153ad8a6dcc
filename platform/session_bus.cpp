// The session bus address, set where none is known so that no client library autolaunches one.

#include "platform/session_bus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libdbus and GDBus connect to the user's bus at $XDG_RUNTIME_DIR/bus by themselves when no
// address is set; they start one only where that socket is missing too.
bool hasUserBus()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
        return false;
    struct stat st;
    const std::string socket = std::string(runtime) + "/bus";
    return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid();
}

}  // namespace

// Leaves a known bus alone; else "disabled:", a transport neither library has, so that every
// connection fails at once instead of launching a daemon.
void KeepSessionBusFromAutolaunching()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if ((address != nullptr && address[0] != '\0') || hasUserBus())
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}
