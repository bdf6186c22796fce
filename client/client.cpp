// SPDX-License-Identifier: GPL-3.0-or-later
#include "client.h"

#include "aboutdialog.h"
#include "audio/audiomanager.h"
#include "clicklabel.h"
#include "connectdialog.h"
#include "directorybrowser.h"
#include "discoverybrowser.h"
#include "howtoplaydialog.h"
#include "localserver.h"
#include "mainwidget/mainwidget.h"
#include "net/playername.h"
#include "newgamedialog.h"
#include "nextgamewatch.h"
#include "playernamefield.h"
#include "replay/recordedgame.h"
#include "replay/replaycontrols.h"
#include "replay/replayplayer.h"
#include "serveraddress.h"
#include "startpanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGamepad>
#include <QGamepadManager>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QNetworkInterface>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>

namespace {
const QString MutedKey = QStringLiteral("muted");
const QString AmbientMutedKey = QStringLiteral("ambientMuted");
const QString ServerListKey = QStringLiteral("srvlist");
const QString GeometryKey = QStringLiteral("windowGeometry");
const QString RecordingFolderKey = QStringLiteral("recordingFolder");
// The address of this machine that others on its network reach, or none.
QString networkAddress()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QString();
}
// Share of the screen a new window takes, in each direction.
const qreal FirstWindowShare = 0.5;
// Room for the maze at its own size below the menu and the score boxes.
const QSize NaturalWindowSize(600, 420);

// The loudspeaker picture's name for a screen reader.
QString soundState(bool on)
{
    return on ? Client::tr("Sound is on") : Client::tr("Sound is off");
}
}

Client::Client(const QString &offered, const QString &recording)
    : QMainWindow()
    , pages(new QStackedWidget(this))
    , startPanel(new StartPanel(pages))
    , mainWidget(nullptr)
    , localServer(nullptr)
    , settings(new QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName(), this))
    , ambientMuted(false)
    , offeredServer(offered)
    , rejoinStore(*settings)
    , partnerRejoinStore(*settings, QStringLiteral("partnerRejoinSeats"))
{
    mainWidget = new MainWidget(pages);
    localServer = new LocalServer(this);
    connect(localServer, &LocalServer::internetOutcome, this, [this](const QString &text) {
        if (auto *newGameDialog = qobject_cast<NewGameDialog *>(dialog))
            newGameDialog->showInternetOutcome(text);
    });
    mainWidget->setPlayerName(PlayerNameField::storedName(*settings));
    applyLocalPlayers(GameOptions::load(*settings));
    connect(QGamepadManager::instance(), &QGamepadManager::connectedGamepadsChanged, this, &Client::assignGamepads);
    assignGamepads();
    connect(mainWidget, &MainWidget::watchingChanged, this, [this](bool watching) {
        const QString name = QCoreApplication::applicationName();
        setWindowTitle(watching ? tr("%1 - Watching").arg(name) : name);
    });
    createMenu();
    mainWidget->setAmbientMuted(ambientMuted);
    pages->addWidget(startPanel);
    pages->addWidget(mainWidget);
    setCentralWidget(pages);
    connect(startPanel, &StartPanel::newGameRequested, this, &Client::showNewGameDialog);
    connect(startPanel, &StartPanel::connectRequested, this, &Client::showConnectDialog);
    connect(mainWidget, &MainWidget::connected, this, &Client::showGameOrStart);
    connect(startPanel, &StartPanel::rejoinRequested, this, &Client::rejoinHeldSeat);
    connect(mainWidget, &MainWidget::seatHeld, this,
            [this](const QString &server, uint port, const QByteArray &token, uint holdSeconds) {
                rejoinStore.keep(server, port, token, holdSeconds, QDateTime::currentDateTimeUtc());
            });
    connect(mainWidget, &MainWidget::partnerSeatHeld, this,
            [this](const QString &server, uint port, const QByteArray &token, uint holdSeconds) {
                partnerRejoinStore.keep(server, port, token, holdSeconds, QDateTime::currentDateTimeUtc());
            });
    connect(mainWidget, &MainWidget::partnerSeatGone, this,
            [this](const QString &server, uint port) { partnerRejoinStore.forget(server, port); });
    connect(mainWidget, &MainWidget::seatGone, this, [this](const QString &server, uint port) {
        rejoinStore.forget(server, port);
        refreshRejoinOffer();
    });
    refreshRejoinOffer();
    connect(mainWidget, &MainWidget::playAgainRequested, this, &Client::playAgain);
    connect(mainWidget, &MainWidget::leaveRequested, this, &Client::showStartPanel);
    connect(mainWidget, &MainWidget::leaveRequested, this, &Client::stopWatchingForNextGame);
    connect(mainWidget, &MainWidget::gameFinished, this, &Client::watchForNextGame);
    connect(mainWidget, &MainWidget::connected, this, [this](bool on) {
        if (on)
            stopWatchingForNextGame();
    });
    placeWindow();
    // File, Exit ends the program without closing the window first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Client::saveWindowGeometry);
    setWindowTitle(QCoreApplication::applicationName());
    setAcceptDrops(true);
    // A new window shows the start panel; the Connect dialog opens by
    // itself only for a server named on the command line.
    if (!recording.isEmpty())
        openRecording(recording);
    else if (!offeredServer.isEmpty())
        showConnectDialog();
}

