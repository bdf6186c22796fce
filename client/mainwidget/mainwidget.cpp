#include "mainwidget.h"

#include "audio/audiomanager.h"
#include "audio/gaplessaudioplayer.h"
#include "mazeview.h"
#include "model/color.h"
#include "model/direction.h"
#include "model/map.h"
#include "model/sceneholder.h"
#include "net/mapcodec.h"
#include "net/playername.h"
#include "net/transport.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const int PollInterval = 125;
const int ConnectWait = 3000;
const int DisconnectWait = 3000;
const qint32 AmbientPrefinishMark = 100;

// Rows of a score grid.
const int RoundRow = 0;
const int GameRow = 1;
}

MainWidget::MainWidget(QWidget *parent)
    : QWidget(parent)
    , currentKey(0)
    , ambientPlayer(nullptr)
    , host(nullptr)
    , peer(nullptr)
    , scene(nullptr)
    , maxPlayers(0)
    , timer(nullptr)
    , roundStartTimer(new QTimer(this))
{
    roundStartTimer->setSingleShot(true);
    // The pause must last as long as the server's: a coarse timer may end it early.
    roundStartTimer->setTimerType(Qt::PreciseTimer);
    roundStartTimer->setInterval(SharedFacts::OpeningPauseMsec);
    connect(roundStartTimer, &QTimer::timeout, this, &MainWidget::startGame);

    host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host) {
        ambientPlayer = new GaplessAudioPlayer(AudioManager::Ambient, AmbientPrefinishMark, this);
        timer = new QTimer(this);
        timer->setInterval(PollInterval);
        connect(timer, &QTimer::timeout, this, &MainWidget::readServerUpdates);
    } else {
        const QString text = tr("An error occurred while trying to create an ENet client host");
        QMessageBox::critical(this, tr("Error"), text, QMessageBox::Ok);
        qCritical("%s", qPrintable(text));
    }
}

MainWidget::~MainWidget()
{
    doDisconnect();
    deleteGUI();
    if (host)
        enet_host_destroy(host);
}

void MainWidget::setAmbientMuted(bool muted)
{
    if (ambientPlayer)
        ambientPlayer->setMuted(muted);
}

void MainWidget::setPlayerName(const QString &name)
{
    playerName = cleanPlayerName(name);
}

void MainWidget::doConnect(const QString &srv, uint port)
{
    deleteGUI();
    const bool hadConnection = peer != nullptr;
    if (hadConnection)
        stopGame();

    const quint32 color = connectToServer(srv, port);
    if (color != 0) {
        // The old game is over; its scene is not shown again.
        delete scene;
        scene = new SceneHolder(this);
        scene->setOwnColor(static_cast<Color>(color));
        scene->showWaitingForPlayers();
        seatNames.clear();
        createGUI();
        sendPlayerName();
        timer->start();
        emit connected(true);
        return;
    }

    // The old connection is gone too, so the menu must not go on offering
    // to disconnect it.
    if (hadConnection) {
        timer->stop();
        emit connected(false);
    }
    QMessageBox::critical(this, tr("Error"), tr("Failed to connect to server"), QMessageBox::Ok);
}

quint32 MainWidget::connectToServer(const QString &srv, uint port)
{
    disconnectPeer();
    if (!host)
        return 0;

    ENetAddress address;
    if (enet_address_set_host(&address, srv.toLocal8Bit().constData()) < 0)
        return 0;
    address.port = static_cast<enet_uint16>(port);

    peer = enet_host_connect(host, &address, 1, 0);
    if (!peer) {
        qCritical("No available peers for initiating an ENet connection");
        return 0;
    }

    ENetEvent event;
    if (enet_host_service(host, &event, ConnectWait) > 0 && event.type == ENET_EVENT_TYPE_CONNECT
        && enet_host_service(host, &event, ConnectWait) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
        const SharedBytes payload = packetPayload(event.packet);
        enet_packet_destroy(event.packet);
        ProtoBuf::Init init;
        if (init.ParseFromArray(payload->constData(), payload->size()) && isUsable(init)) {
            maxPlayers = init.maxplayers();
            silence.start();
            return init.color() & ColorMask;
        }
        qWarning("Invalid initialize packet from server");
    }

    enet_peer_reset(peer);
    peer = nullptr;
    return 0;
}

bool MainWidget::isUsable(const ProtoBuf::Init &init) const
{
    const quint32 seats = init.maxplayers();
    if (seats == 0 || seats > static_cast<quint32>(playerColorCount()))
        return false;
    // The own colour must be one of the game's seats, or there would be no
    // score box to judge the game by.
    const quint32 color = init.color() & ColorMask;
    for (quint32 seat = 0; seat < seats; ++seat) {
        if (colorBits(playerColors[seat]) == color)
            return true;
    }
    return false;
}

