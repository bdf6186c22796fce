// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HOWTOPLAYDIALOG_H
#define HOWTOPLAYDIALOG_H

#include <QDialog>
#include <QStringList>

class QTextBrowser;

// The non-modal How to Play page: the food chain, the points, bonus points
// and coloured blocks, and the keys, shown with the game's own pictures.
class HowToPlayDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HowToPlayDialog(QWidget *parent = nullptr);

    // The names of the pictures the page shows, as its text refers to them.
    static QStringList pictureNames();

private:
    // Puts every picture into the page's document, enlarged without blur.
    void addPictures(QTextBrowser *page) const;
    static QString pageText();
};

#endif // HOWTOPLAYDIALOG_H
