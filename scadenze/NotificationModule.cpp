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
    QString error;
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
    return {NotYetThere(reply) ? NOTIFY_UNREACHABLE : NOTIFY_FAILED,
            QStringLiteral("il servizio delle notifiche non ha risposto (%1)")
                .arg(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage())};
}

Outcome CheckSessionBus()
{
    EnsureApplication();
    if (QDBusConnection::sessionBus().isConnected())
        return {};
    return {NOTIFY_UNREACHABLE,
            QStringLiteral("non trovo il bus di sessione D-Bus, non posso inviare la notifica (%1)")
                .arg(QDBusConnection::sessionBus().lastError().message())};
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

int Give(const Outcome &outcome, char **error)
{
    *error = nullptr;
    if (outcome.outcome != NOTIFY_SENT) {
        const QByteArray text = outcome.error.toUtf8();
        if (char *copy = static_cast<char *>(std::malloc(size_t(text.size()) + 1))) {
            std::memcpy(copy, text.constData(), size_t(text.size()) + 1);
            *error = copy;
        }
    }
    return outcome.outcome;
}

} // namespace

extern "C" Q_DECL_EXPORT int ScadiarioNotifyInterfaceVersion(void)
{
    return NOTIFY_INTERFACE_VERSION;
}

extern "C" Q_DECL_EXPORT int ScadiarioNotifyCheckSessionBus(char **error)
{
    return Give(CheckSessionBus(), error);
}

extern "C" Q_DECL_EXPORT int ScadiarioNotifySend(const char *summary, size_t summaryLength,
                                                 const char *body, size_t bodyLength, char **error)
{
    return Give(SendNotification(QString::fromUtf8(summary, qsizetype(summaryLength)),
                                 QString::fromUtf8(body, qsizetype(bodyLength))),
                error);
}

extern "C" Q_DECL_EXPORT void ScadiarioNotifyFreeText(char *text)
{
    std::free(text);
}