void MainWidget::disconnectPeer()
{
    if (!peer)
        return;
    if (peer->state != ENET_PEER_STATE_DISCONNECTED) {
        enet_peer_disconnect(peer, 0);
        ENetEvent event;
        bool waiting = true;
        while (waiting) {
            if (enet_host_service(host, &event, DisconnectWait) <= 0) {
                enet_peer_reset(peer);
                break;
            }
            switch (event.type) {
            case ENET_EVENT_TYPE_RECEIVE:
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                waiting = false;
                break;
            default:
                break;
            }
        }
    }
    peer = nullptr;
}

void MainWidget::createGUI()
{
    setFocusPolicy(Qt::StrongFocus);
    setFocus();

    auto *mainLayout = new QVBoxLayout;
    auto *playerRow = new QHBoxLayout;

    for (quint32 seat = 0; seat < maxPlayers; ++seat) {
        auto *scores = new QGridLayout;
        scores->addWidget(new QLabel(tr("Current:")), RoundRow, 0);
        scores->addWidget(new QLabel(tr("Total:")), GameRow, 0);
        scores->addWidget(new QLabel(QStringLiteral("0")), RoundRow, 1, Qt::AlignLeft);
        scores->addWidget(new QLabel(QStringLiteral("0")), GameRow, 1, Qt::AlignLeft);
        scores->setColumnStretch(1, 10);
        scores->setSizeConstraint(QLayout::SetMinimumSize);

        auto *box = new QGroupBox(tr("Player %1").arg(seat + 1));
        box->setObjectName(QStringLiteral("actor%1").arg(seat + 1));
        box->setCheckable(true);
        connect(box, &QGroupBox::clicked, this, &MainWidget::playerScoreClicked);
        box->setLayout(scores);
        playerScoreLayouts.append(scores);

        if (playerColors[seat] == scene->ownColor())
            playerRow->insertWidget(0, box);
        else
            playerRow->addWidget(box);
    }
    mainLayout->addLayout(playerRow, 0);

    auto *view = new MazeView(scene);
    // Key presses belong to this widget, which steers the figure.
    view->setFocusPolicy(Qt::NoFocus);
    mainLayout->addWidget(view, 1);

    QFile styleSheet(QStringLiteral(":/stylesheet"));
    if (styleSheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromLatin1(styleSheet.readAll()));

    setLayout(mainLayout);
}

void MainWidget::readServerUpdates()
{
    ENetEvent event;
    while (enet_host_service(host, &event, 1) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_DISCONNECT:
            peer = nullptr;
            onDisconnect(judgeEnding(event.data, silence.elapsed()));
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            processServerUpdates(&event);
            enet_packet_destroy(event.packet);
            break;
        default:
            break;
        }
    }
}

void MainWidget::processServerUpdates(ENetEvent *event)
{
    silence.restart();
    const SharedBytes payload = packetPayload(event->packet);
    if (!updatePacket.ParseFromArray(payload->constData(), payload->size()) || !isUsable(updatePacket)) {
        qWarning("Invalid update packet from server");
        return;
    }

    const bool roundStarts = updatePacket.eating_order_size() > 0;
    if (roundStarts) {
        stopGame();
        QList<Color> order;
        for (quint32 color : updatePacket.eating_order())
            order.append(static_cast<Color>(color & ColorMask));
        scene->setEatingOrder(order);
        roundStartTimer->start();
        AudioManager::instance()->play(AudioManager::RoundStart);
    }

    Map map;
    readMapFromUpdate(updatePacket, map);
    scene->updateMap(map);

    updateScore(updatePacket);
    updateNames(updatePacket);
    if (roundStarts)
        scene->showEatingOrder();
}

bool MainWidget::isUsable(const ProtoBuf::MapUpdate &update) const
{
    const int seats = static_cast<int>(maxPlayers);
    return update.field_size() == MapWidth * MapHeight
        && update.round_points_size() >= seats
        && update.game_points_size() >= seats;
}

QLabel *MainWidget::scoreLabel(int seat, int row) const
{
    return static_cast<QLabel *>(playerScoreLayouts.at(seat)->itemAtPosition(row, 1)->widget());
}

void MainWidget::updateScore(const ProtoBuf::MapUpdate &update)
{
    for (int seat = 0; seat < playerScoreLayouts.size(); ++seat) {
        scoreLabel(seat, RoundRow)->setText(QString::number(update.round_points(seat)));
        scoreLabel(seat, GameRow)->setText(QString::number(update.game_points(seat)));
    }
}

