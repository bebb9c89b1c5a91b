#include "QtTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

void InstallQtTranslations()
{
    // The application object must already exist: as parent, it keeps the translator alive after
    // this function returns.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral(":/translations/qtbase_it.qm")))
        QCoreApplication::installTranslator(translator);
}
