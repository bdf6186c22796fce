// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DIRECTORYBROWSER_H
#define DIRECTORYBROWSER_H

#include "directory.pb.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>

class QSettings;

// A game that a game directory lists.
struct ListedGame {
    QHostAddress address;
    ProtoBuf::DirectoryRegistration game;
    // The round trip of a discovery probe to the game's port, in ms; -1
    // while none has come back.
    int ping = -1;

    // "<address>:<port>", as the connect dialog takes it.
    QString serverText() const;
    bool isFull() const;
    bool isRunning() const;
};

// Asks every game directory it is given for one page of its list at a
// time, merges the pages by address and game port, and measures each
// listed game's ping with a discovery probe sent to the game's port. It
// takes pages only from the directories it asked, and answers to probes
// only from the games it probed with the request's nonce; it reads in
// bounded portions and keeps at most a page of games from each directory,
// so that forged datagrams can neither fill the list nor keep the window
// busy.
class DirectoryBrowser : public QObject
{
    Q_OBJECT

public:
    using Target = QPair<QHostAddress, quint16>;

    // The most games a page of the directory's 1200 bytes holds when every
    // game has the longest name and an IPv6 address, so that a page is never
    // cut short and the pages cover the list.
    static constexpr int GamesPerPage = 9;
    // Directories that have not answered by then are taken for silent.
    static constexpr int AnswerWaitMsec = 3000;
    static constexpr int MaxDirectories = 16;
    static constexpr int DatagramsPerWake = 64;

    // directories as the settings list them, "HOST[:PORT]" each.
    explicit DirectoryBrowser(const QStringList &directories, QObject *parent = nullptr);

    // The settings' list of directories; none unless the player set some.
    static QStringList directoriesFromSettings(const QSettings &settings);

    // Asks every directory for the page, counted from 0. The games of the
    // page asked for before stay until the answers replace them, unless
    // it was another page.
    void requestPage(int index);
    int page() const;
    // The pages of the longest list a directory told about; at least 1.
    int pageCount() const;
    // The directories the settings name that are usable.
    int directoryCount() const;
    // The directories that answered the last request so far.
    int answeredCount() const;
    // A request is out that not every directory has answered yet.
    bool isWaiting() const;
    QList<ListedGame> games() const;

signals:
    // The games, their pings or the state of the request changed.
    void changed();

private:
    using GameKey = QPair<QHostAddress, quint16>;
    struct Entry {
        ListedGame listed;
        // The request whose answers named it last.
        quint64 request = 0;
        QElapsedTimer probed;
    };

    void ask(const Target &directory);
    void readPending();
    void takePage(const Target &directory, const QByteArray &datagram);
    // True when it was the answer to the entry's probe.
    bool takeProbeAnswer(Entry *entry, const QByteArray &datagram);
    // The request has been answered by all or its time is up.
    void finishRequest();

    int usableDirectories = 0;
    QList<Target> targets;
    QList<Target> answered;
    QUdpSocket socket;
    QTimer answerWait;
    QList<Entry> entries;
    int pageIndex = 0;
    int pages = 1;
    // The pages of the longest list among this request's answers.
    int pagesAnswered = 1;
    quint64 request = 0;
    quint64 nonce = 0;
    bool waiting = false;
};

#endif // DIRECTORYBROWSER_H
