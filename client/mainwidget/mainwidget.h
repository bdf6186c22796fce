// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWIDGET_H
#define MAINWIDGET_H

#include "blockcues.h"
#include "chompo.pb.h"
#include "clock.h"
#include "gameending.h"
#include "scoremodel.h"
#include "sharedfacts.h"

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

class GamepadSteering;
class GameSession;
class GaplessAudioPlayer;
class LobbyView;
class PartnerSeat;
class QGamepad;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QTimer;
class RoundGuide;
class ResultsScreen;
class SceneHolder;

// The game side of the client: the scene of the running game, every
// player's score box, the keyboard steering and the ambient loop, over the
// session with one server. While connected it polls the session every
// 125 ms and applies each map update to the scene and the scores.
class MainWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MainWidget(QWidget *parent = nullptr);
    ~MainWidget() override;

    void setAmbientMuted(bool muted);
    // Told to every server connected to from now on.
    void setPlayerName(const QString &name);
    // This window started the server of the game it is connected to last:
    // it knows the server's secret, which lets it start the game early, and
    // its results screen offers to play again. Every connect sets it anew.
    bool isStarter() const;
    // Where others join the game shown, for the lobby; empty shows none.
    void setJoinAddress(const QString &address);
    // Players at this computer, 1 or 2, for every connect from now on. The
    // second has a connection, seat and name of its own; it steers with
    // W, A, S and D, the first with the arrow keys.
    void setLocalPlayers(int count);
    void setPartnerName(const QString &name);
    // The gamepads that steer, one per player at this computer in order.
    void setGamepads(const QList<QGamepad *> &gamepads);

signals:
    // true after a successful connect, false after every disconnect.
    void connected(bool connected);
    // After each successful connect: whether this client only watches.
    void watchingChanged(bool watching);
    // From the results screen of a game.
    void playAgainRequested();
    void leaveRequested();
    // The results screen of a game is up.
    void gameFinished();
    // The server keeps this client's seat with the token for holdSeconds
    // once the connection is gone; told on each connect and again every few
    // seconds while connected, for a rejoin after the window is started again.
    void seatHeld(const QString &server, uint port, const QByteArray &token, uint holdSeconds);
    // The server keeps no seat of this client any more.
    void seatGone(const QString &server, uint port);
    // The same for the second player at this computer.
    void partnerSeatHeld(const QString &server, uint port, const QByteArray &token, uint holdSeconds);
    void partnerSeatGone(const QString &server, uint port);

public slots:
    // Begins to connect; the window goes on while the server answers. The
    // starter secret is the one this window gave the server it started.
    void doConnect(const QString &srv = QStringLiteral("127.0.0.1"), uint port = SharedFacts::DefaultPort,
                   const QByteArray &starterSecret = QByteArray());
    // Connects to take back a seat held before this window was started
    // again, and the second player's seat there when it holds one.
    void rejoinSeat(const QString &srv, uint port, const QByteArray &token,
                    const QByteArray &partnerToken = QByteArray());
    void doDisconnect();
    // Ends the game on screen: the verdict, why the connection ended, or
    // nothing when the player left.
    void onDisconnect(GameEnding ending = GameEnding::Left);
    void deleteGUI();
    // Connects once more to the server of a lost game, with the seat's token.
    void rejoin();
    // A new game can be had: the results screen offers to play again.
    void offerPlayAgain();

    // A recorded game shown as a watcher sees it, fed update by update
    // without a connection. The end of its opening pauses is recorded, so
    // beginReplayPlay() ends them instead of a timer.
    void showReplay(quint32 seats);
    void showReplayUpdate(const ProtoBuf::MapUpdate &update);
    void beginReplayPlay();
    void setReplayPaused(bool paused);
    // The figures keep pace with a replay faster or slower than the game.
    void setReplaySpeed(qreal speed);
    // The verdict, or that the recording ends before the game does.
    void endReplay(bool cutOff);
    void leaveReplay();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // The text grows with the room the maze has.
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void startGame();
    void stopGame();
    void playerScoreClicked();
    void readServerUpdates();
    void processServerUpdates(const ProtoBuf::MapUpdate &update);
    void sendKeyUpdate();

