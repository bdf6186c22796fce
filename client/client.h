// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLIENT_H
#define CLIENT_H

#include "gameoptions.h"
#include "rejoinstore.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

class LocalServer;
class QAction;
class MainWidget;
class NextGameWatch;
class ReplayControls;
class ReplayPlayer;
class QDialog;
class QGamepad;
class QSettings;
class QStackedWidget;
class StartPanel;

// The main window: menus, the sound toggle in the menu bar, the connect
// dialog with its address history, the About box, and the game widget as
// central widget. Sound and address history persist in the user settings.
class Client : public QMainWindow
{
    Q_OBJECT

public:
    // The window opens on its start panel. offeredServer ("<address>:<port>"),
    // when given, opens the connect dialog at once, proposing it; it enters
    // the history only once accepted. A recording, when given, is played.
    explicit Client(const QString &offered = QString(), const QString &recording = QString());
    ~Client() override;

public slots:
    // Plays the recorded game in the game widget. A file that cannot be
    // played gets a message box and leaves everything as it was.
    void openRecording(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // A recording dropped on the window is played.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

signals:
    // true when sound is now on.
    void setMuteActionsChecked(bool enabled);
    // Whether a replay is shown now.
    void replayShown(bool shown);

private slots:
    void toggleSound();
    void mutedChanged(bool muted);
    void enableAmbientSound(bool enabled);
    void showAbout();
    void showHowToPlay();
    void showConnectDialog();
    void onAcceptConnectDialog();
    void showNewGameDialog();
    void onAcceptNewGameDialog();
    // A new game with the options of the one this window hosted last, or
    // the next game of the server of the last one.
    void playAgain();
    // After a game on another's server, for the next game there.
    void watchForNextGame();
    void stopWatchingForNextGame();
    void leaveGame();
    void showPlayerNameDialog();
    // Keeps a name the player typed; an empty one changes nothing.
    void rememberPlayerName(const QString &name);
    void setFullScreen(bool on);
    void showGameOrStart(bool connected);
    void showStartPanel();
    void saveWindowGeometry();
    void showOpenRecordingDialog();
    void stopReplay();
    void showReplayTitle();
    // Offers the seat a server still holds for this player, if any.
    void refreshRejoinOffer();
    void rejoinHeldSeat();

private:
    void createMenu();
    // Joins the game on the server this window started.
    void joinLocalServer();
    // The saved geometry, or about half of the screen.
    void placeWindow();
    QPixmap soundIcon(bool on) const;
    // The players at this computer as the New Game dialog chose them.
    void applyLocalPlayers(const GameOptions &options);
    // The connected gamepads steer, in the order the system lists them.
    void assignGamepads();

    QStackedWidget *pages;
    StartPanel *startPanel;
    MainWidget *mainWidget;
    // Made after the game widget, so that on exit the game is left before
    // its server stops.
    LocalServer *localServer;
    // The dialog opened last.
    QPointer<QDialog> dialog;
    QSettings *settings;
    bool ambientMuted;
    QAction *fullScreenAction = nullptr;
    QString offeredServer;
    // The replay shown now, or null.
    ReplayPlayer *replay = nullptr;
    QString replayName;
    ReplayControls *replayControls = nullptr;
    // The server connected to last through the connect dialog.
    QString lastServer;
    quint16 lastPort = 0;
    NextGameWatch *nextGameWatch = nullptr;
    RejoinStore rejoinStore;
    // The seats of the second player at this computer.
    RejoinStore partnerRejoinStore;
    QList<QGamepad *> gamepads;
};

#endif // CLIENT_H
