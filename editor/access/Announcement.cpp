/*
 * Speaks a text through an accessible object that exists only for that purpose. Announce() finds
 * or creates the window's WindowNewsOwner, puts the text into its WindowNews and raises a show
 * event, on which a screen reader can ask for the name. The owner is a child of the window, so one
 * notification is reused for every text and goes when the window does.
 */
#include "Announcement.h"

#include <QAccessible>
#include <QObject>
#include <QWidget>
#include <QWindow>

namespace {

// A notification of the window that is not among its children: it is only ever announced.
class WindowNews : public QAccessibleInterface
{
public:
    explicit WindowNews(QWidget *window) : form(window) {}

    void Tell(const QString &news) { said = news; }

    bool isValid() const override { return form != nullptr; }
    // No QObject stands behind the notification, so Qt knows it by the id it gets at registration.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return form->windowHandle(); }
    QAccessibleInterface *parent() const override
    {
        // The link goes one way: the parent is the window, though the window does not list this as
        // a child.
        return QAccessible::queryAccessibleInterface(form);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? said : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QWidget *form;
    QString said;
};

// Owned by the window: registers its notification once and takes it away with the window.
class WindowNewsOwner : public QObject
{
public:
    explicit WindowNewsOwner(QWidget *window)
        : QObject(window), news(new WindowNews(window)),
          id(QAccessible::registerAccessibleInterface(news))
    {
        setObjectName(QStringLiteral("WindowNews"));
    }
    // This also deletes the WindowNews, so news must not be deleted separately.
    ~WindowNewsOwner() override { QAccessible::deleteAccessibleInterface(id); }

    // Declared before id, and so initialised first: registering needs the finished object.
    WindowNews *const news;
    const QAccessible::Id id;
};

} // namespace

void Announce(QWidget *window, const QString &news)
{
    if (!QAccessible::isActive() || !window->windowHandle() || !window->windowHandle()->isExposed())
        return;
    // The owner's class has no Q_OBJECT, so findChild() cannot search by its type: it is found by
    // name and then checked by the cast.
    auto *owner = dynamic_cast<WindowNewsOwner *>(
        window->findChild<QObject *>(QStringLiteral("WindowNews"), Qt::FindDirectChildrenOnly));
    if (!owner)
        owner = new WindowNewsOwner(window);
    // The text must be in place before the event, which carries none itself.
    owner->news->Tell(news);
    QAccessibleEvent shown(owner->news, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
