#ifndef MAINWIDGET_H
#define MAINWIDGET_H

#include "chompo.pb.h"
#include "gameending.h"
#include "sharedfacts.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>

#include <enet/enet.h>

class GaplessAudioPlayer;
class QGridLayout;
class QLabel;
class QLayout;
class QPushButton;
class QTimer;
class SceneHolder;

// The game side of the client: the connection to one server, the scene of
// the running game, every player's scores, the keyboard steering and the
// ambient loop. While connected it polls the server every 125 ms and applies
// each map update to the scene and the score boxes.
class MainWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MainWidget(QWidget *parent = nullptr);
    ~MainWidget() override;

    void setAmbientMuted(bool muted);
    // Told to every server connected to from now on.
    void setPlayerName(const QString &name);

signals:
    // true after a successful connect, false after every disconnect.
    void connected(bool connected);
    // After each successful connect: whether this client only watches.
    void watchingChanged(bool watching);

public slots:
    void doConnect(const QString &srv = QStringLiteral("127.0.0.1"), uint port = SharedFacts::DefaultPort);
    void doDisconnect();
    // Ends the game on screen: the verdict, why the connection ended, or
    // nothing when the player left.
    void onDisconnect(GameEnding ending = GameEnding::Left);
    void deleteGUI();
    // Connects once more to the server of a lost game, with the seat's token.
    void rejoin();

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

private slots:
    void startGame();
    void stopGame();
    void playerScoreClicked();
    void readServerUpdates();
    void processServerUpdates(ENetEvent *event);
    void sendKeyUpdate();

private:
    // The seat a server gave this client, kept so that it can come back to
    // the same game when its connection is lost.
    struct RejoinTicket {
        QString server;
        uint port = 0;
        QByteArray token;
    };

    // The connect and the server's Init into init; false when it failed.
    bool connectToServer(const QString &srv, uint port, ProtoBuf::Init *init);
    // Shows the game that init begins.
    void startSession(const ProtoBuf::Init &init);
    void offerRejoin();
    // rejoin() without a word when it fails.
    bool tryRejoin();
    // A round already under way: shown at once, without a new round start.
    void joinRunningRound(const ProtoBuf::MapUpdate &update);
    // The update on the maze and in the score boxes; one with an eating
    // order begins a round with its opening pause.
    void showUpdate(const ProtoBuf::MapUpdate &update);
    // Silent at once, the ambient loop and every sound.
    void pauseSounds();
    void setEatingOrder(const ProtoBuf::MapUpdate &update);
    QString winnersText() const;
    void disconnectPeer();
    void createGUI();
    void updateScore(const ProtoBuf::MapUpdate &update);
    void updateNames(const ProtoBuf::MapUpdate &update);
    void sendPlayerName();
    bool isWinner() const;
    // The verdict over the maze: who won, as far as the server named them.
    QString verdictText() const;
    bool isUsable(const ProtoBuf::Init &init) const;
    bool isUsable(const ProtoBuf::MapUpdate &update) const;
    QLabel *scoreLabel(int seat, int row) const;

    static quint32 translateKey(int key);
    static void deleteLayout(QLayout *layout);

    // One grid per seat, seat 0 first, whatever the order on screen.
    QList<QGridLayout *> playerScoreLayouts;
    // Direction code of the held direction key, 0 for none.
    quint32 currentKey;
    GaplessAudioPlayer *ambientPlayer;
    ENetHost *host;
    ENetPeer *peer;
    SceneHolder *scene;
    quint32 maxPlayers;
    QTimer *timer;
    // The opening pause of a round. One timer, restarted by every round
    // start, so that an older pause can never end a newer one early.
    QTimer *roundStartTimer;
    ProtoBuf::MapUpdate updatePacket;
    QString playerName;
    // The seats' names as the server sent them; empty from servers that
    // name nobody.
    QStringList seatNames;
    // Since the last message from the server.
    QElapsedTimer silence;
    // This client has no figure and steers nothing.
    bool watching = false;
    // The figures move: the opening pause is over and the round not.
    bool roundPlaying = false;
    bool replayPaused = false;
    // A replay's pause cut the jingle or another cue short.
    bool cueInterrupted = false;
    RejoinTicket ticket;
    // The one automatic try to rejoin after a lost connection.
    QTimer *rejoinTimer;
    bool rejoinTried = false;
    QPushButton *rejoinButton = nullptr;
    // Why the server refused the last connect, empty when it did not.
    QString refusal;
};

#endif // MAINWIDGET_H
