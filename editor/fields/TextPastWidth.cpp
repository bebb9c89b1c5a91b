#include "TextPastWidth.h"

#include "FieldWidth.h"
#include "Padding.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextCharFormat>

namespace {

// The field's tooltip and accessible description while its text is longer than the archive keeps.
QString Said(qsizetype width, qsizetype past)
{
    const QString cut = past == 1
                            ? QStringLiteral("l'ultimo carattere non sarà memorizzato")
                            : QStringLiteral("gli ultimi %1 non saranno memorizzati").arg(past);
    return QStringLiteral("Testo troppo lungo: l'archivio conserva %1 caratteri, %2.")
        .arg(width)
        .arg(cut);
}

// A line edit draws its text with the formats of the last input method event it was given: an
// event that commits nothing and composes nothing sets them without touching the text.
class Marker : public QObject
{
public:
    Marker(QLineEdit *box, qsizetype width)
        : QObject(box), box(box), width(width), hint(box->accessibleDescription())
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &Marker::Update);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ReadOnlyChange)
            QMetaObject::invokeMethod(this, &Marker::Update, Qt::QueuedConnection);
        // While an input method composes, its own formats are on show; marking would end it.
        if (event->type() == QEvent::InputMethod && !sending) {
            composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
            if (!composing)
                QMetaObject::invokeMethod(this, &Marker::Update, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Update()
    {
        const QString text = box->text();
        const qsizetype past = CharactersPastWidth(text, width);
        const QString said = past > 0 ? Said(width, past) : QString();
        // The field's own hint stays in its description, after what would be cut.
        const QString description =
            said.isEmpty() || hint.isEmpty() ? said + hint : said + u' ' + hint;
        if (box->accessibleDescription() != description) {
            box->setAccessibleDescription(description);
            box->setToolTip(said);
        }
        if (composing || box->isReadOnly() || (past <= 0 && !marked))
            return;
        QList<QInputMethodEvent::Attribute> formats;
        if (past > 0) {
            QTextCharFormat format;
            format.setForeground(QColor(PAST_TEXT));
            format.setBackground(QColor(PAST_GROUND));
            const qsizetype kept = KeptUnits(text, width);
            formats << QInputMethodEvent::Attribute(
                QInputMethodEvent::TextFormat, int(kept) - box->cursorPosition(),
                int(WithoutPadding(text).size() - kept), format);
        }
        QInputMethodEvent event(QString(), formats);
        sending = true;
        QCoreApplication::sendEvent(box, &event);
        sending = false;
        marked = past > 0;
    }

    static constexpr QRgb PAST_TEXT = qRgb(176, 0, 0);
    static constexpr QRgb PAST_GROUND = qRgb(255, 200, 200);

    QLineEdit *box;
    qsizetype width;
    const QString hint; // the example beside the field, for a screen reader
    bool composing = false;
    bool sending = false;
    bool marked = false;
};

} // namespace

void MarkTextPastWidth(QLineEdit *box, qsizetype width)
{
    new Marker(box, width);
}