Client::~Client()
{
    // Its clock must not feed a game widget that is gone.
    stopReplay();
    // The game widget leaves its game as it goes and tells this window so:
    // it must go while the window is still whole, and before the local
    // server stops.
    delete mainWidget;
}

void Client::applyLocalPlayers(const GameOptions &options)
{
    mainWidget->setLocalPlayers(options.localPlayers);
    mainWidget->setPartnerName(options.partnerName);
}

void Client::assignGamepads()
{
    const QList<QGamepad *> old = gamepads;
    gamepads.clear();
    const QList<int> devices = QGamepadManager::instance()->connectedGamepads();
    for (int device : devices)
        gamepads.append(new QGamepad(device, this));
    // The game widget lets go of the old ones before they go.
    mainWidget->setGamepads(gamepads);
    qDeleteAll(old);
}

void Client::placeWindow()
{
    if (restoreGeometry(settings->value(GeometryKey).toByteArray()))
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Never smaller than the maze at its own size, when the screen has room.
    const QRect available = screen->availableGeometry();
    const QSize wanted
        = (available.size() * FirstWindowShare).expandedTo(NaturalWindowSize).boundedTo(available.size());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, wanted, available));
}

void Client::closeEvent(QCloseEvent *event)
{
    saveWindowGeometry();
    QMainWindow::closeEvent(event);
}

void Client::changeEvent(QEvent *event)
{
    // The window manager may leave full screen by itself.
    if (event->type() == QEvent::WindowStateChange && fullScreenAction) {
        const QSignalBlocker blocker(fullScreenAction);
        fullScreenAction->setChecked(isFullScreen());
    }
    QMainWindow::changeEvent(event);
}

namespace {
// The one local file that a drag carries, or nothing.
QString draggedFile(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}
}

