#include "Notification.h"
#include "NotificationModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using Notification::Outcome;
using Notification::Result;

Result Failure(std::string error)
{
    return {Outcome::Failed, std::move(error)};
}

// Where the module is installed, from the program's own folder; the build lays it out the same.
std::string ModulePath(std::string *error)
{
    std::string program(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", program.data(), program.size());
    if (length <= 0 || size_t(length) >= program.size()) {
        *error = std::string("non trovo la cartella del programma (") +
                 (length < 0 ? std::strerror(errno) : "percorso troppo lungo") + ")";
        return {};
    }
    program.resize(size_t(length));
    return program.substr(0, program.rfind('/') + 1) + NOTIFY_MODULE_FROM_BINDIR;
}

struct Module
{
    CheckSessionBusEntry checkSessionBus = nullptr;
    SendNotificationEntry send = nullptr;
    FreeTextEntry freeText = nullptr;
    std::string error; // why the entries are missing
};

Module Load()
{
    Module module;
    const std::string path = ModulePath(&module.error);
    if (path.empty())
        return module;
    // Kept loaded until the process ends: Qt's own libraries must not be unloaded under it.
    void *const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        module.error =
            std::string("non riesco a caricare il modulo delle notifiche (") + dlerror() + ")";
        return module;
    }
    const auto version =
        reinterpret_cast<InterfaceVersionEntry>(dlsym(handle, INTERFACE_VERSION_ENTRY));
    if (!version || version() != NOTIFY_INTERFACE_VERSION) {
        module.error = "il modulo delle notifiche non è di questa versione (" + path + ")";
        return module;
    }
    const auto check =
        reinterpret_cast<CheckSessionBusEntry>(dlsym(handle, CHECK_SESSION_BUS_ENTRY));
    const auto send =
        reinterpret_cast<SendNotificationEntry>(dlsym(handle, SEND_NOTIFICATION_ENTRY));
    const auto freeText = reinterpret_cast<FreeTextEntry>(dlsym(handle, FREE_TEXT_ENTRY));
    if (!check || !send || !freeText) {
        module.error = "il modulo delle notifiche non è di questa versione (" + path + ")";
        return module;
    }
    module.checkSessionBus = check;
    module.send = send;
    module.freeText = freeText;
    return module;
}

const Module &TheModule()
{
    static const Module module = Load();
    return module;
}

Result Take(const Module &module, int outcome, char *error)
{
    Result result;
    if (error) {
        result.error = error;
        module.freeText(error);
    }
    switch (outcome) {
    case NOTIFY_SENT:
        result.outcome = Outcome::Sent;
        break;
    case NOTIFY_UNREACHABLE:
        result.outcome = Outcome::Unreachable;
        break;
    default:
        result.outcome = Outcome::Failed;
        break;
    }
    if (result.outcome != Outcome::Sent && result.error.empty())
        result.error = "il modulo delle notifiche non ha detto perché";
    return result;
}

} // namespace

namespace Notification {

Result CheckSessionBus()
{
    const Module &module = TheModule();
    if (!module.checkSessionBus)
        return Failure(module.error);
    char *error = nullptr;
    const int outcome = module.checkSessionBus(&error);
    return Take(module, outcome, error);
}

Result Send(std::string_view summaryUtf8, std::string_view bodyUtf8)
{
    const Module &module = TheModule();
    if (!module.send)
        return Failure(module.error);
    char *error = nullptr;
    const int outcome = module.send(summaryUtf8.data(), summaryUtf8.size(), bodyUtf8.data(),
                                    bodyUtf8.size(), &error);
    return Take(module, outcome, error);
}

} // namespace Notification
