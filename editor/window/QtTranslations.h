#pragma once

// Qt's own texts (the buttons of the message boxes, the text boxes' menu) in Italian, as the rest
// of the window, on any system language: Qt's Italian translation in Qt's translations folder.
void InstallQtTranslations();
