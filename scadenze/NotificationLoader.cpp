/*
 * Loads the notification module on first use and passes the check and the send to it through plain
 * C entries. TheModule keeps what Load found, either the entries or the reason for not having
 * them; CheckSessionBus and Send return that reason at once when their entry is null. Otherwise
 * they hand the module an empty NotifyFailure, and Take turns it and the returned code into a
 * Result, freeing the module's texts.
 */
#include "Notification.h"
#include "NotificationModule.h"
#include "Posix.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace {

using Notification::Outcome;
using Notification::Result;
using Step = Notification::Result::Step;

struct Module
{
    CheckSessionBusEntry checkSessionBus = nullptr;
    SendNotificationEntry send = nullptr;
    FreeFailureEntry freeFailure = nullptr;
    Result failure; // why the entries are missing
};

// Assumes failure from the start and sets the step before each stage, so an early return already
// names the stage that failed.
Module Load()
{
    Module module;
    Result &failure = module.failure;
    failure.outcome = Outcome::Failed;
    // Where the module is installed, from the program's own folder; the build lays it out the same.
    std::string path;
    if (const int error = PathFromProgramFolder(NOTIFY_MODULE_FROM_BINDIR, path)) {
        failure.step = Step::ProgramFolder;
        failure.file = {FileError::Step::Read, PROGRAM_FILE_LINK, error};
        return module;
    }
    failure.step = Step::Module;
    failure.module = path;
    // Kept loaded until the process ends: Qt's own libraries must not be unloaded under it.
    void *const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The loader's words name no error number: a module that is not there, or may not be
        // read, is told from the file itself.
        struct stat st
        {
        };
        if (::stat(path.c_str(), &st) != 0)
            failure.file = {FileError::Step::Read, path, errno};
        else
            failure.message = dlerror();
        return module;
    }
    failure.step = Step::ModuleVersion;
    const auto version =
        reinterpret_cast<InterfaceVersionEntry>(dlsym(handle, INTERFACE_VERSION_ENTRY));
    const auto check =
        reinterpret_cast<CheckSessionBusEntry>(dlsym(handle, CHECK_SESSION_BUS_ENTRY));
    const auto send =
        reinterpret_cast<SendNotificationEntry>(dlsym(handle, SEND_NOTIFICATION_ENTRY));
    const auto freeFailure = reinterpret_cast<FreeFailureEntry>(dlsym(handle, FREE_FAILURE_ENTRY));
    // The version is tested before any other entry is called, as a function found by name may
    // still have another signature. A module answering 2 when 3 is wanted leaves the pointers
    // null.
    if (!version || version() != NOTIFY_INTERFACE_VERSION || !check || !send || !freeFailure)
        return module;
    module.checkSessionBus = check;
    module.send = send;
    module.freeFailure = freeFailure;
    module.failure = {};
    return module;
}

const Module &TheModule()
{
    // Initialised once, even with several threads, so a failed load is not retried in this
    // process.
    static const Module module = Load();
    return module;
}

Result Take(const Module &module, int outcome, NotifyFailure &given)
{
    Result result;
    switch (outcome) {
    case NOTIFY_SENT:
        return result;
    case NOTIFY_UNREACHABLE:
        result.outcome = Outcome::Unreachable;
        break;
    default:
        result.outcome = Outcome::Failed;
        break;
    }
    result.step = given.step == NOTIFY_STEP_SERVER ? Step::Server : Step::Bus;
    // A std::string cannot be assigned a null pointer, and null here means there was no text.
    if (given.errorName)
        result.errorName = given.errorName;
    if (given.message)
        result.message = given.message;
    // Done after both texts are copied, and through the module, whose malloc they came from.
    module.freeFailure(&given);
    if (result.errorName.empty() && result.message.empty())
        result.step = Step::NoReason;
    return result;
}

} // namespace

namespace Notification {

Result CheckSessionBus()
{
    const Module &module = TheModule();
    if (!module.checkSessionBus)
        return module.failure;
    NotifyFailure failure{};
    const int outcome = module.checkSessionBus(&failure);
    return Take(module, outcome, failure);
}

Result Send(std::string_view summaryUtf8, std::string_view bodyUtf8)
{
    const Module &module = TheModule();
    if (!module.send)
        return module.failure;
    NotifyFailure failure{};
    const int outcome = module.send(summaryUtf8.data(), summaryUtf8.size(), bodyUtf8.data(),
                                    bodyUtf8.size(), &failure);
    return Take(module, outcome, failure);
}

} // namespace Notification
