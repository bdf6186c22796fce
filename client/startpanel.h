// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STARTPANEL_H
#define STARTPANEL_H

#include <QWidget>

// What the window shows while no game is on: the two ways into one.
class StartPanel : public QWidget
{
    Q_OBJECT

public:
    explicit StartPanel(QWidget *parent = nullptr);

signals:
    void newGameRequested();
    void connectRequested();
};

#endif // STARTPANEL_H
