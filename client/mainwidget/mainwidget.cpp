// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwidget.h"

#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "gamepadsteering.h"
#include "gamesession.h"
#include "lobbyview.h"
#include "mazeview.h"
#include "model/color.h"
#include "model/direction.h"
#include "model/map.h"
#include "model/sceneholder.h"
#include "net/mapcodec.h"
#include "net/playername.h"
#include "partnerseat.h"
#include "resultsscreen.h"
#include "roundguide/roundguide.h"
#include "textscale.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const int PollInterval = 125;
// While a connect is under way: its answers are taken as they come.
const int ConnectPollInterval = 10;
const qint32 AmbientPrefinishMark = 100;
// How often a held seat is told again while connected, in ms.
const qint64 SeatNoteInterval = 5000;

// Rows of a score grid.
const int RoundRow = 0;
const int GameRow = 1;

QLabel *scoreLabel(const QGroupBox *box, int row)
{
    auto *grid = static_cast<QGridLayout *>(box->layout());
    return static_cast<QLabel *>(grid->itemAtPosition(row, 1)->widget());
}

// The look of the score boxes, read once: the resource never changes.
const QString &applicationStyleSheet()
{
    static const QString sheet = [] {
        QFile file(QStringLiteral(":/stylesheet"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }();
    return sheet;
}

// The box has room for the longest name of ordinary letters; characters
// that draw wider are cut short instead of widening the row of boxes.
void showName(QGroupBox *box, const QString &name)
{
    const QFontMetrics metrics = box->fontMetrics();
    const int room = metrics.horizontalAdvance(QString(MaxPlayerNameLength, QLatin1Char('M')));
    const QString shown = metrics.elidedText(name, Qt::ElideRight, room);
    box->setTitle(shown);
    box->setToolTip(shown == name ? QString() : name);
}
}

MainWidget::MainWidget(QWidget *parent)
    : QWidget(parent)
    , session(new GameSession(clock, this))
    , guide(new RoundGuide(
          [this](int seat) { return seat >= 0 && seat < scores.seatCount() ? scores.name(seat) : QString(); }, this))
    , roundStartTimer(new QTimer(this))
{
    roundStartTimer->setSingleShot(true);
    // The pause must last as long as the server's: a coarse timer may end it early.
    roundStartTimer->setTimerType(Qt::PreciseTimer);
    roundStartTimer->setInterval(SharedFacts::OpeningPauseMsec);
    connect(roundStartTimer, &QTimer::timeout, this, &MainWidget::startGame);

    connect(session, &GameSession::joined, this, [this](const ProtoBuf::Init &init) {
        // Until the server takes the player back, the lost game stays on
        // screen with the offer.
        deleteGUI();
        startSession(init);
    });
    connect(session, &GameSession::failed, this, &MainWidget::connectFailed);
    connect(session, &GameSession::rejoinRefused, this, [this](const QString &refusal) {
        if (scene)
            scene->showMessage(refusal);
    });
    connect(session, &GameSession::updateReceived, this, &MainWidget::processServerUpdates);
    connect(session, &GameSession::ended, this, &MainWidget::onDisconnect);
    connect(session, &GameSession::interruptionChanged, this, &MainWidget::showInterruption);

    if (session->hasHost()) {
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

void MainWidget::offerPlayAgain()
{
    if (results && !results->isHidden())
        results->setPlayAgainOffered(true);
}

bool MainWidget::isStarter() const
{
    return !starterSecret.isEmpty();
}

void MainWidget::setJoinAddress(const QString &address)
{
    joinAddress = address;
}

void MainWidget::setLocalPlayers(int count)
{
    localPlayers = qBound(1, count, 2);
}

void MainWidget::setPartnerName(const QString &name)
{
    partnerName = cleanPlayerName(name);
}

void MainWidget::setGamepads(const QList<QGamepad *> &gamepads)
{
    qDeleteAll(gamepadSteerings);
    gamepadSteerings.clear();
    for (int player = 0; player < gamepads.size(); ++player) {
        auto *steering = new GamepadSteering(gamepads.at(player), this);
        connect(steering, &GamepadSteering::directionChanged, this,
                [this, player](quint32 direction) { steer(player, direction); });
        gamepadSteerings.append(steering);
    }
}

void MainWidget::doConnect(const QString &srv, uint port, const QByteArray &secret)
{
    prepareConnect(srv, port, secret);
    session->open(srv, port);
    followSession();
}

void MainWidget::rejoinSeat(const QString &srv, uint port, const QByteArray &token, const QByteArray &partnerToken)
{
    prepareConnect(srv, port, QByteArray());
    partnerRejoinToken = partnerToken;
    session->leave();
    session->restoreSeat(srv, port, token);
    session->rejoin();
    followSession();
}

void MainWidget::prepareConnect(const QString &srv, uint port, const QByteArray &secret)
{
    starterSecret = secret;
    gameServer = srv;
    gamePort = port;
    dropPartner();
    partnerRejoinToken.clear();
    // Another machine can join only at an address that leads here.
    joinAddress = QHostAddress(srv).isLoopback() ? QString() : QStringLiteral("%1:%2").arg(srv).arg(port);
    deleteGUI();
    replacesGame = session->isConnected();
    if (replacesGame)
        stopGame();
}

void MainWidget::rejoin()
{
    replacesGame = false;
    if (session->rejoin())
        followSession();
    else
        connectFailed(QString());
}

void MainWidget::followSession()
{
    if (!timer)
        return;
    if (!session->isActive()) {
        timer->stop();
        return;
    }
    const int interval = session->isConnecting() ? ConnectPollInterval : PollInterval;
    if (!timer->isActive() || timer->interval() != interval)
        timer->start(interval);
}

void MainWidget::connectFailed(const QString &refusal)
{
    // The old connection is gone too, so the menu must not go on offering
    // to disconnect it.
    if (replacesGame)
        emit connected(false);
    replacesGame = false;
    // No poll and no try to rejoin runs inside the message box's loop.
    if (timer)
        timer->stop();
    QString text = tr("Failed to connect to server");
    if (!refusal.isEmpty())
        text += QLatin1Char('\n') + refusal;
    QMessageBox::critical(this, tr("Error"), text, QMessageBox::Ok);
    followSession();
}

void MainWidget::startSession(const ProtoBuf::Init &init)
{
    maxPlayers = init.maxplayers();
    watching = init.spectator();
    replacesGame = false;
    // The old game is over; its scene is not shown again.
    delete scene;
    scene = new SceneHolder(this);
    scene->setOwnColor(watching ? Color::None : static_cast<Color>(init.color() & ColorMask));
    scene->showWaitingForPlayers();
    // Two players at this computer are both "you": the scores judge nobody's side.
    scores.reset(static_cast<int>(maxPlayers), localPlayers > 1 ? Color::None : scene->ownColor());
    createGUI();
    // Otherwise only a snapshot tells the rounds.
    if (init.has_rounds())
        guide->setRounds(init.rounds());
    // A spectator has no seat to name.
    if (!watching)
        sendPlayerName();
    // Back after a lost connection, the second player is still seated or
    // takes its seat back on its own.
    if (partner && partner->color() != Color::None)
        showPartner(partner->color());
    else if (!watching && localPlayers > 1 && !partner)
        openPartner();
    emit connected(true);
    emit watchingChanged(watching);
    noteSeat();
}

void MainWidget::openPartner()
{
    partner = new PartnerSeat(clock, partnerName, this);
    connect(partner, &PartnerSeat::seated, this, &MainWidget::showPartner);
    // Its seat is kept at once, not only with the first player's next note.
    connect(partner, &PartnerSeat::seated, this, &MainWidget::noteSeat);
    if (partnerRejoinToken.isEmpty())
        partner->open(gameServer, gamePort);
    else
        partner->restoreSeat(gameServer, gamePort, partnerRejoinToken);
    partnerRejoinToken.clear();
}

void MainWidget::dropPartner()
{
    delete partner;
    partner = nullptr;
    partnerKey = 0;
    guide->setPartnerColor(scene, Color::None);
}

void MainWidget::showPartner(Color color)
{
    guide->setPartnerColor(scene, color);
    // The lobby may have listed its seat before this connection knew it.
    if (lobbyView && lobbyView->isVisible())
        showLobby(lobbySeats);
    const int seat = colorIndex(color);
    if (!layout() || seat < 0 || seat >= scoreBoxes.size() || watching)
        return;
    auto *row = static_cast<QBoxLayout *>(layout()->itemAt(0)->layout());
    QGroupBox *box = scoreBoxes.at(seat);
    row->removeWidget(box);
    row->insertWidget(1, box);
    setTabOrder(scoreBoxes.at(colorIndex(scene->ownColor())), box);
}

void MainWidget::noteSeat()
{
    seatNoted = clock.now();
    // The server this window started ends with it: its seats cannot be taken back.
    if (isStarter())
        return;
    if (session->seatToken().isEmpty())
        emit seatGone(session->seatServer(), session->seatPort());
    else
        emit seatHeld(session->seatServer(), session->seatPort(), session->seatToken(), session->seatHoldSeconds());
    if (partner && partner->isConnected()) {
        if (partner->seatToken().isEmpty())
            emit partnerSeatGone(gameServer, gamePort);
        else
            emit partnerSeatHeld(partner->seatServer(), partner->seatPort(), partner->seatToken(),
                                 partner->seatHoldSeconds());
    }
}

void MainWidget::createGUI()
{
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    setAccessibleName(tr("Game"));

    // Before the widgets exist, so that each is styled once. Setting a
    // sheet styles every widget of the application anew, which costs more
    // than building the rest: the sheet it has already is kept.
    const QString &sheet = applicationStyleSheet();
    if (qApp->styleSheet() != sheet)
        qApp->setStyleSheet(sheet);

    // Every widget is made on this one: one that changes its parent is
    // styled again.
    auto *mainLayout = new QVBoxLayout(this);
    auto *playerRow = new QHBoxLayout;
    mainLayout->addLayout(playerRow, 0);
    mainLayout->addWidget(guide->newBar(this), 0, Qt::AlignHCenter);

    // Where the own score box would be.
    if (watching)
        playerRow->addWidget(new QLabel(tr("Watching"), this));
    // In the order of the row, the own box first, which is the order of
    // the tab chain.
    QList<quint32> rowOrder;
    for (quint32 seat = 0; seat < maxPlayers; ++seat) {
        if (playerColors[seat] == scene->ownColor())
            rowOrder.prepend(seat);
        else
            rowOrder.append(seat);
    }
    scoreBoxes.fill(nullptr, rowOrder.size());
    for (quint32 seat : qAsConst(rowOrder)) {
        QGroupBox *box = createScoreBox(seat);
        scoreBoxes[static_cast<int>(seat)] = box;
        playerRow->addWidget(box);
    }

    auto *view = new MazeView(scene, this);
    // Key presses belong to this widget, which steers the figure.
    view->setFocusPolicy(Qt::NoFocus);
    // The notice shares the view's cell: it lies over the maze, whatever
    // the scene shows.
    auto *mazeCell = new QGridLayout;
    mainLayout->addLayout(mazeCell, 1);
    mazeCell->addWidget(view, 0, 0);
    interruptionNotice = new QLabel(tr("Connection interrupted…"), this);
    interruptionNotice->setObjectName(QStringLiteral("interruptionNotice"));
    interruptionNotice->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 220); color: black; padding: 12px; font-weight: bold;"));
    interruptionNotice->hide();
    mazeCell->addWidget(interruptionNotice, 0, 0, Qt::AlignCenter);
    results = new ResultsScreen(this);
    results->hide();
    connect(results, &ResultsScreen::playAgainRequested, this, &MainWidget::playAgainRequested);
    connect(results, &ResultsScreen::leaveRequested, this, &MainWidget::leaveRequested);
    mazeCell->addWidget(results, 0, 0, Qt::AlignCenter);

    lobbyView = new LobbyView(this);
    lobbyView->hide();
    mazeCell->addWidget(lobbyView, 0, 0, Qt::AlignCenter);
    connect(lobbyView, &LobbyView::startNowRequested, this, [this] {
        ProtoBuf::LobbyRequest request;
        request.set_start_now(true);
        sendLobbyRequest(request);
    });
    connect(lobbyView, &LobbyView::botLevelChosen, this, [this](const QString &level) {
        ProtoBuf::LobbyRequest request;
        request.set_bot_level(level.toStdString());
        sendLobbyRequest(request);
    });

    rejoinButton = new QPushButton(tr("Rejoin"), this);
    rejoinButton->hide();
    connect(rejoinButton, &QPushButton::clicked, this, &MainWidget::rejoin);
    mainLayout->addWidget(rejoinButton, 0, Qt::AlignCenter);
    scaleText();
}

QGroupBox *MainWidget::createScoreBox(quint32 seat)
{
    auto *box = new QGroupBox(scores.name(static_cast<int>(seat)), this);
    box->setObjectName(QStringLiteral("actor%1").arg(seat + 1));
    box->setCheckable(true);
    connect(box, &QGroupBox::clicked, this, &MainWidget::playerScoreClicked);

    auto *grid = new QGridLayout(box);
    grid->addWidget(new QLabel(tr("Current:"), box), RoundRow, 0);
    grid->addWidget(new QLabel(tr("Total:"), box), GameRow, 0);
    grid->addWidget(new QLabel(QStringLiteral("0"), box), RoundRow, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("0"), box), GameRow, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 10);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    return box;
}

void MainWidget::readServerUpdates()
{
    session->service();
    followSession();
    if (session->isConnected() && clock.now() - seatNoted >= SeatNoteInterval)
        noteSeat();
}

void MainWidget::showLobby(const ProtoBuf::MapUpdate &update)
{
    if (!lobbyView)
        return;
    lobbySeats = update;
    lobbyView->setStarter(isStarter());
    lobbyView->setJoinAddress(joinAddress);
    lobbyView->showSeats(update, colorIndex(scene->ownColor()),
                         partner && partner->color() != Color::None ? colorIndex(partner->color()) : -1);
    lobbyView->show();
    lobbyView->raise();
}

void MainWidget::sendLobbyRequest(const ProtoBuf::LobbyRequest &request)
{
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(0);
    update.set_starter_secret(starterSecret.toStdString());
    *update.mutable_lobby() = request;
    session->send(update);
}

void MainWidget::processServerUpdates(const ProtoBuf::MapUpdate &update)
{
    if (update.seat_states_size() > 0) {
        showLobby(update);
        return;
    }
    if (lobbyView)
        lobbyView->hide();
    if (!isUsable(update)) {
        qWarning("Invalid update packet from server");
        return;
    }

    if (update.eating_order_size() > 0 && update.round_in_progress()) {
        joinRunningRound(update);
        return;
    }
    showUpdate(update);
    if (update.eating_order_size() > 0)
        roundStartTimer->start(SharedFacts::OpeningPauseMsec);
}

void MainWidget::showInterruption(bool interrupted)
{
    if (!interruptionNotice)
        return;
    interruptionNotice->setVisible(interrupted);
    interruptionNotice->raise();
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
    // The updates of a pause hold no countdowns and leave the cues as they
    // were; the maze stands still then.
    if (roundStarts || map != Map())
        blockCues.show(scene, update);

    updateScore(update);
    guide->follow(*scene, update);
    if (roundStarts)
        scene->showEatingOrder();
}

void MainWidget::showReplay(quint32 seats)
{
    doDisconnect();
    deleteGUI();
    stopGame();
    maxPlayers = seats;
    watching = true;
    replayPaused = false;
    cueInterrupted = false;
    delete scene;
    scene = new SceneHolder(this);
    scene->setOwnColor(Color::None);
    scores.reset(static_cast<int>(seats), Color::None);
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
    scene->showMessage(scores.verdict());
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
    blockCues.show(scene, update);
    updateScore(update);
    guide->follow(*scene, update);

    const int pauseLeft = static_cast<int>(qMin<quint32>(update.opening_pause_left(), SharedFacts::OpeningPauseMsec));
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
    return update.field_size() == MapWidth * MapHeight && update.round_points_size() >= seats
        && update.game_points_size() >= seats;
}

void MainWidget::updateScore(const ProtoBuf::MapUpdate &update)
{
    scores.update(update);
    for (int seat = 0; seat < scoreBoxes.size(); ++seat) {
        scoreLabel(scoreBoxes.at(seat), RoundRow)->setText(QString::number(scores.roundPoints(seat)));
        scoreLabel(scoreBoxes.at(seat), GameRow)->setText(QString::number(scores.gamePoints(seat)));
        if (update.names_size() > 0)
            showName(scoreBoxes.at(seat), scores.name(seat));
    }
    describeScores();
}

void MainWidget::describeScores()
{
    for (int seat = 0; seat < scoreBoxes.size(); ++seat) {
        scoreBoxes.at(seat)->setAccessibleDescription(
            tr("%1 points this round, %2 in the game").arg(scores.roundPoints(seat)).arg(scores.gamePoints(seat)));
    }
    const QString summary = scores.summary();
    setAccessibleDescription(summary);
    // The views of games left are deleted later; they show other scenes.
    const QList<MazeView *> views = findChildren<MazeView *>();
    for (MazeView *view : views) {
        if (view->scene() == scene)
            view->setAccessibleDescription(summary);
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
    session->send(update);
}

void MainWidget::startGame()
{
    roundPlaying = true;
    scene->hideOverlay();
    // A direction key held through the pause reaches the server at once.
    sendKeyUpdate();
    if (partner)
        partner->steer(partnerKey);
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
    steer(steererOf(event->key()), code);
}

void MainWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    QWidget::keyReleaseEvent(event);
    // The server keeps the last direction it got; nothing to send.
    steer(steererOf(event->key()), 0);
}

int MainWidget::steererOf(int key) const
{
    if (localPlayers < 2)
        return 0;
    switch (key) {
    case Qt::Key_W:
    case Qt::Key_A:
    case Qt::Key_S:
    case Qt::Key_D:
        return 1;
    default:
        return 0;
    }
}

void MainWidget::steer(int player, quint32 direction)
{
    if (player >= localPlayers)
        return;
    if (player == 0) {
        const quint32 previous = currentKey;
        currentKey = direction;
        if (direction != previous)
            sendKeyUpdate();
        return;
    }
    const quint32 previous = partnerKey;
    partnerKey = direction;
    if (partner && direction != previous)
        partner->steer(direction);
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
    if (currentKey == 0 || watching)
        return;
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(currentKey);
    session->send(update);
}

void MainWidget::playerScoreClicked()
{
    // An unchecked checkable group box would grey out its scores.
    if (auto *box = qobject_cast<QGroupBox *>(sender()))
        box->setChecked(true);
}

void MainWidget::doDisconnect()
{
    dropPartner();
    // The player leaves: a lost game is not tried again either.
    if (!session->isConnected()) {
        session->leave();
        followSession();
        return;
    }
    // Silent at once, not after the goodbye to the server, which may take
    // seconds. Pausing every player first silences the game before the
    // stops, which some back ends take their time over.
    pauseSounds();
    session->leave();
    onDisconnect();
}

void MainWidget::onDisconnect(GameEnding ending)
{
    if (!scene)
        return;
    stopGame();
    followSession();
    showInterruption(false);
    scene->QGraphicsScene::clear();
    if (ending == GameEnding::Verdict)
        showResults();
    else if (ending != GameEnding::Left)
        scene->showMessage(endingText(ending));
    emit connected(false);
    if (ending == GameEnding::ConnectionLost)
        offerRejoin();
    else if (ending != GameEnding::Left && !isStarter()) {
        emit seatGone(session->seatServer(), session->seatPort());
        emit partnerSeatGone(gameServer, gamePort);
    }
}

void MainWidget::showResults()
{
    if (!results)
        return;
    results->showResults(scores);
    results->setPlayAgainOffered(isStarter());
    results->show();
    results->raise();
    emit gameFinished();
}

void MainWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scaleText();
}

void MainWidget::scaleText()
{
    // The scale the maze would take in the whole widget, not in the room
    // the score boxes leave it: larger text must not shrink the maze and
    // so itself again.
    QFont scaled = QApplication::font();
    scaled.setPixelSize(TextScale::pixelSize(size(), QFontInfo(scaled).pixelSize()));
    setFont(scaled);
    // A styled widget keeps the font it inherited when it was polished as
    // its own, so each is given the new one. The results screen sizes its
    // own parts from it.
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child == results || !results || !results->isAncestorOf(child))
            child->setFont(scaled);
    }
}

void MainWidget::offerRejoin()
{
    if (session->canRejoin() && rejoinButton)
        rejoinButton->show();
}

void MainWidget::deleteGUI()
{
    rejoinButton = nullptr;
    results = nullptr;
    interruptionNotice = nullptr;
    lobbyView = nullptr;
    deleteLayout(layout());
    scoreBoxes.clear();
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
