#include "NotificationModule.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QVariantMap>

#include <cstdlib>
#include <cstring>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
constexpr int REPLY_TIMEOUT_MS = 10'000;
// The name of the desktop entry, without ".desktop": the server shows the program's name and
// icon from it, and files the notification under it.
const QString DESKTOP_ENTRY = QStringLiteral("org.scadiario.Scadiario");

struct Outcome
{
    int outcome = NOTIFY_SENT;
    int step = NOTIFY_STEP_BUS;
    QDBusError error;
};

// Qt D-Bus wants an application object; the program that loads the module may have none.
void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "scadiario-scadenze";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *const application = new QCoreApplication(argc, argv);
    (void)application;
}

QDBusMessage Call(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, SERVICE, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, REPLY_TIMEOUT_MS);
}

// No server yet (none owns the name, its activation failed or timed out, it did not answer): a
// later try may find it. Any other error is the server's own answer.
bool NotYetThere(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
        return true;
    default:
        return name == u"org.freedesktop.DBus.Error.NameHasNoOwner" ||
               name.startsWith(u"org.freedesktop.DBus.Error.Spawn.");
    }
}

Outcome ServerFailed(const QDBusMessage &reply)
{
    return {NotYetThere(reply) ? NOTIFY_UNREACHABLE : NOTIFY_FAILED, NOTIFY_STEP_SERVER,
            QDBusError(reply)};
}

Outcome CheckSessionBus()
{
    EnsureApplication();
    if (QDBusConnection::sessionBus().isConnected())
        return {};
    return {NOTIFY_UNREACHABLE, NOTIFY_STEP_BUS, QDBusConnection::sessionBus().lastError()};
}

Outcome SendNotification(const QString &summary, const QString &body)
{
    if (Outcome bus = CheckSessionBus(); bus.outcome != NOTIFY_SENT)
        return bus;
    // A server that reads markup in the body would take a '<' or '&' of a description for it.
    const QDBusMessage capabilities = Call(QStringLiteral("GetCapabilities"));
    if (capabilities.type() == QDBusMessage::ErrorMessage)
        return ServerFailed(capabilities);
    const bool markup =
        capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), DESKTOP_ENTRY}};
    const QDBusMessage reply =
        Call(QStringLiteral("Notify"),
             {QStringLiteral("Scadiario"), uint(0), QStringLiteral("scadiario"), summary,
              markup ? body.toHtmlEscaped() : body, QStringList(), hints, int(-1)});
    if (reply.type() == QDBusMessage::ErrorMessage)
        return ServerFailed(reply);
    return {};
}

// A copy the program frees through FreeFailure; null for an empty text.
char *Copy(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    const QByteArray bytes = text.toUtf8();
    char *const copy = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (copy)
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
    return copy;
}

int Give(const Outcome &outcome, NotifyFailure *failure)
{
    *failure = {outcome.step, nullptr, nullptr};
    if (outcome.outcome != NOTIFY_SENT) {
        failure->errorName = Copy(outcome.error.name());
        failure->message = Copy(outcome.error.message());
    }
    return outcome.outcome;
}

} // namespace

extern "C" Q_DECL_EXPORT int ScadiarioNotifyInterfaceVersion(void)
{
    return NOTIFY_INTERFACE_VERSION;
}

extern "C" Q_DECL_EXPORT int ScadiarioNotifyCheckSessionBus(NotifyFailure *failure)
{
    return Give(CheckSessionBus(), failure);
}

extern "C" Q_DECL_EXPORT int ScadiarioNotifySend(const char *summary, size_t summaryLength,
                                                 const char *body, size_t bodyLength,
                                                 NotifyFailure *failure)
{
    return Give(SendNotification(QString::fromUtf8(summary, qsizetype(summaryLength)),
                                 QString::fromUtf8(body, qsizetype(bodyLength))),
                failure);
}

extern "C" Q_DECL_EXPORT void ScadiarioNotifyFreeFailure(NotifyFailure *failure)
{
    std::free(failure->errorName);
    std::free(failure->message);
    *failure = {failure->step, nullptr, nullptr};
}
