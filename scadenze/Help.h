#pragma once

// What --help and --version print.

inline constexpr char HELP_TEXT[] =
    "Uso: scadiario-scadenze [OPZIONI] [CARTELLA]\n"
    "Elenca le scadenze dell'archivio Scadiario.TXT che cadono oggi: una riga per scadenza, in "
    "ordine di data.\n"
    "L'archivio si legge soltanto, non si scrive mai.\n"
    "\n"
    "Opzioni:\n"
    "  -h, --help           Mostra questo aiuto ed esce.\n"
    "  -v, --version        Mostra la versione ed esce.\n"
    "  --days <N>           Elenca anche le scadenze il cui preavviso comincia entro\n"
    "                       N giorni.\n"
    "  --date <GG/MM/AAAA>  Prende il giorno GG/MM/AAAA per oggi.\n"
    "  --ics <FILE>         Scrive in FILE un calendario iCalendar di tutte le\n"
    "                       scadenze (- per lo standard output).\n"
    "  --notify             Invia una notifica sul desktop di ciò che scade oggi\n"
    "                       (nulla se non scade nulla).\n"
    "\n"
    "Argomenti:\n"
    "  CARTELLA             La cartella dell'archivio (normalmente quella di\n"
    "                       lavoro).\n"
    "\n"
    "Stato di uscita:\n"
    "  0  tutto bene, anche quando non scade nulla\n"
    "  1  l'archivio non si può leggere, o la notifica o il calendario non si possono inviare o "
    "scrivere\n"
    "  2  uso sbagliato delle opzioni\n"
    "  75 la notifica non si può ancora consegnare (manca il bus di sessione o il suo server\n"
    "     delle notifiche): va ritentata più tardi\n";

inline constexpr char VERSION_TEXT[] = "scadiario-scadenze " SCADIARIO_VERSION "\n";