private:
    // Polls the session as closely as it needs: at once while a connect
    // is under way, every 125 ms otherwise, not at all when it is idle.
    void followSession();
    // What every connect does first: the game shown so far goes.
    void prepareConnect(const QString &srv, uint port, const QByteArray &secret);
    // Shows the game that init begins.
    void startSession(const ProtoBuf::Init &init);
    void connectFailed(const QString &refusal);
    void offerRejoin();
    void showInterruption(bool interrupted);
    // A round already under way: shown at once, without a new round start.
    void joinRunningRound(const ProtoBuf::MapUpdate &update);
    // The update on the maze and in the score boxes; one with an eating
    // order begins a round with its opening pause.
    void showUpdate(const ProtoBuf::MapUpdate &update);
    // Silent at once, the ambient loop and every sound.
    void pauseSounds();
    void setEatingOrder(const ProtoBuf::MapUpdate &update);
    void showResults();
    void scaleText();
    void createGUI();
    QGroupBox *createScoreBox(quint32 seat);
    void updateScore(const ProtoBuf::MapUpdate &update);
    // The points for a screen reader, which cannot read them off the maze.
    void describeScores();
    void sendPlayerName();
    bool isUsable(const ProtoBuf::MapUpdate &update) const;
    void showLobby(const ProtoBuf::MapUpdate &update);
    void sendLobbyRequest(const ProtoBuf::LobbyRequest &request);
    // Tells whether and how the server holds this client's seat.
    void noteSeat();
    // The second player at this computer joins the game shown.
    void openPartner();
    void dropPartner();
    // Its score box stands next to the own one.
    void showPartner(Color color);
    // Which player at this computer a key steers.
    int steererOf(int key) const;
    // A player at this computer points in a direction, 0 when it lets go.
    void steer(int player, quint32 direction);

    static quint32 translateKey(int key);
    static void deleteLayout(QLayout *layout);

    // One box per seat, seat 0 first, whatever the order on screen.
    QVector<QGroupBox *> scoreBoxes;
    // Direction code of the held direction key, 0 for none.
    quint32 currentKey = 0;
    int localPlayers = 1;
    QString partnerName;
    PartnerSeat *partner = nullptr;
    // The second player's seat to take back once the first has its own.
    QByteArray partnerRejoinToken;
    // The second player's held direction, 0 for none.
    quint32 partnerKey = 0;
    QList<GamepadSteering *> gamepadSteerings;
    // The server of the game shown.
    QString gameServer;
    uint gamePort = 0;
    GaplessAudioPlayer *ambientPlayer = nullptr;
    SteadyClock clock;
    GameSession *session;
    SceneHolder *scene = nullptr;
    BlockCues blockCues;
    quint32 maxPlayers = 0;
    ScoreModel scores;
    // The seats the lobby shows last, shown again once the second player
    // here learns its own.
    ProtoBuf::MapUpdate lobbySeats;
    // The food chain, the marks on the figures and the card of a round's end.
    RoundGuide *guide;
    QTimer *timer = nullptr;
    // The opening pause of a round. One timer, restarted by every round
    // start, so that an older pause can never end a newer one early.
    QTimer *roundStartTimer;
    QString playerName;
    // This client has no figure and steers nothing.
    bool watching = false;
    // The figures move: the opening pause is over and the round not.
    bool roundPlaying = false;
    bool replayPaused = false;
    // A replay's pause cut the jingle or another cue short.
    bool cueInterrupted = false;
    // The connect under way replaces a game that was still connected.
    bool replacesGame = false;
    QPushButton *rejoinButton = nullptr;
    // Over the maze while the updates of a game under way do not come.
    QLabel *interruptionNotice = nullptr;
    ResultsScreen *results = nullptr;
    // Over the maze while the game waits for its players.
    LobbyView *lobbyView = nullptr;
    QByteArray starterSecret;
    QString joinAddress;
    // When seatHeld was last told, on the clock.
    qint64 seatNoted = 0;
};

#endif // MAINWIDGET_H
