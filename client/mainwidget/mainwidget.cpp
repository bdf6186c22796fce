#include "mainwidget.h"

#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "mazeview.h"
#include "model/color.h"
#include "model/direction.h"
#include "model/map.h"
#include "model/sceneholder.h"
#include "net/disconnectreason.h"
#include "net/handshake.h"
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
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const int PollInterval = 125;
const int ConnectWait = 3000;
const int DisconnectWait = 3000;
const qint32 AmbientPrefinishMark = 100;
// How soon a lost connection is tried once more by itself.
const int RejoinDelay = 2000;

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
    , rejoinTimer(new QTimer(this))
{
    rejoinTimer->setSingleShot(true);
    rejoinTimer->setInterval(RejoinDelay);
    connect(rejoinTimer, &QTimer::timeout, this, [this] { tryRejoin(); });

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
    rejoinTimer->stop();
    const bool hadConnection = peer != nullptr;
    if (hadConnection)
        stopGame();

    ProtoBuf::Init init;
    if (connectToServer(srv, port, &init)) {
        startSession(init);
        return;
    }

    // The old connection is gone too, so the menu must not go on offering
    // to disconnect it.
    if (hadConnection) {
        timer->stop();
        emit connected(false);
    }
    QString text = tr("Failed to connect to server");
    if (!refusal.isEmpty())
        text += QLatin1Char('\n') + refusal;
    QMessageBox::critical(this, tr("Error"), text, QMessageBox::Ok);
}

void MainWidget::rejoin()
{
    if (!tryRejoin())
        QMessageBox::critical(this, tr("Error"), tr("Failed to connect to server"), QMessageBox::Ok);
}

bool MainWidget::tryRejoin()
{
    rejoinTimer->stop();
    if (ticket.token.isEmpty())
        return false;
    // Until the server takes the player back, the lost game stays on
    // screen with the offer.
    ProtoBuf::Init init;
    if (!connectToServer(ticket.server, ticket.port, &init))
        return false;
    deleteGUI();
    startSession(init);
    return true;
}

void MainWidget::startSession(const ProtoBuf::Init &init)
{
    maxPlayers = init.maxplayers();
    watching = init.spectator();
    rejoinTried = false;
    // The old game is over; its scene is not shown again.
    delete scene;
    scene = new SceneHolder(this);
    scene->setOwnColor(watching ? Color::None : static_cast<Color>(init.color() & ColorMask));
    scene->showWaitingForPlayers();
    seatNames.clear();
    createGUI();
    // A spectator has no seat to name.
    if (!watching)
        sendPlayerName();
    timer->start();
    emit connected(true);
    emit watchingChanged(watching);
}

// Clients that know only the first protocol connect with data 0 and wait
// for their Init. This one connects with ConnectData::SendsFirstMessage
// and sends one ClientUpdate at once (no direction, and the token of its
// seat when it comes back to the server that gave it), so that the server
// can give it its seat back or let it watch; see net/handshake.h.
bool MainWidget::connectToServer(const QString &srv, uint port, ProtoBuf::Init *init)
{
    disconnectPeer();
    refusal.clear();
    if (!host)
        return false;

    ENetAddress address;
    if (enet_address_set_host(&address, srv.toLocal8Bit().constData()) < 0)
        return false;
    address.port = static_cast<enet_uint16>(port);

    peer = enet_host_connect(host, &address, 1, ConnectData::SendsFirstMessage);
    if (!peer) {
        qCritical("No available peers for initiating an ENet connection");
        return false;
    }

    ENetEvent event;
    if (enet_host_service(host, &event, ConnectWait) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
        // A token only ever goes back to the server it came from.
        const bool returning = ticket.server == srv && ticket.port == port && !ticket.token.isEmpty();
        ProtoBuf::ClientUpdate hello;
        hello.set_new_direction(0);
        if (returning)
            hello.set_rejoin_token(ticket.token.constData(), static_cast<size_t>(ticket.token.size()));
        sendMessage(hello, peer, host);

        if (enet_host_service(host, &event, ConnectWait) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                const SharedBytes payload = packetPayload(event.packet);
                enet_packet_destroy(event.packet);
                if (init->ParseFromArray(payload->constData(), payload->size()) && isUsable(*init)) {
                    ticket = RejoinTicket();
                    if (init->has_rejoin_token())
                        ticket = RejoinTicket{srv, port, QByteArray::fromStdString(init->rejoin_token())};
                    silence.start();
                    return true;
                }
                qWarning("Invalid initialize packet from server");
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT
                       && event.data == disconnectData(DisconnectReason::NoSeatLeft)) {
                refusal = tr("The game has no seat and no place to watch left.");
            }
        }
    }

    enet_peer_reset(peer);
    peer = nullptr;
    return false;
}

bool MainWidget::isUsable(const ProtoBuf::Init &init) const
{
    const quint32 seats = init.maxplayers();
    if (seats == 0 || seats > static_cast<quint32>(playerColorCount()))
        return false;
    if (init.spectator())
        return true;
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
    // Where the own score box would be.
    if (watching)
        playerRow->insertWidget(0, new QLabel(tr("Watching")));
    mainLayout->addLayout(playerRow, 0);

    auto *view = new MazeView(scene);
    // Key presses belong to this widget, which steers the figure.
    view->setFocusPolicy(Qt::NoFocus);
    mainLayout->addWidget(view, 1);

    rejoinButton = new QPushButton(tr("Rejoin"));
    rejoinButton->hide();
    connect(rejoinButton, &QPushButton::clicked, this, &MainWidget::rejoin);
    mainLayout->addWidget(rejoinButton, 0, Qt::AlignCenter);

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

    if (updatePacket.eating_order_size() > 0 && updatePacket.round_in_progress()) {
        joinRunningRound(updatePacket);
        return;
    }
    showUpdate(updatePacket);
    if (updatePacket.eating_order_size() > 0)
        roundStartTimer->start(SharedFacts::OpeningPauseMsec);
}