void Client::dragEnterEvent(QDragEnterEvent *event)
{
    if (!draggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Client::dropEvent(QDropEvent *event)
{
    const QString path = draggedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Once the drag is over: a message box must not hold its source up.
    QTimer::singleShot(0, this, [this, path] { openRecording(path); });
}

void Client::saveWindowGeometry()
{
    settings->setValue(GeometryKey, saveGeometry());
}

void Client::showGameOrStart(bool connected)
{
    // A finished game stays on screen until the player leaves it.
    if (connected)
        pages->setCurrentWidget(mainWidget);
}

void Client::showStartPanel()
{
    refreshRejoinOffer();
    pages->setCurrentWidget(startPanel);
}

void Client::refreshRejoinOffer()
{
    startPanel->offerRejoin(rejoinStore.newest(QDateTime::currentDateTimeUtc()).isValid());
}

void Client::rejoinHeldSeat()
{
    const RejoinStore::Seat seat = rejoinStore.newest(QDateTime::currentDateTimeUtc());
    if (!seat.isValid()) {
        refreshRejoinOffer();
        return;
    }
    if (dialog)
        dialog->accept();
    stopReplay();
    if (localServer->isRunning())
        leaveGame();
    // The second player's seat on the same server comes back with it.
    const RejoinStore::Seat partnerSeat = partnerRejoinStore.newest(QDateTime::currentDateTimeUtc());
    const bool samePlace = partnerSeat.server == seat.server && partnerSeat.port == seat.port;
    mainWidget->rejoinSeat(seat.server, seat.port, seat.token, samePlace ? partnerSeat.token : QByteArray());
}

void Client::setFullScreen(bool on)
{
    if (on)
        showFullScreen();
    else
        showNormal();
}

void Client::createMenu()
{
    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));

    const bool working = AudioManager::isWorking();
    const bool muted = working ? settings->value(MutedKey, false).toBool() : true;
    AudioManager *audio = AudioManager::instance();
    audio->setMuted(muted);

    auto *soundLabel = new ClickLabel(tr("Toggle Sound"), menuBar());
    soundLabel->setToolTip(tr("Toggle Sound"));
    soundLabel->setFixedSize(20, 16);
    soundLabel->setAlignment(Qt::AlignBottom);
    soundLabel->setPixmap(soundIcon(!muted));
    soundLabel->setAccessibleName(soundState(!muted));
    if (working) {
        connect(soundLabel, &ClickLabel::clicked, this, &Client::toggleSound);
        connect(audio, &AudioManager::mutedChanged, this, &Client::mutedChanged);
    }
    menuBar()->setCornerWidget(soundLabel, Qt::TopRightCorner);

    QAction *soundAction = fileMenu->addAction(tr("&Sound"));
    soundAction->setToolTip(tr("Toggle Sound"));
    soundAction->setCheckable(true);
    soundAction->setChecked(!muted);
    soundAction->setEnabled(working);
    if (working) {
        connect(soundAction, &QAction::triggered, this, &Client::toggleSound);
        connect(this, &Client::setMuteActionsChecked, soundAction, &QAction::setChecked);
    }

    ambientMuted = muted ? true : settings->value(AmbientMutedKey, false).toBool();
    QAction *ambientAction = fileMenu->addAction(tr("&Ambient Sound"));
    ambientAction->setToolTip(tr("Toggle Ambient Sound"));
    ambientAction->setCheckable(true);
    ambientAction->setChecked(!ambientMuted);
    ambientAction->setEnabled(!muted);
    if (working) {
        connect(ambientAction, &QAction::triggered, this, &Client::enableAmbientSound);
        connect(this, &Client::setMuteActionsChecked, ambientAction, &QAction::setEnabled);
    }

    fileMenu->addSeparator();
    QAction *newGameAction = fileMenu->addAction(tr("&New Game…"));
    newGameAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newGameAction, &QAction::triggered, this, &Client::showNewGameDialog);
    connect(mainWidget, &MainWidget::connected, newGameAction, &QAction::setDisabled);

    QAction *connectAction = fileMenu->addAction(tr("C&onnect"));
    connect(connectAction, &QAction::triggered, this, &Client::showConnectDialog);
    connect(mainWidget, &MainWidget::connected, connectAction, &QAction::setDisabled);

    QAction *disconnectAction = fileMenu->addAction(tr("Di&sconnect"));
    disconnectAction->setEnabled(false);
    connect(disconnectAction, &QAction::triggered, this, &Client::leaveGame);
    connect(disconnectAction, &QAction::triggered, mainWidget, &MainWidget::deleteGUI);
    connect(disconnectAction, &QAction::triggered, this, &Client::showStartPanel);
    connect(mainWidget, &MainWidget::connected, disconnectAction, &QAction::setEnabled);
    connect(this, &Client::replayShown, disconnectAction, &QAction::setEnabled);

    QAction *openRecordingAction = fileMenu->addAction(tr("Open Recording…"));
    connect(openRecordingAction, &QAction::triggered, this, &Client::showOpenRecordingDialog);

    fileMenu->addSeparator();
    QAction *nameAction = fileMenu->addAction(tr("Player &Name…"));
    connect(nameAction, &QAction::triggered, this, &Client::showPlayerNameDialog);

    fileMenu->addSeparator();
    QAction *exitAction = fileMenu->addAction(QIcon::fromTheme(QStringLiteral("application-exit")), tr("E&xit"));
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exitAction, &QAction::triggered, qApp, &QCoreApplication::quit);

    QMenu *viewMenu = menuBar()->addMenu(tr("&View"));
    fullScreenAction = viewMenu->addAction(tr("&Full Screen"));
    fullScreenAction->setCheckable(true);
    fullScreenAction->setShortcut(QKeySequence(Qt::Key_F11));
    connect(fullScreenAction, &QAction::toggled, this, &Client::setFullScreen);
    // Esc leaves full screen; outside it the key stays free for others.
    auto *leaveFullScreenAction = new QAction(tr("Leave Full Screen"), this);
    leaveFullScreenAction->setShortcut(QKeySequence(Qt::Key_Escape));
    leaveFullScreenAction->setEnabled(false);
    addAction(leaveFullScreenAction);
    connect(fullScreenAction, &QAction::toggled, leaveFullScreenAction, &QAction::setEnabled);
    connect(leaveFullScreenAction, &QAction::triggered, fullScreenAction,
            [this] { fullScreenAction->setChecked(false); });

    replayControls = new ReplayControls(menuBar()->addMenu(tr("&Replay")));

    QMenu *helpMenu = menuBar()->addMenu(tr("&Help"));
    QAction *howToPlayAction = helpMenu->addAction(tr("How to &Play"));
    howToPlayAction->setShortcut(QKeySequence(Qt::Key_F1));
    connect(howToPlayAction, &QAction::triggered, this, &Client::showHowToPlay);

    QAction *aboutAction = menuBar()->addAction(tr("Ab&out"));
    connect(aboutAction, &QAction::triggered, this, &Client::showAbout);
}

