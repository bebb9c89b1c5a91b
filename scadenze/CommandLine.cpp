#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

namespace {

// The parser's own texts (usage, errors, the help and version options), in Italian.
class ParserTexts : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char * = nullptr,
                      int = -1) const override
    {
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return QString();
        return texts.value(QByteArray(sourceText));
    }
    bool isEmpty() const override { return false; }

private:
    const QHash<QByteArray, QString> texts{
        {"Usage: %1", QStringLiteral("Uso: %1")},
        {"Options:", QStringLiteral("Opzioni:")},
        {"Arguments:", QStringLiteral("Argomenti:")},
        {"[options]", QStringLiteral("[OPZIONI]")},
        {"Displays help on commandline options.", QStringLiteral("Mostra questo aiuto ed esce.")},
        {"Displays help including Qt specific options.",
         QStringLiteral("Mostra l'aiuto, con le opzioni proprie di Qt, ed esce.")},
        {"Displays version information.", QStringLiteral("Mostra la versione ed esce.")},
        {"Unknown option '%1'.", QStringLiteral("opzione sconosciuta '%1'")},
        {"Unknown options: %1.", QStringLiteral("opzioni sconosciute: %1")},
        {"Missing value after '%1'.", QStringLiteral("manca il valore dopo '%1'")},
        {"Unexpected value after '%1'.", QStringLiteral("valore inatteso dopo '%1'")},
    };
};

const char EXIT_STATUSES[] = "\nStato di uscita:\n"
                             "  0  tutto bene, anche quando non scade nulla\n"
                             "  1  l'archivio non si può leggere, il calendario non si può "
                             "scrivere o la notifica è rifiutata\n"
                             "  2  uso sbagliato delle opzioni\n"
                             "  75 la notifica non si può ancora inviare (nessun bus di sessione "
                             "o servizio delle notifiche): da riprovare\n";

CommandLine BadUsage(const QString &what)
{
    return {CommandLine::Action::BadUsage,
            {},
            QStringLiteral("%1. Per l'aiuto: %2 --help")
                .arg(what, QCoreApplication::applicationName())};
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments)
{
    static ParserTexts italian;
    QCoreApplication::installTranslator(&italian);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Elenca le scadenze dell'archivio Scadiario.TXT che cadono oggi: una riga per scadenza, "
        "in ordine di data.\nL'archivio si legge soltanto, non si scrive mai."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption days(
        QStringLiteral("days"),
        QStringLiteral("Elenca anche le scadenze il cui preavviso comincia entro N giorni."),
        QStringLiteral("N"));
    const QCommandLineOption date(QStringLiteral("date"),
                                  QStringLiteral("Prende il giorno GG/MM/AAAA per oggi."),
                                  QStringLiteral("GG/MM/AAAA"));
    const QCommandLineOption ics(QStringLiteral("ics"),
                                 QStringLiteral("Scrive in FILE un calendario iCalendar di tutte "
                                                "le scadenze (- per lo standard output)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption notify(
        QStringLiteral("notify"),
        QStringLiteral("Invia una notifica sul desktop di ciò che scade oggi (nulla se non "
                       "scade nulla)."));
    parser.addOptions({days, date, ics, notify});
    parser.addPositionalArgument(QStringLiteral("CARTELLA"),
                                 QStringLiteral("La cartella dell'archivio (normalmente quella di "
                                                "lavoro)."),
                                 QStringLiteral("[CARTELLA]"));

    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return BadUsage(parser.errorText());
        // The parser names an option without its dashes.
        const QString &name = unknown.first();
        return BadUsage(
            QStringLiteral("opzione sconosciuta '%1%2'")
                .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Named as the user knows the program, not by the path it was started from.
        QString text = parser.helpText();
        const QString started = QStringLiteral("Uso: %1").arg(arguments.value(0));
        if (text.startsWith(started))
            text.replace(0, started.size(),
                         QStringLiteral("Uso: %1").arg(QCoreApplication::applicationName()));
        return {CommandLine::Action::Help, {}, text + QString::fromUtf8(EXIT_STATUSES)};
    }
    if (parser.isSet(version))
        return {CommandLine::Action::Version,
                {},
                QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                              QCoreApplication::applicationVersion())};

    CommandLine result;
    Options &o = result.options;
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1)
        return BadUsage(QStringLiteral("una cartella sola, non %1").arg(folders.size()));
    if (!folders.isEmpty())
        o.folder = folders.first();
    if (parser.isSet(days)) {
        bool ok = false;
        const QString text = parser.value(days);
        o.days = text.toInt(&ok);
        if (!ok || o.days < 0 || o.days > MAX_DAYS || !text.front().isDigit())
            return BadUsage(QStringLiteral("--days vuole un numero di giorni da 0 a %1, non '%2'")
                                .arg(MAX_DAYS)
                                .arg(text));
    }
    if (parser.isSet(date)) {
        const auto today = ParseDate(parser.value(date));
        if (!today)
            return BadUsage(QStringLiteral("--date vuole una data GG/MM/AAAA che esista, non '%1'")
                                .arg(parser.value(date)));
        o.today = Day(*today);
    }
    if (parser.isSet(ics)) {
        o.ics = parser.value(ics);
        if (o.ics->isEmpty())
            return BadUsage(QStringLiteral("--ics vuole un nome di file, o - per lo standard "
                                           "output"));
    }
    o.notify = parser.isSet(notify);
    return result;
}
