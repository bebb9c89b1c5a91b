#include "FieldMarks.h"

#include "FieldWidth.h"
#include "Padding.h"
#include "Unstorable.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextCharFormat>

namespace {

// What the field says while its text is longer than the archive keeps.
QString PastWidthSaid(qsizetype width, qsizetype past)
{
    const QString cut = past == 1
                            ? QStringLiteral("l'ultimo carattere non sarà memorizzato")
                            : QStringLiteral("gli ultimi %1 non saranno memorizzati").arg(past);
    return QStringLiteral("Testo troppo lungo: l'archivio conserva %1 caratteri, %2.")
        .arg(width)
        .arg(cut);
}

// What the field says while its text holds characters the archive lacks: each of them once, in
// the order they come.
QString UnstorableSaid(const QString &text, const QList<TextSpan> &unstorable)
{
    constexpr qsizetype LISTED = 10;
    QStringList characters;
    for (const TextSpan &span : unstorable) {
        const QString character = text.mid(span.start, span.units);
        if (!characters.contains(character))
            characters.append(character);
    }
    QString listed = QStringList(characters.mid(0, LISTED)).join(u' ');
    if (characters.size() > LISTED)
        listed += QStringLiteral(" e altri %1").arg(characters.size() - LISTED);
    return characters.size() == 1
               ? QStringLiteral("Carattere che l'archivio non ha: %1, sarà memorizzato come \"?\".")
                     .arg(listed)
               : QStringLiteral(
                     "Caratteri che l'archivio non ha: %1, saranno memorizzati come \"?\".")
                     .arg(listed);
}

QString Joined(const QString &first, const QString &second)
{
    return first.isEmpty() || second.isEmpty() ? first + second : first + u' ' + second;
}

// A line edit draws its text with the formats of the last input method event it was given: an
// event that commits nothing and composes nothing sets them without touching the text.
class Marker : public QObject
{
public:
    Marker(QLineEdit *box, qsizetype width, std::function<void(const QString &)> tell)
        : QObject(box), box(box), width(width), tell(std::move(tell)),
          hint(box->accessibleDescription())
    {
        box->installEventFilter(this);
        // A line edit tells of an edit by the user just before it tells of the change.
        connect(box, &QLineEdit::textEdited, this, [this] { edited = true; });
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
        const QList<TextSpan> unstorable = UnstorableCharacters(text, width);
        const QString pastSaid = past > 0 ? PastWidthSaid(width, past) : QString();
        const QString unstorableSaid =
            unstorable.isEmpty() ? QString() : UnstorableSaid(text, unstorable);
        if (edited)
            Tell(pastSaid, unstorableSaid);
        edited = false;
        saidPast = !pastSaid.isEmpty();
        saidUnstorable = !unstorableSaid.isEmpty();
        const QString said = Joined(pastSaid, unstorableSaid);
        // The field's own hint stays in its description, after the marks.
        const QString description = Joined(said, hint);
        if (box->accessibleDescription() != description) {
            box->setAccessibleDescription(description);
            box->setToolTip(said);
        }
        if (composing || box->isReadOnly() || (said.isEmpty() && !marked))
            return;
        QList<QInputMethodEvent::Attribute> formats;
        for (const TextSpan &span : unstorable)
            formats << Marking(span, Format(UNSTORABLE_TEXT, UNSTORABLE_GROUND, true));
        if (past > 0) {
            const qsizetype kept = KeptUnits(text, width);
            formats << Marking({kept, WithoutPadding(text).size() - kept},
                               Format(PAST_TEXT, PAST_GROUND, false));
        }
        QInputMethodEvent event(QString(), formats);
        sending = true;
        QCoreApplication::sendEvent(box, &event);
        sending = false;
        marked = !said.isEmpty();
    }

    // Each mark that was not there before this edit, once.
    void Tell(const QString &pastSaid, const QString &unstorableSaid) const
    {
        const QString news =
            Joined(saidPast ? QString() : pastSaid, saidUnstorable ? QString() : unstorableSaid);
        if (!news.isEmpty() && tell)
            tell(news);
    }

    static QTextCharFormat Format(QRgb text, QRgb ground, bool underlined)
    {
        QTextCharFormat format;
        format.setForeground(QColor(text));
        format.setBackground(QColor(ground));
        if (underlined) {
            format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            format.setUnderlineColor(QColor(PAST_TEXT));
        }
        return format;
    }
    // Input method events place their formats from the caret.
    QInputMethodEvent::Attribute Marking(TextSpan span, const QTextCharFormat &format) const
    {
        return QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                            int(span.start) - box->cursorPosition(),
                                            int(span.units), format);
    }

    static constexpr QRgb PAST_TEXT = qRgb(176, 0, 0);
    static constexpr QRgb PAST_GROUND = qRgb(255, 200, 200);
    static constexpr QRgb UNSTORABLE_TEXT = qRgb(0, 0, 128);
    static constexpr QRgb UNSTORABLE_GROUND = qRgb(255, 224, 128);

    QLineEdit *box;
    qsizetype width;
    const std::function<void(const QString &)> tell;
    const QString hint;          // the example beside the field, for a screen reader
    bool edited = false;         // the change under way is the user's
    bool saidPast = false;       // the text is past the width, and says so
    bool saidUnstorable = false; // the text holds characters the archive lacks, and says so
    bool composing = false;
    bool sending = false;
    bool marked = false;
};

} // namespace

void MarkField(QLineEdit *box, qsizetype width, std::function<void(const QString &)> tell)
{
    new Marker(box, width, std::move(tell));
}
