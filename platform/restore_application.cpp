// muralo-restore's application object, on the offscreen platform.

#include "platform/restore_application.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

int argumentCount = 3;
char programName[] = "muralo-restore";
char platformOption[] = "-platform";
char platformName[] = "offscreen";
char* arguments[] = {programName, platformOption, platformName, nullptr};

// What Qt says about the session (a missing runtime directory and the like) is no concern of
// a helper whose only output is its own message.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

RestoreApplication::RestoreApplication()
{
    qInstallMessageHandler(quietMessages);
    application_ = std::make_unique<QGuiApplication>(argumentCount, arguments);
}

RestoreApplication::~RestoreApplication() = default;
