// The session bus as the wallpaper backends use it: a private connection per change.

#include "platform/desktop/session_bus.h"

#include <atomic>

namespace {

// A desktop that is busy redrawing may be slow to answer, but a dead one must not hang the
// program's click for long.
constexpr int kCallTimeoutMs = 10000;

QString uniqueConnectionName()
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("muralo-wallpaper-%1").arg(++counter);
}

// Qt's shared session connection is made once per process and keeps the bus address of that
// moment; one of our own, made now, follows $DBUS_SESSION_BUS_ADDRESS as it is and needs no
// application object.
QDBusConnection connectToSessionBus(const QString& name)
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    return QDBusConnection::connectToBus(address, name);
}

}  // namespace

// Connects at once; connected() tells whether that worked.
SessionBusConnection::SessionBusConnection()
    : name_(uniqueConnectionName()), connection_(connectToSessionBus(name_))
{
}

// Closes the connection, which Qt otherwise keeps under its name until the process ends.
SessionBusConnection::~SessionBusConnection()
{
    QDBusConnection::disconnectFromBus(name_);
}

// A blocking call with our timeout.
QDBusMessage SessionBusConnection::call(const QDBusMessage& message) const
{
    return connection_.call(message, QDBus::Block, kCallTimeoutMs);
}
