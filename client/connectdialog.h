// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONNECTDIALOG_H
#define CONNECTDIALOG_H

#include <QDialog>
#include <QStringList>

class PlayerNameField;
class QComboBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct FoundGame;

// Asks for a server address, offering the history of accepted ones. It only
// collects the text: whoever listens to submitted() checks it and closes the
// dialog, so a bad address leaves it open as typed.
class ConnectDialog : public QDialog
{
    Q_OBJECT

public:
    ConnectDialog(const QStringList &history, QWidget *parent = nullptr);

    QString serverText() const;
    // Shows text as the current entry, adding it on top when it is not in
    // the history.
    void offer(const QString &text);
    // Adds a field for the player's name, proposing name.
    void askName(const QString &name);
    // The name typed, empty when none was asked or typed.
    QString playerName() const;
    // The games found on the network; choosing one fills in its address,
    // a double-click joins it.
    void showGames(const QList<FoundGame> &games);
    // Adds the tab of the games that these game directories list.
    void listInternetGames(const QStringList &directories);

signals:
    // The user chose OK.
    void submitted();

private:
    QComboBox *comboBox() const;
    void chooseGame(QTreeWidgetItem *item);
    void joinGame(QTreeWidgetItem *item);

    QTreeWidget *gameList;
    QTabWidget *gameTabs;
    PlayerNameField *nameField = nullptr;
};

#endif // CONNECTDIALOG_H
