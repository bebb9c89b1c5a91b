/*
 * Gives the program's --help and --version output as character arrays fixed at compile time.
 * Adjacent literals are joined into one text, so a source line breaks on screen only where it has
 * its own line end: the sentence on the order of the due dates, for one, spans two literals. Both
 * texts finish with a line end, so whoever prints them need not add one. The option names, the
 * range 0 to 36500 and the exit statuses 0, 1, 2 and 75 are written out by hand, so a change in
 * the program's behaviour has to be repeated here.
 */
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
    "                       N giorni (da 0 a 36500).\n"
    "  --date <GG/MM/AAAA>  Prende il giorno GG/MM/AAAA per oggi (anche G-M-AA o\n"
    "                       G.M.AA; un anno di due cifre da 69 a 99 è 1969-1999,\n"
    "                       da 00 a 68 è 2000-2068).\n"
    "  --ics <FILE>         Scrive in FILE un calendario iCalendar di tutte le\n"
    "                       scadenze (- per lo standard output).\n"
    "  --vdir <CARTELLA>    Tiene CARTELLA in pari con l'archivio: un file .ics per\n"
    "                       scadenza (una vdir, per khal e vdirsyncer), riscrivendo\n"
    "                       solo quelli cambiati.\n"
    "  --notify             Invia una notifica sul desktop di ciò che scade oggi, o\n"
    "                       nei giorni di --days (nulla se non scade nulla), una\n"
    "                       volta al giorno per archivio: il giorno notificato è\n"
    "                       scritto in $XDG_STATE_HOME/scadiario/notifiche.\n"
    "Con --ics, --vdir o --notify l'elenco non è scritto.\n"
    "\n"
    "Argomenti:\n"
    "  CARTELLA             La cartella dell'archivio (normalmente quella di\n"
    "                       lavoro).\n"
    "\n"
    "Stato di uscita:\n"
    "  0  tutto bene, anche quando non scade nulla\n"
    "  1  l'archivio non si può leggere, il calendario o la vdir non si possono scrivere, o la\n"
    "     notifica è rifiutata o il giorno notificato non si può scrivere\n"
    "  2  uso sbagliato delle opzioni, un calendario che prenderebbe il posto\n"
    "     dell'archivio, o una cartella di --vdir che contiene file non suoi (non vi\n"
    "     tocca nulla)\n"
    "  75 la notifica non si può ancora consegnare (manca un display, il bus di sessione o il\n"
    "     suo server delle notifiche): va ritentata più tardi\n";

// SCADIARIO_VERSION has to be a macro giving a string literal, defined before this point: the
// three pieces are joined at compile time.
inline constexpr char VERSION_TEXT[] = "scadiario-scadenze " SCADIARIO_VERSION "\n";