void MainWidget::updateNames(const ProtoBuf::MapUpdate &update)
{
    if (update.names_size() == 0)
        return;
    seatNames.clear();
    for (int seat = 0; seat < playerScoreLayouts.size(); ++seat) {
        // What the server sent is shown as plain text, never as markup.
        const QString name = seat < update.names_size() ? cleanPlayerName(QString::fromStdString(update.names(seat)))
                                                        : QString();
        seatNames << (name.isEmpty() ? tr("Player %1").arg(seat + 1) : name);
        if (auto *box = qobject_cast<QGroupBox *>(playerScoreLayouts.at(seat)->parentWidget()))
            box->setTitle(seatNames.last());
    }
}

void MainWidget::sendPlayerName()
{
    if (playerName.isEmpty())
        return;
    // Direction 0 changes nothing; servers that know no names ignore the rest.
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(0);
    update.set_name(playerName.toStdString());
    sendMessage(update, peer, host);
}

void MainWidget::startGame()
{
    scene->hideOverlay();
    // A direction key held through the pause reaches the server at once.
    sendKeyUpdate();
    if (ambientPlayer)
        ambientPlayer->play();
}

void MainWidget::stopGame()
{
    roundStartTimer->stop();
    if (ambientPlayer)
        ambientPlayer->pause();
    if (scene)
        scene->clearMap();
}

void MainWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    QWidget::keyPressEvent(event);

    const quint32 code = translateKey(event->key());
    if (code == 0)
        return;
    const quint32 previous = currentKey;
    currentKey = code;
    if (code != previous)
        sendKeyUpdate();
}

void MainWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    QWidget::keyReleaseEvent(event);
    // The server keeps the last direction it got; nothing to send.
    currentKey = 0;
}

quint32 MainWidget::translateKey(int key)
{
    switch (key) {
    case Qt::Key_A:
    case Qt::Key_Left:
        return directionToBits(Direction::Left, 0);
    case Qt::Key_D:
    case Qt::Key_Right:
        return directionToBits(Direction::Right, 0);
    case Qt::Key_W:
    case Qt::Key_Up:
        return directionToBits(Direction::Up, 0);
    case Qt::Key_S:
    case Qt::Key_Down:
        return directionToBits(Direction::Down, 0);
    default:
        return 0;
    }
}

void MainWidget::sendKeyUpdate()
{
    if (!peer || currentKey == 0)
        return;
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(currentKey);
    sendMessage(update, peer, host);
}

void MainWidget::playerScoreClicked()
{
    // An unchecked checkable group box would grey out its scores.
    if (auto *box = qobject_cast<QGroupBox *>(sender()))
        box->setChecked(true);
}

void MainWidget::doDisconnect()
{
    if (!peer)
        return;
    // Silent at once, not after the goodbye to the server, which may take
    // seconds. Pausing every player first silences the game before the
    // stops, which some back ends take their time over.
    if (ambientPlayer)
        ambientPlayer->pause();
    AudioManager::instance()->pause();
    AudioManager::instance()->stop();
    disconnectPeer();
    onDisconnect();
}

void MainWidget::onDisconnect(GameEnding ending)
{
    if (!scene)
        return;
    stopGame();
    timer->stop();
    scene->QGraphicsScene::clear();
    if (ending == GameEnding::Verdict && seatNames.isEmpty())
        scene->showGameOver(isWinner());
    else if (ending == GameEnding::Verdict)
        scene->showMessage(verdictText());
    else if (ending != GameEnding::Left)
        scene->showMessage(endingText(ending));
    emit connected(false);
}

QString MainWidget::verdictText() const
{
    if (isWinner())
        return tr("You won!");
    int best = 0;
    for (int seat = 1; seat < playerScoreLayouts.size(); ++seat) {
        if (scoreLabel(seat, GameRow)->text().toUInt() > scoreLabel(best, GameRow)->text().toUInt())
            best = seat;
    }
    return tr("%1 won!").arg(seatNames.value(best));
}

bool MainWidget::isWinner() const
{
    int ownSeat = -1;
    for (int seat = 0; seat < playerScoreLayouts.size(); ++seat) {
        if (playerColors[seat] == scene->ownColor())
            ownSeat = seat;
    }
    if (ownSeat < 0)
        return false;

    const uint ownTotal = scoreLabel(ownSeat, GameRow)->text().toUInt();
    for (int seat = 0; seat < playerScoreLayouts.size(); ++seat) {
        if (seat != ownSeat && scoreLabel(seat, GameRow)->text().toUInt() > ownTotal)
            return false;
    }
    return true;
}

void MainWidget::deleteGUI()
{
    deleteLayout(layout());
    playerScoreLayouts.clear();
}

void MainWidget::deleteLayout(QLayout *layout)
{
    if (!layout)
        return;
    // A copy: deleting a sub-layout takes it out of the children list.
    const QObjectList children = layout->children();
    for (QObject *child : children) {
        if (auto *childLayout = qobject_cast<QLayout *>(child))
            deleteLayout(childLayout);
    }
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    delete layout;
}
