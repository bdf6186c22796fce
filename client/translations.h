// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

#include <QString>

// Puts the client into the player's language: its own texts and the
// toolkit's (dialog buttons, the command line's version option). The
// language is a code such as "de" or "fr_CH", or empty for the system's
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), whose first language that is
// English or that the client ships wins. English needs no translation.
// Returns whether a translation was installed.
bool installTranslations(const QString &language);

#endif // TRANSLATIONS_H