void Client::toggleSound()
{
    if (!AudioManager::isWorking())
        return;
    AudioManager *audio = AudioManager::instance();
    const bool newMuted = !audio->isMuted();
    audio->setMuted(newMuted);
    // Un-muting the manager un-mutes every player, the ambient loop too.
    if (!newMuted && ambientMuted)
        mainWidget->setAmbientMuted(true);
}

void Client::mutedChanged(bool muted)
{
    if (auto *label = qobject_cast<QLabel *>(menuBar()->cornerWidget(Qt::TopRightCorner))) {
        label->setPixmap(soundIcon(!muted));
        label->setAccessibleName(soundState(!muted));
    }
    settings->setValue(MutedKey, muted);
    emit setMuteActionsChecked(!muted);
}

void Client::enableAmbientSound(bool enabled)
{
    if (!AudioManager::isWorking())
        return;
    ambientMuted = !enabled;
    mainWidget->setAmbientMuted(ambientMuted);
    settings->setValue(AmbientMutedKey, ambientMuted);
}

QPixmap Client::soundIcon(bool on) const
{
    QImage image(on ? QStringLiteral(":/soundon") : QStringLiteral(":/soundoff"));
    // Colour 1 is the ink: paint it in the menu text colour, greyed when off.
    if (image.colorCount() > 1) {
        const QPalette::ColorGroup group = on ? QPalette::Active : QPalette::Disabled;
        image.setColor(1, menuBar()->palette().color(group, QPalette::ButtonText).rgba());
    }
    return QPixmap::fromImage(image);
}

