// The program's run on Qt: the application object, its event loop, and the end of the session
// (SIGTERM, SIGHUP, the session manager, the loss of the display), which closes the main form as
// the user's close does.

#include "platform/forms/application.h"

#include "platform/forms/accessibility.h"
#include "platform/forms/bitmap_image.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/off_window_thread.h"
#include "platform/forms/picture.h"
#include "platform/forms/run_state.h"
#include "platform/forms/style.h"
#include "platform/forms/x11_colormap.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QApplication* application = nullptr;
int signalPipe[2] = {-1, -1};
QtMessageHandler qtsOwnHandler = nullptr;
volatile std::sig_atomic_t sessionSignals = 0;

// The signals by which the session ends the program: the session's own, and the loss of its
// terminal.
constexpr int kSessionSignals[] = {SIGTERM, SIGHUP};

// The first signal reaches the event loop through a pipe, as a signal handler may only write.
// A second one, or one while the exit sequence waits on a message nobody may be there to
// answer, ends the program here and now: a profile write it interrupts has not renamed its
// temporary file over the file yet, and the next write removes that temporary.
void onSessionSignal(int signal)
{
    if (sessionSignals > 0 || ExitSequenceMessageOnScreen())
        _exit(128 + signal);
    sessionSignals = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

// The session ends: the main form closes, so that its Unload runs the exit sequence. Work the
// window's thread waits for (a wallpaper being drawn) finishes first, as it would on that thread;
// but not once the display is gone, as the process ends as soon as this returns.
void endSession()
{
    if (ProgramEnded() ||
        (CurrentSessionEnd() != SessionEnd::DisplayLost && HoldUntilOffWindowWorkDone(endSession)))
        return;
    SetSessionEnd(SessionEnd::Asked);
    if (Form* main = MainFormOrNull())
        main->close();
    else
        EndProgram();
}

// A write to a display that is gone would end the program by SIGPIPE before Qt sees the broken
// connection, and the settings would go unsaved. A handler that does nothing, not SIG_IGN: a
// handled signal is reset to its default in the programs the desktop backends start.
void onBrokenPipe(int)
{
}

void watchSessionSignals()
{
    struct sigaction brokenPipe = {};
    brokenPipe.sa_handler = onBrokenPipe;
    sigemptyset(&brokenPipe.sa_mask);
    brokenPipe.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &brokenPipe, nullptr);
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSessionSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSessionSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSessionSignals)
        sigaction(signal, &action, nullptr);

    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [] {
        char buffer[16];
        while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        endSession();
    });
}

// Whether the connection to the display is gone. Qt finds out first, on the program's own
// thread, warns and ends the process; its warning is the one moment the program still has.
// X11 tells by its connection; Qt 6.4 offers no Wayland display to ask, so there its warning's
// text tells.
bool displayLost(QtMsgType type, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg || application == nullptr ||
        QThread::currentThread() != application->thread())
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        // The offscreen platform answers for X11 too, without a connection.
        const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
        return x11 != nullptr && x11->connection() != nullptr &&
            xcb_connection_has_error(x11->connection()) != 0;
    }
    return platform.startsWith(QLatin1String("wayland")) &&
        text.startsWith(QLatin1String("The Wayland connection broke"));
}

// The display is gone: the exit sequence runs without a window to show anything in, and the
// program ends before Qt's own end of the process, which would skip the save.
void endWithoutDisplay()
{
    static bool ending = false;
    if (ending)
        return;
    ending = true;
    SetSessionEnd(SessionEnd::DisplayLost);
    endSession();
    std::fflush(nullptr);
    _exit(ProgramEnded() && !ReportedAtSessionEnd() ? 0 : 1);
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    qtsOwnHandler(type, context, text);
    if (displayLost(type, text))
        endWithoutDisplay();
}

// Every window carries the program's icon, at its own size and drawn for a screen of twice
// the pixels, where the window manager would otherwise enlarge the 32 pixels.
void setProgramIcon()
{
    const Picture picture = ProgramIcon();
    QIcon icon;
    for (const int scale : {1, 2})
        if (const auto pixels =
                picture.stretched(scale * picture.width(), scale * picture.height()))
            icon.addPixmap(QPixmap::fromImage(ImageOfBitmap(*pixels).copy()));
    QApplication::setWindowIcon(icon);
}

}  // namespace

// One application per process: style, fonts, icon, and the ways the session ends.
Application::Application(int& argc, char** argv)
{
    // One heap for every thread. glibc gives each thread that allocates a heap of its own,
    // which keeps what is freed in it resident up to 128 KiB; the page's workers each hold a
    // thumbnail and a few rows' sums at a time, so a heap each cost more than all they hold
    // (about 1 MiB for 15 workers). Set before any thread starts: glibc fixes the limit when
    // it first makes more heaps than its test count.
    mallopt(M_ARENA_MAX, 1);
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    application = new QApplication(argc, argv);
    InstallAccessibility();
    UseScreenColormapForEveryWindow();
    // Closing the last visible window (the slide show while the main window is hidden) must
    // not end the program; only the main form's closing does.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(NewProgramStyle());
    QApplication::setFont(DefaultProgramFont());
    setProgramIcon();
    watchSessionSignals();
    QObject::connect(application, &QGuiApplication::commitDataRequest, application,
                     [](QSessionManager&) { endSession(); });
    QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                     [] { endSession(); });
}

// The application object stays: forms the program still holds may be destroyed after this,
// and Qt's widgets must not outlive it. The process ends right after.
Application::~Application() = default;

// Runs the event loop unless the program has already ended. A failure the end of the session
// met shows in the exit status too.
int Application::run()
{
    if (ProgramEnded())
        return 0;
    // Watched from here on, once a process: while Qt starts, a guard of its own stands for its
    // messages, and a second run must not make the watch its own predecessor.
    if (qtsOwnHandler == nullptr)
        qtsOwnHandler = qInstallMessageHandler(onQtMessage);
    SetApplicationLoopRunning(true);
    const int code = QApplication::exec();
    SetApplicationLoopRunning(false);
    return code != 0 ? code : (ReportedAtSessionEnd() ? 1 : 0);
}

ExitSequenceScope::ExitSequenceScope()
{
    EnterExitSequence();
}

ExitSequenceScope::~ExitSequenceScope()
{
    LeaveExitSequence();
}

// Handles what is pending, without waiting.
void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
