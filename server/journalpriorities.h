// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef JOURNALPRIORITIES_H
#define JOURNALPRIORITIES_H

// When standard error is the journal ($JOURNAL_STREAM names it), every line
// of a warning or an error starts with its syslog priority ("<4>", "<3>"),
// so the journal files it as one.
void installJournalPriorities();

#endif // JOURNALPRIORITIES_H
