// Whether there is a display for the windows, and the program's word where there is none.

#include "platform/display.h"
#include "platform/environment.h"

#include "platform/texts.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// stat follows links, so a link to a socket counts; a missing path gives false. A socket file left
// with nobody listening still passes, since no connection is tried.
bool isSocket(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Where libwayland looks for the compositor.
bool waylandReachable(const DisplayEnvironment& environment)
{
    // libwayland takes this as an already open connection, so no socket path needs to exist and
    // the other variables are not looked at.
    if (!environment.waylandSocket.empty())
        return true;
    // An empty variable falls back to the default, so name has a first character for front()
    // below.
    const std::string name =
        environment.waylandDisplay.empty() ? "wayland-0" : environment.waylandDisplay;
    if (name.front() == '/')
        return isSocket(name);
    return !environment.runtimeDir.empty() && isSocket(environment.runtimeDir + "/" + name);
}

// The plugins of "wayland;xcb" in their order, each without its arguments ("xcb:option").
std::vector<std::string> pluginsOf(const std::string& qtPlatform)
{
    std::vector<std::string> plugins;
    std::size_t start = 0;
    // With "wayland;xcb" (11 characters) the entries start at 0 and 8, then start becomes 12 and
    // the loop ends. An empty text gives one empty entry, which is skipped.
    while (start <= qtPlatform.size()) {
        std::size_t end = qtPlatform.find(';', start);
        if (end == std::string::npos)
            end = qtPlatform.size();
        const std::string entry = qtPlatform.substr(start, end - start);
        if (!entry.empty())
            plugins.push_back(entry.substr(0, entry.find(':')));
        start = end + 1;
    }
    return plugins;
}

bool pluginReachable(const std::string& plugin, const DisplayEnvironment& environment)
{
    if (plugin == "xcb")
        return !environment.display.empty();
    // The prefix also takes in variants such as "wayland-egl".
    if (plugin.starts_with("wayland"))
        return waylandReachable(environment);
    return true;
}

// A message Qt gave while the guard held them, with its context kept.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

// Shared by the guard object and the message handler. program is only borrowed, so its text must
// outlive the guard.
struct Guard {
    std::mutex mutex;
    const char* program = nullptr;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
};

// Qt's handler is a plain function without a user pointer, so it finds its state here.
Guard& guard()
{
    static Guard state;
    return state;
}

void holdOrQuit(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Guard& state = guard();
    // Handled before the lock is taken. _exit runs no destructors or exit handlers, so the
    // messages held so far are dropped.
    if (type == QtFatalMsg) {
        ReportNoDisplay(state.program);
        _exit(1);
    }
    const std::lock_guard lock(state.mutex);
    // The context's pointers may not outlive this call, so their texts are copied, null as empty.
    state.held.push_back({type, context.file ? context.file : "",
                          context.function ? context.function : "",
                          context.category ? context.category : "", context.line, text});
}

}  // namespace

bool SessionHasDisplay(const DisplayEnvironment& environment)
{
    return !environment.display.empty() || waylandReachable(environment);
}

bool WindowSystemReachable(const DisplayEnvironment& environment)
{
    std::vector<std::string> plugins = pluginsOf(environment.qtPlatform);
    // Also the case for a text of separators alone, such as ";".
    if (plugins.empty())
        plugins.push_back("xcb");
    for (const std::string& plugin : plugins)
        if (pluginReachable(plugin, environment))
            return true;
    return false;
}

DisplayEnvironment CurrentDisplayEnvironment()
{
    return {EnvironmentValue("QT_QPA_PLATFORM"), EnvironmentValue("DISPLAY"),
            EnvironmentValue("WAYLAND_DISPLAY"), EnvironmentValue("WAYLAND_SOCKET"),
            EnvironmentValue("XDG_RUNTIME_DIR")};
}

void ReportNoDisplay(const char* program)
{
    const std::string text =
        Tr("ReportNoDisplay", "ディスプレイに接続できません (X11 も Wayland も見つかりません)");
    std::fprintf(stderr, "%s: %s\n", program, text.c_str());
}

QuitWithoutDisplay::QuitWithoutDisplay(const char* program)
{
    Guard& state = guard();
    // Set before the handler goes in, which may need it at once.
    state.program = program;
    state.previous = qInstallMessageHandler(holdOrQuit);
}

QuitWithoutDisplay::~QuitWithoutDisplay()
{
    Guard& state = guard();
    // The earlier handler returns first, so new messages go straight to it while the held ones are
    // replayed in order, outside the lock.
    qInstallMessageHandler(state.previous);
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(state.mutex);
        held.swap(state.held);
    }
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file.c_str(), message.line,
                                         message.function.c_str(), message.category.c_str());
        state.previous(message.type, context, message.text);
    }
}
