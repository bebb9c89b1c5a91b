#include "NotificationModule.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
constexpr int REPLY_TIMEOUT_MS = 10'000;

QDBusMessage Call(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, SERVICE, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, REPLY_TIMEOUT_MS);
}

QString ServerFailed(const QDBusMessage &reply)
{
    return QStringLiteral("il servizio delle notifiche non ha risposto (%1)")
        .arg(reply.errorMessage());
}

QString CheckSessionBus()
{
    if (QDBusConnection::sessionBus().isConnected())
        return QString();
    return QStringLiteral("non trovo il bus di sessione D-Bus, non posso inviare la notifica (%1)")
        .arg(QDBusConnection::sessionBus().lastError().message());
}

QString SendNotification(const QString &summary, const QString &body)
{
    if (const QString error = CheckSessionBus(); !error.isEmpty())
        return error;
    // A server that reads markup in the body would take a '<' or '&' of a description for it.
    const QDBusMessage capabilities = Call(QStringLiteral("GetCapabilities"));
    if (capabilities.type() == QDBusMessage::ErrorMessage)
        return ServerFailed(capabilities);
    const bool markup =
        capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("scadiario")}};
    const QDBusMessage reply =
        Call(QStringLiteral("Notify"),
             {QStringLiteral("Scadiario"), uint(0), QStringLiteral("scadiario"), summary,
              markup ? body.toHtmlEscaped() : body, QStringList(), hints, int(-1)});
    if (reply.type() == QDBusMessage::ErrorMessage)
        return ServerFailed(reply);
    return QString();
}

} // namespace

extern "C" Q_DECL_EXPORT void ScadiarioCheckSessionBus(QString *error)
{
    *error = CheckSessionBus();
}

extern "C" Q_DECL_EXPORT void ScadiarioSendNotification(const QString *summary, const QString *body,
                                                        QString *error)
{
    *error = SendNotification(*summary, *body);
}
