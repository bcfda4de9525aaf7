#pragma once
// The texts Qt itself shows in the organiser's window (the file dialogs'
// captions and buttons, the line editors' menus) in Russian, from the
// translations the system's Qt installs (Debian: qt6-translations-l10n).
// On Windows the file dialogs are the system's own, in its language.

class QCoreApplication;

// Installs Qt's Russian texts into app; false when the system has none (Qt
// then shows its own English ones).
bool InstallQtRussianTexts(QCoreApplication& app);
