// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef INTERNETGAMESTAB_H
#define INTERNETGAMESTAB_H

#include <QStringList>
#include <QTimer>
#include <QWidget>

class DirectoryBrowser;
class QCheckBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTreeView;

// The games that the game directories list, a page at a time: name,
// players, round, state and ping, the nearest game first, optionally
// without the games that are full or running. It asks again on request and
// every RefreshMsec while it is shown, and says so when no directory
// answers. Choosing a game tells its address, a double-click joins it; a
// running game is joined as a watcher.
class InternetGamesTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RefreshMsec = 10000;

    // directories as the settings list them.
    explicit InternetGamesTab(const QStringList &directories, QWidget *parent = nullptr);

signals:
    void gameChosen(const QString &server);
    void gameJoined(const QString &server);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void showGames();
    QString statusText() const;
    QString serverAt(const QModelIndex &index) const;

    DirectoryBrowser *browser;
    QStandardItemModel *model;
    QTreeView *list;
    QCheckBox *hideUnjoinable;
    QPushButton *previousPage;
    QPushButton *nextPage;
    QLabel *pageLabel;
    QLabel *status;
    QTimer refreshTimer;
};

#endif // INTERNETGAMESTAB_H
