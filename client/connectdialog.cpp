// SPDX-License-Identifier: GPL-3.0-or-later
#include "connectdialog.h"

#include "discoverybrowser.h"
#include "internetgamestab.h"
#include "playernamefield.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

namespace {
enum GameColumn {
    ServerColumn,
    PlayersColumn,
    RoundColumn,
    StateColumn
};

QString roundText(const ProtoBuf::DiscoveryAnswer &answer)
{
    const QString rounds = answer.rounds() == 0 ? ConnectDialog::tr("endless") : QString::number(answer.rounds());
    if (answer.current_round() == 0)
        return answer.rounds() == 0 ? rounds : ConnectDialog::tr("%1 rounds").arg(rounds);
    return ConnectDialog::tr("%1 of %2").arg(answer.current_round()).arg(rounds);
}

QString stateText(const FoundGame &game)
{
    if (game.isRunning())
        return ConnectDialog::tr("Running");
    if (game.isFull())
        return ConnectDialog::tr("Full");
    return ConnectDialog::tr("Waiting");
}
}

ConnectDialog::ConnectDialog(const QStringList &history, QWidget *parent)
    : QDialog(parent)
    , gameList(new QTreeWidget)
    , gameTabs(new QTabWidget)
{
    setModal(true);
    setWindowTitle(tr("Connect"));

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(tr("Server address:")), 0, 0);

    auto *servers = new QComboBox;
    servers->setEditable(true);
    servers->setInsertPolicy(QComboBox::InsertAtTop);
    servers->addItems(history);
    layout->addWidget(servers, 0, 1);

    gameList->setHeaderLabels({tr("Server"), tr("Players"), tr("Round"), tr("State")});
    gameList->setRootIsDecorated(false);
    gameList->setAllColumnsShowFocus(true);
    gameList->setMinimumWidth(460);
    gameList->setFixedHeight(140);
    gameList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(gameList, &QTreeWidget::currentItemChanged, this, &ConnectDialog::chooseGame);
    connect(gameList, &QTreeWidget::itemDoubleClicked, this, &ConnectDialog::joinGame);
    gameTabs->addTab(gameList, tr("Your network"));
    layout->addWidget(gameTabs, 3, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    layout->addWidget(buttons, 4, 0, 1, 5);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &ConnectDialog::submitted);
}

QString ConnectDialog::serverText() const
{
    return comboBox()->currentText();
}

void ConnectDialog::offer(const QString &text)
{
    QComboBox *servers = comboBox();
    int index = servers->findText(text);
    if (index < 0) {
        servers->insertItem(0, text);
        index = 0;
    }
    servers->setCurrentIndex(index);
}

void ConnectDialog::askName(const QString &name)
{
    auto *grid = static_cast<QGridLayout *>(layout());
    nameField = new PlayerNameField(name);
    grid->addWidget(new QLabel(tr("Your name:")), 1, 0);
    grid->addWidget(nameField, 1, 1);
}

QString ConnectDialog::playerName() const
{
    return nameField ? nameField->name() : QString();
}

void ConnectDialog::showGames(const QList<FoundGame> &games)
{
    const QTreeWidgetItem *current = gameList->currentItem();
    const QString chosen = current ? current->text(ServerColumn) : QString();
    // The same choice again must not overwrite what the player typed since.
    const QSignalBlocker blocker(gameList);
    gameList->clear();
    for (const FoundGame &game : games) {
        const ProtoBuf::DiscoveryAnswer &answer = game.answer;
        auto *item = new QTreeWidgetItem(gameList);
        item->setText(ServerColumn, game.serverText());
        item->setText(PlayersColumn,
                      tr("%1 of %2, %3 bots").arg(answer.humans()).arg(answer.seats()).arg(answer.bots()));
        item->setText(RoundColumn, roundText(answer));
        item->setText(StateColumn, stateText(game));
        // Still listed, but shown as a game there is no seat in.
        if (game.isRunning() || game.isFull()) {
            for (int column = 0; column < gameList->columnCount(); ++column)
                item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
        }
        if (item->text(ServerColumn) == chosen)
            gameList->setCurrentItem(item);
    }
}

void ConnectDialog::listInternetGames(const QStringList &directories)
{
    auto *internet = new InternetGamesTab(directories);
    connect(internet, &InternetGamesTab::gameChosen, this,
            [this](const QString &server) { comboBox()->setEditText(server); });
    connect(internet, &InternetGamesTab::gameJoined, this, [this](const QString &server) {
        comboBox()->setEditText(server);
        emit submitted();
    });
    gameTabs->addTab(internet, tr("Internet"));
}

void ConnectDialog::chooseGame(QTreeWidgetItem *item)
{
    if (item)
        comboBox()->setEditText(item->text(ServerColumn));
}

void ConnectDialog::joinGame(QTreeWidgetItem *item)
{
    if (!item)
        return;
    chooseGame(item);
    emit submitted();
}

QComboBox *ConnectDialog::comboBox() const
{
    auto *grid = static_cast<QGridLayout *>(layout());
    return static_cast<QComboBox *>(grid->itemAtPosition(0, 1)->widget());
}
