/*
 * Registers a factory that gives widgets of one chosen class, and of its subclasses, the Window
 * role.
 */
#include "AccessibleWindow.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char *windowClassName = nullptr;

QAccessibleInterface *ApplicationWindow(const QString &className, QObject *object)
{
    if (className == QLatin1String(windowClassName) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void ReadAsApplicationWindow(const QMetaObject &windowClass)
{
    // The first class given stays; its name points into the class's static meta-object, so no copy
    // is needed.
    if (windowClassName)
        return;
    windowClassName = windowClass.className();
    QAccessible::installFactory(ApplicationWindow);
}