void Client::showConnectDialog()
{
    delete dialog;
    const QStringList defaultServers{QStringLiteral("127.0.0.1:%1").arg(SharedFacts::DefaultPort)};
    auto *connectDialog = new ConnectDialog(settings->value(ServerListKey, defaultServers).toStringList(), this);
    dialog = connectDialog;
    if (!offeredServer.isEmpty()) {
        connectDialog->offer(offeredServer);
        offeredServer.clear();
    }
    if (!PlayerNameField::isStored(*settings))
        connectDialog->askName(PlayerNameField::storedName(*settings));
    // Looks for games only while the dialog is open.
    auto *browser = new DiscoveryBrowser(DiscoveryBrowser::targetsFromSettings(*settings), connectDialog);
    connect(browser, &DiscoveryBrowser::gamesChanged, connectDialog,
            [connectDialog, browser] { connectDialog->showGames(browser->games()); });
    connect(connectDialog, &QDialog::finished, browser, &QObject::deleteLater);
    connectDialog->listInternetGames(DirectoryBrowser::directoriesFromSettings(*settings));
    connect(connectDialog, &ConnectDialog::submitted, this, &Client::onAcceptConnectDialog);
    const RejoinStore::Seat held = rejoinStore.newest(QDateTime::currentDateTimeUtc());
    if (held.isValid()) {
        connectDialog->offerRejoin(QStringLiteral("%1:%2").arg(held.server).arg(held.port));
        connect(connectDialog, &ConnectDialog::rejoinRequested, this, &Client::rejoinHeldSeat);
    }
    connectDialog->show();
}

void Client::onAcceptConnectDialog()
{
    auto *connectDialog = qobject_cast<ConnectDialog *>(dialog);
    if (!connectDialog)
        return;

    const QString text = connectDialog->serverText();
    ServerAddress address;
    const QString error = parseServerAddress(text, &address);
    if (!error.isEmpty()) {
        QMessageBox::critical(this, tr("Error"), error, QMessageBox::Ok);
        return;
    }

    connectDialog->accept();
    rememberPlayerName(connectDialog->playerName());
    settings->setValue(ServerListKey, rememberServer(settings->value(ServerListKey).toStringList(), text));
    stopReplay();
    if (localServer->isRunning())
        leaveGame();
    lastServer = address.host;
    lastPort = static_cast<quint16>(address.port);
    mainWidget->doConnect(address.host, address.port);
}

void Client::showNewGameDialog()
{
    delete dialog;
    auto *newGameDialog = new NewGameDialog(GameOptions::load(*settings), this);
    dialog = newGameDialog;
    if (!PlayerNameField::isStored(*settings))
        newGameDialog->askName(PlayerNameField::storedName(*settings));
    connect(newGameDialog, &NewGameDialog::submitted, this, &Client::onAcceptNewGameDialog);
    newGameDialog->show();
}

void Client::onAcceptNewGameDialog()
{
    auto *newGameDialog = qobject_cast<NewGameDialog *>(dialog);
    if (!newGameDialog)
        return;
    GameOptions options = newGameDialog->options();
    options.save(*settings);
    options.directories = DirectoryBrowser::directoriesFromSettings(*settings);
    applyLocalPlayers(options);
    rememberPlayerName(newGameDialog->playerName());
    // A game opened to the internet keeps the dialog to tell how that went.
    if (options.internet)
        newGameDialog->awaitInternetOutcome();
    else
        newGameDialog->accept();

    leaveGame();
    QString error;
    if (!localServer->start(options, &error)) {
        newGameDialog->accept();
        QMessageBox::critical(this, tr("Error"), error, QMessageBox::Ok);
        return;
    }
    joinLocalServer();
}

void Client::playAgain()
{
    if (!mainWidget->isStarter()) {
        mainWidget->doConnect(lastServer, lastPort);
        return;
    }
    leaveGame();
    QString error;
    if (!localServer->restart(&error)) {
        QMessageBox::critical(this, tr("Error"), error, QMessageBox::Ok);
        return;
    }
    joinLocalServer();
}

void Client::watchForNextGame()
{
    stopWatchingForNextGame();
    if (mainWidget->isStarter() || lastServer.isEmpty())
        return;
    nextGameWatch = new NextGameWatch(*settings, lastServer, lastPort, this);
    connect(nextGameWatch, &NextGameWatch::nextGameOpen, mainWidget, &MainWidget::offerPlayAgain);
}

void Client::stopWatchingForNextGame()
{
    delete nextGameWatch;
    nextGameWatch = nullptr;
}

void Client::joinLocalServer()
{
    mainWidget->doConnect(QStringLiteral("127.0.0.1"), localServer->port(), localServer->starterSecret());
    const QString address = networkAddress();
    if (GameOptions::load(*settings).shared && !address.isEmpty())
        mainWidget->setJoinAddress(QStringLiteral("%1:%2").arg(address).arg(localServer->port()));
}

