// The i3-ipc framing: the magic "i3-ipc", the payload's length and the message type as 32-bit
// numbers in the machine's byte order, then the payload; sway answers in the same frame with
// a JSON array of one result per command.

#include "platform/desktop/sway_ipc.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/desktop/monitors.h"

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr uint32_t kRunCommand = 0;
constexpr uint32_t kGetOutputs = 3;
constexpr size_t kHeaderSize = sizeof kMagic + 2 * sizeof(uint32_t);
// A command's reply is a few bytes per command; anything near this is not sway.
constexpr uint32_t kMaxReplySize = 1u << 20;
// Setting a background is quick; a compositor that hangs must not hang the program.
constexpr int kReplyTimeoutMs = 10000;

// A connected socket, closed on every way out.
class Socket {
public:
    explicit Socket(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.empty() || path.size() >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, path.data(), path.size());
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 &&
            connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Socket()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

QByteArray frame(uint32_t type, const std::string& payload)
{
    QByteArray message(kMagic, sizeof kMagic);
    uint32_t length = uint32_t(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    message.append(payload.data(), qsizetype(payload.size()));
    return message;
}

// MSG_NOSIGNAL: a compositor that went away must not end the program with SIGPIPE.
bool sendAll(int fd, const QByteArray& data)
{
    for (qsizetype sent = 0; sent < data.size();) {
        ssize_t n = send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool receiveAll(int fd, char* buffer, size_t size)
{
    for (size_t got = 0; got < size;) {
        pollfd waiting{fd, POLLIN, 0};
        int ready = poll(&waiting, 1, kReplyTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t n = recv(fd, buffer + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

// The payload of the reply to a message of this type.
std::optional<QByteArray> receiveReply(int fd, uint32_t type)
{
    char header[kHeaderSize];
    if (!receiveAll(fd, header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    uint32_t length = 0;
    uint32_t replyType = 0;
    std::memcpy(&length, header + sizeof kMagic, sizeof length);
    std::memcpy(&replyType, header + sizeof kMagic + sizeof length, sizeof replyType);
    if (replyType != type || length > kMaxReplySize)
        return std::nullopt;
    QByteArray payload(qsizetype(length), '\0');
    if (!receiveAll(fd, payload.data(), length))
        return std::nullopt;
    return payload;
}

// [{"success": true}, ...]: one entry per command of the text.
SwayAnswer answerOf(const QByteArray& payload)
{
    QJsonDocument reply = QJsonDocument::fromJson(payload);
    if (!reply.isArray() || reply.array().isEmpty())
        return SwayAnswer::NoAnswer;
    for (const QJsonValue& result : reply.array()) {
        if (!result.isObject())
            return SwayAnswer::NoAnswer;
        if (result.toObject().value("success") != QJsonValue(true))
            return SwayAnswer::Refused;
    }
    return SwayAnswer::Success;
}

// One message, one reply: its payload, or nothing when sway does not answer.
std::optional<QByteArray> exchange(const std::string& socketPath, uint32_t type,
                                   const std::string& payload)
{
    Socket socket(socketPath);
    if (!socket.connected() || !sendAll(socket.fd(), frame(type, payload)))
        return std::nullopt;
    return receiveReply(socket.fd(), type);
}

int64_t scaled(const QJsonObject& rect, const char* side, double scale)
{
    return int64_t(std::llround(rect.value(QLatin1String(side)).toDouble() * scale));
}

// An output's layout rectangle is in logical pixels; its scale gives the device ones.
std::optional<Monitor> monitorOf(const QJsonObject& output)
{
    if (!output.value(QLatin1String("active")).toBool())
        return std::nullopt;
    const QJsonObject rect = output.value(QLatin1String("rect")).toObject();
    const double scale = output.value(QLatin1String("scale")).toDouble(1.0);
    return Monitor{output.value(QLatin1String("name")).toString().toStdString(),
                   {scaled(rect, "x", scale), scaled(rect, "y", scale),
                    scaled(rect, "width", scale), scaled(rect, "height", scale)},
                   output.value(QLatin1String("primary")).toBool()};
}

}  // namespace

// One command, one reply.
SwayAnswer RunSwayCommand(const std::string& socketPath, const std::string& command)
{
    std::optional<QByteArray> payload = exchange(socketPath, kRunCommand, command);
    return payload ? answerOf(*payload) : SwayAnswer::NoAnswer;
}

// The outputs that are on; none when sway does not answer.
std::vector<Monitor> SwayOutputs(const std::string& socketPath)
{
    std::vector<Monitor> monitors;
    std::optional<QByteArray> payload = exchange(socketPath, kGetOutputs, "");
    if (!payload)
        return monitors;
    for (const QJsonValue& output : QJsonDocument::fromJson(*payload).array()) {
        if (std::optional<Monitor> monitor = monitorOf(output.toObject()))
            monitors.push_back(std::move(*monitor));
    }
    OrderMonitors(monitors);
    return monitors;
}
