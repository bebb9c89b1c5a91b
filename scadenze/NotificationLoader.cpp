#include "Notification.h"
#include "NotificationModule.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

// Where the module is installed, from the program's own folder; the build lays it out the same.
QString ModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" NOTIFY_MODULE_FROM_BINDIR);
}

template <typename Entry> Entry Resolve(const char *name, QString *error)
{
    static QLibrary module;
    if (!module.isLoaded() && (module.setFileName(ModulePath()), !module.load())) {
        *error = QStringLiteral("non riesco a caricare il modulo delle notifiche (%1)")
                     .arg(module.errorString());
        return nullptr;
    }
    const auto entry = reinterpret_cast<Entry>(module.resolve(name));
    if (!entry)
        *error = QStringLiteral("il modulo delle notifiche non è di questa versione (%1)")
                     .arg(module.errorString());
    return entry;
}

} // namespace

namespace Notification {

QString CheckSessionBus()
{
    QString error;
    if (const auto check = Resolve<CheckSessionBusEntry>(CHECK_SESSION_BUS_ENTRY, &error))
        check(&error);
    return error;
}

QString Send(const QString &summary, const QString &body)
{
    QString error;
    if (const auto send = Resolve<SendNotificationEntry>(SEND_NOTIFICATION_ENTRY, &error))
        send(&summary, &body, &error);
    return error;
}

} // namespace Notification