void MainWidget::showUpdate(const ProtoBuf::MapUpdate &update)
{
    const bool roundStarts = update.eating_order_size() > 0;
    if (roundStarts) {
        stopGame();
        setEatingOrder(update);
        AudioManager::instance()->play(AudioManager::RoundStart);
    }

    Map map;
    readMapFromUpdate(update, map);
    scene->updateMap(map);

    updateScore(update);
    updateNames(update);
    if (roundStarts)
        scene->showEatingOrder();
}

void MainWidget::showReplay(quint32 seats)
{
    doDisconnect();
    deleteGUI();
    rejoinTimer->stop();
    stopGame();
    maxPlayers = seats;
    watching = true;
    replayPaused = false;
    cueInterrupted = false;
    delete scene;
    scene = new SceneHolder(this);
    scene->setOwnColor(Color::None);
    seatNames.clear();
    createGUI();
}

void MainWidget::showReplayUpdate(const ProtoBuf::MapUpdate &update)
{
    if (!scene || !isUsable(update))
        return;
    showUpdate(update);
    // A jump while paused: the round's jingle waits for the resume.
    if (replayPaused)
        setReplayPaused(true);
}

void MainWidget::beginReplayPlay()
{
    if (scene)
        startGame();
}

void MainWidget::setReplayPaused(bool paused)
{
    // Without working audio no cue sounds that a pause could hold.
    AudioPlayer *cue = AudioManager::isWorking() ? AudioManager::instance()->audioPlayer() : nullptr;
    replayPaused = paused;
    if (paused) {
        // A cue cut short goes on where it stopped; one that had ended
        // must not sound again.
        cueInterrupted = cue && cue->isPlaying();
        if (ambientPlayer)
            ambientPlayer->pause();
        AudioManager::instance()->pause();
        return;
    }
    if (cueInterrupted && cue)
        cue->play();
    cueInterrupted = false;
    if (roundPlaying && ambientPlayer)
        ambientPlayer->play();
}

void MainWidget::setReplaySpeed(qreal speed)
{
    if (scene)
        scene->setPace(speed);
}

void MainWidget::endReplay(bool cutOff)
{
    if (!scene)
        return;
    if (cutOff) {
        // The last picture stays under the message.
        pauseSounds();
        scene->showMessage(tr("The recording is cut off here."));
        return;
    }
    stopGame();
    scene->QGraphicsScene::clear();
    scene->showMessage(winnersText());
}

void MainWidget::leaveReplay()
{
    pauseSounds();
    stopGame();
    deleteGUI();
    delete scene;
    scene = nullptr;
}

void MainWidget::pauseSounds()
{
    roundPlaying = false;
    if (ambientPlayer)
        ambientPlayer->pause();
    AudioManager::instance()->pause();
    AudioManager::instance()->stop();
}

void MainWidget::joinRunningRound(const ProtoBuf::MapUpdate &update)
{
    stopGame();
    setEatingOrder(update);
    Map map;
    readMapFromUpdate(update, map);
    scene->updateMap(map);
    updateScore(update);
    updateNames(update);

    const int pauseLeft =
        static_cast<int>(qMin<quint32>(update.opening_pause_left(), SharedFacts::OpeningPauseMsec));
    if (pauseLeft > 0) {
        scene->showEatingOrder();
        roundStartTimer->start(pauseLeft);
    } else {
        startGame();
    }
}

void MainWidget::setEatingOrder(const ProtoBuf::MapUpdate &update)
{
    QList<Color> order;
    for (quint32 color : update.eating_order())
        order.append(static_cast<Color>(color & ColorMask));
    scene->setEatingOrder(order);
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
    roundPlaying = true;
    scene->hideOverlay();
    // A direction key held through the pause reaches the server at once.
    sendKeyUpdate();
    if (ambientPlayer)
        ambientPlayer->play();
}

void MainWidget::stopGame()
{
    roundPlaying = false;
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
    // A spectator's keys would be ignored anyway.
    if (!peer || currentKey == 0 || watching)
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
    pauseSounds();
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
    if (ending == GameEnding::Verdict && watching)
        scene->showMessage(winnersText());
    else if (ending == GameEnding::Verdict && seatNames.isEmpty())
        scene->showGameOver(isWinner());
    else if (ending == GameEnding::Verdict)
        scene->showMessage(verdictText());
    else if (ending != GameEnding::Left)
        scene->showMessage(endingText(ending));
    emit connected(false);
    if (ending == GameEnding::ConnectionLost)
        offerRejoin();
}

void MainWidget::offerRejoin()
{
    if (ticket.token.isEmpty() || !rejoinButton)
        return;
    rejoinButton->show();
    if (!rejoinTried) {
        rejoinTried = true;
        rejoinTimer->start();
    }
}

QString MainWidget::winnersText() const
{
    uint best = 0;
    for (int seat = 0; seat < playerScoreLayouts.size(); ++seat)
        best = qMax(best, scoreLabel(seat, GameRow)->text().toUInt());
    QStringList winners;
    for (int seat = 0; seat < playerScoreLayouts.size(); ++seat) {
        if (scoreLabel(seat, GameRow)->text().toUInt() == best)
            winners << seatNames.value(seat, tr("Player %1").arg(seat + 1));
    }
    return tr("%1 won!").arg(winners.join(tr(" and ")));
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
    rejoinButton = nullptr;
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
