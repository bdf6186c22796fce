// SPDX-License-Identifier: GPL-3.0-or-later
#include "internetgamestab.h"

#include "directorybrowser.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

namespace {

enum GameColumn {
    NameColumn,
    PlayersColumn,
    RoundColumn,
    StateColumn,
    PingColumn
};

constexpr int ServerRole = Qt::UserRole;

QString roundText(const ProtoBuf::DirectoryRegistration &game)
{
    const QString rounds = game.rounds() == 0 ? InternetGamesTab::tr("endless") : QString::number(game.rounds());
    if (game.current_round() == 0)
        return game.rounds() == 0 ? rounds : InternetGamesTab::tr("%1 rounds").arg(rounds);
    return InternetGamesTab::tr("%1 of %2").arg(game.current_round()).arg(rounds);
}

QString stateText(const ListedGame &game)
{
    if (game.isRunning())
        return InternetGamesTab::tr("Running");
    if (game.isFull())
        return InternetGamesTab::tr("Full");
    return InternetGamesTab::tr("Waiting");
}

// A name as anyone may have registered it: on one line, without control
// characters.
QString shownName(const std::string &name)
{
    QString text = QString::fromStdString(name);
    for (QChar &character : text) {
        if (!character.isPrint())
            character = QLatin1Char(' ');
    }
    return text.simplified();
}

// The nearest first; those without an answer last, by name.
bool nearer(const ListedGame &a, const ListedGame &b)
{
    if ((a.ping < 0) != (b.ping < 0))
        return a.ping >= 0;
    if (a.ping != b.ping)
        return a.ping < b.ping;
    return QString::fromStdString(a.game.name()) < QString::fromStdString(b.game.name());
}

} // namespace

InternetGamesTab::InternetGamesTab(const QStringList &directories, QWidget *parent)
    : QWidget(parent)
    , browser(new DirectoryBrowser(directories, this))
    , model(new QStandardItemModel(0, 5, this))
    , list(new QTreeView)
    , hideUnjoinable(new QCheckBox(tr("Hide full and running games")))
    , previousPage(new QPushButton(tr("Previous")))
    , nextPage(new QPushButton(tr("Next")))
    , pageLabel(new QLabel)
    , status(new QLabel)
{
    model->setHorizontalHeaderLabels({tr("Name"), tr("Players"), tr("Round"), tr("State"), tr("Ping")});
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setMinimumWidth(460);
    list->setFixedHeight(140);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            emit gameChosen(serverAt(current));
    });
    connect(list, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &index) { emit gameJoined(serverAt(index)); });

    auto *refreshButton = new QPushButton(tr("Refresh"));
    connect(refreshButton, &QPushButton::clicked, this, &InternetGamesTab::refresh);
    connect(hideUnjoinable, &QCheckBox::toggled, this, &InternetGamesTab::showGames);
    connect(previousPage, &QPushButton::clicked, this, [this] { browser->requestPage(browser->page() - 1); });
    connect(nextPage, &QPushButton::clicked, this, [this] { browser->requestPage(browser->page() + 1); });
    connect(browser, &DirectoryBrowser::changed, this, &InternetGamesTab::showGames);
    status->setWordWrap(true);

    auto *controls = new QHBoxLayout;
    controls->addWidget(hideUnjoinable);
    controls->addStretch();
    controls->addWidget(refreshButton);
    auto *paging = new QHBoxLayout;
    paging->addWidget(status, 1);
    paging->addWidget(previousPage);
    paging->addWidget(pageLabel);
    paging->addWidget(nextPage);
    auto *layout = new QGridLayout(this);
    layout->addLayout(controls, 0, 0);
    layout->addWidget(list, 1, 0);
    layout->addLayout(paging, 2, 0);

    refreshTimer.setInterval(RefreshMsec);
    connect(&refreshTimer, &QTimer::timeout, this, &InternetGamesTab::refresh);
    showGames();
}

void InternetGamesTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    refreshTimer.start();
}

void InternetGamesTab::hideEvent(QHideEvent *event)
{
    refreshTimer.stop();
    QWidget::hideEvent(event);
}

void InternetGamesTab::refresh()
{
    // A click restarts the interval: the directories need no second ask soon after.
    if (refreshTimer.isActive())
        refreshTimer.start();
    browser->requestPage(browser->page());
}

void InternetGamesTab::showGames()
{
    QList<ListedGame> games = browser->games();
    if (hideUnjoinable->isChecked()) {
        games.erase(std::remove_if(games.begin(), games.end(),
                                   [](const ListedGame &game) { return game.isFull() || game.isRunning(); }),
                    games.end());
    }
    std::stable_sort(games.begin(), games.end(), nearer);

    const QModelIndex current = list->currentIndex();
    const QString chosen = current.isValid() ? serverAt(current) : QString();
    // Choosing the same game again must not overwrite what the player typed since.
    const QSignalBlocker blocker(list->selectionModel());
    model->setRowCount(0);
    for (const ListedGame &game : qAsConst(games)) {
        const ProtoBuf::DirectoryRegistration &registration = game.game;
        QList<QStandardItem *> row{
            new QStandardItem(shownName(registration.name())),
            new QStandardItem(
                tr("%1 of %2, %3 bots").arg(registration.humans()).arg(registration.seats()).arg(registration.bots())),
            new QStandardItem(roundText(registration)),
            new QStandardItem(stateText(game)),
            new QStandardItem(game.ping < 0 ? QString(QChar(0x2013)) : tr("%1 ms").arg(game.ping)),
        };
        row.first()->setData(game.serverText(), ServerRole);
        for (QStandardItem *item : qAsConst(row)) {
            item->setToolTip(game.isRunning() ? tr("%1, double-click to watch").arg(game.serverText())
                                              : game.serverText());
            // Still listed, but shown as a game there is no seat in.
            if (game.isRunning() || game.isFull())
                item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
        }
        model->appendRow(row);
        if (game.serverText() == chosen)
            list->setCurrentIndex(model->index(model->rowCount() - 1, 0));
    }

    status->setText(statusText());
    pageLabel->setText(tr("Page %1 of %2").arg(browser->page() + 1).arg(browser->pageCount()));
    previousPage->setEnabled(browser->page() > 0);
    nextPage->setEnabled(browser->page() + 1 < browser->pageCount());
}

QString InternetGamesTab::statusText() const
{
    if (browser->directoryCount() == 0)
        return tr("No game directory is set up.");
    if (browser->answeredCount() == 0)
        return browser->isWaiting() ? tr("Asking the game directories…")
                                    : tr("No game directory answers. Check the connection to the internet.");
    if (!browser->isWaiting() && browser->answeredCount() < browser->directoryCount())
        return tr("%1 of %2 game directories answered.").arg(browser->answeredCount()).arg(browser->directoryCount());
    if (browser->games().isEmpty() && !browser->isWaiting())
        return tr("No games are listed.");
    return QString();
}

QString InternetGamesTab::serverAt(const QModelIndex &index) const
{
    return model->index(index.row(), NameColumn).data(ServerRole).toString();
}
