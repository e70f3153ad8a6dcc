// The program's run on Qt: the application object, its event loop, and the end of the session
// (SIGTERM, the session manager), which closes the main form as the user's close does.

#include "platform/forms/application.h"

#include "platform/forms/accessibility.h"
#include "platform/forms/bitmap_image.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/run_state.h"
#include "platform/forms/style.h"
#include "platform/forms/x11_colormap.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <malloc.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QApplication* application = nullptr;
int signalPipe[2] = {-1, -1};

// Only a write is safe in a signal handler.
void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

// The session ends: the main form closes, so that its Unload runs the exit sequence.
void endSession()
{
    if (ProgramEnded())
        return;
    if (Form* main = MainFormOrNull())
        main->close();
    else
        EndProgram();
}

// SIGTERM reaches the event loop through a pipe: a signal handler may only write to it.
void watchTerminateSignal()
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);

    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [] {
        char buffer[16];
        while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        endSession();
    });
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
    watchTerminateSignal();
    QObject::connect(application, &QGuiApplication::commitDataRequest, application,
                     [](QSessionManager&) { endSession(); });
    QObject::connect(application, &QCoreApplication::aboutToQuit, application,
                     [] { endSession(); });
}

// The application object stays: forms the program still holds may be destroyed after this,
// and Qt's widgets must not outlive it. The process ends right after.
Application::~Application() = default;

// Runs the event loop unless the program has already ended.
int Application::run()
{
    if (ProgramEnded())
        return 0;
    SetApplicationLoopRunning(true);
    const int code = QApplication::exec();
    SetApplicationLoopRunning(false);
    return code;
}

// Handles what is pending, without waiting.
void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
