// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ABOUTDIALOG_H
#define ABOUTDIALOG_H

#include <QDialog>

// The non-modal About box: the figures of all four colours, a few words on
// the game and the toolkit the program was built with.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    // The rich text the box shows.
    static QString aboutText();
};

#endif // ABOUTDIALOG_H