void Client::showPlayerNameDialog()
{
    delete dialog;
    auto *nameDialog = new QInputDialog(this);
    dialog = nameDialog;
    nameDialog->setWindowTitle(tr("Player Name"));
    nameDialog->setLabelText(tr("The name the other players see:"));
    nameDialog->setTextValue(PlayerNameField::storedName(*settings));
    if (auto *field = nameDialog->findChild<QLineEdit *>()) {
        field->setMaxLength(MaxPlayerNameLength);
        field->setAccessibleName(tr("Your name"));
    }
    connect(nameDialog, &QInputDialog::textValueSelected, this,
            [this](const QString &text) { rememberPlayerName(cleanPlayerName(text)); });
    nameDialog->show();
}

void Client::rememberPlayerName(const QString &name)
{
    if (name.isEmpty())
        return;
    PlayerNameField::store(*settings, name);
    mainWidget->setPlayerName(name);
}

void Client::leaveGame()
{
    stopReplay();
    // Said goodbye first: a stopped server would keep the goodbye waiting.
    mainWidget->doDisconnect();
    localServer->stop();
}

void Client::showAbout()
{
    delete dialog;
    dialog = new AboutDialog(this);
    dialog->show();
}

void Client::showHowToPlay()
{
    delete dialog;
    dialog = new HowToPlayDialog(this);
    dialog->show();
}

void Client::showOpenRecordingDialog()
{
    delete dialog;
    auto *fileDialog = new QFileDialog(this, tr("Open Recording"), settings->value(RecordingFolderKey).toString(),
                                       tr("Chompo recordings (*.chompo);;All files (*)"));
    dialog = fileDialog;
    fileDialog->setFileMode(QFileDialog::ExistingFile);
    connect(fileDialog, &QFileDialog::fileSelected, this, &Client::openRecording);
    fileDialog->show();
}

void Client::openRecording(const QString &path)
{
    settings->setValue(RecordingFolderKey, QFileInfo(path).absolutePath());
    RecordedGame game;
    if (!game.load(path)) {
        QMessageBox::critical(this, tr("Open Recording"), tr("Cannot play the recording.\n%1").arg(game.error()),
                              QMessageBox::Ok);
        return;
    }
    leaveGame();
    replay = new ReplayPlayer(game, this);
    replayName = QFileInfo(path).fileName();
    connect(replay, &ReplayPlayer::updateShown, mainWidget, &MainWidget::showReplayUpdate);
    connect(replay, &ReplayPlayer::playBegins, mainWidget, &MainWidget::beginReplayPlay);
    connect(replay, &ReplayPlayer::pausedChanged, mainWidget, &MainWidget::setReplayPaused);
    connect(replay, &ReplayPlayer::speedChanged, mainWidget, &MainWidget::setReplaySpeed);
    connect(replay, &ReplayPlayer::finished, mainWidget, &MainWidget::endReplay);
    connect(replay, &ReplayPlayer::stateChanged, this, &Client::showReplayTitle);
    mainWidget->showReplay(game.seats());
    pages->setCurrentWidget(mainWidget);
    replayControls->attach(replay);
    emit replayShown(true);
    replay->start();
    mainWidget->setFocus();
}

void Client::stopReplay()
{
    if (!replay)
        return;
    replayControls->attach(nullptr);
    delete replay;
    replay = nullptr;
    mainWidget->leaveReplay();
    setWindowTitle(QCoreApplication::applicationName());
    emit replayShown(false);
}

void Client::showReplayTitle()
{
    QString state = tr("round %1 of %2, ×%3")
                        .arg(replay->currentRound() + 1)
                        .arg(replay->game().roundCount())
                        .arg(replay->speed());
    if (replay->isFinished())
        state = tr("%1, over").arg(state);
    else if (replay->isPaused())
        state = tr("%1, paused").arg(state);
    setWindowTitle(tr("%1 - Replay of %2: %3").arg(QCoreApplication::applicationName(), replayName, state));
}
