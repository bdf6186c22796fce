// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STARTPANEL_H
#define STARTPANEL_H

#include <QWidget>

class QPushButton;

// What the window shows while no game is on: the two ways into one.
class StartPanel : public QWidget
{
    Q_OBJECT

public:
    explicit StartPanel(QWidget *parent = nullptr);

    // Shows or hides "Rejoin your seat", for a seat a server still holds.
    void offerRejoin(bool offered);

signals:
    void newGameRequested();
    void connectRequested();
    void rejoinRequested();

private:
    QPushButton *rejoinButton;
};

#endif // STARTPANEL_H
