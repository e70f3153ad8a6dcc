#pragma once
// A connection of our own to the D-Bus session bus, for the desktops that take their
// wallpaper over it (Plasma, Xfce).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

class SessionBusConnection {
public:
    SessionBusConnection();
    ~SessionBusConnection();
    SessionBusConnection(const SessionBusConnection&) = delete;
    SessionBusConnection& operator=(const SessionBusConnection&) = delete;

    bool connected() const { return connection_.isConnected(); }

    // Sends a method call and waits for its answer: a reply, or an error message when the
    // call failed, timed out or the bus is not there.
    QDBusMessage call(const QDBusMessage& message) const;

private:
    QString name_;
    QDBusConnection connection_;
};
