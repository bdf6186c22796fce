// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RECORDEDGAME_H
#define RECORDEDGAME_H

#include "recording.pb.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// What the players saw between two ticks of a recorded game: the updates
// sent, and whether the round's opening pause ended after them.
struct ReplayStep {
    // Shown a tick after the step before it. A round's opening follows the
    // end of the round before it at once, as the server sends it.
    bool afterTick = true;
    // MapUpdate messages, each checked to be one a watcher can show.
    QList<QByteArray> updates;
    bool playBegins = false;
};

// A recording read into the steps a watcher sees, split into rounds. Inputs
// and seat changes only steer the server; what they caused is in the
// updates.
class RecordedGame
{
    Q_DECLARE_TR_FUNCTIONS(RecordedGame)

public:
    // False, with error() naming the file and the reason, when the file is
    // no recording, of an unknown format, damaged, or holds no round. A file
    // cut off in a record keeps every whole record before the cut.
    bool load(const QString &path);
    QString error() const;

    quint32 seats() const;
    const QList<ReplayStep> &steps() const;
    int roundCount() const;
    // The step of the round's opening update.
    int roundStart(int round) const;
    // The round the step belongs to.
    int roundOf(int step) const;
    // The file ends inside a record.
    bool isCutOff() const;

private:
    bool fail(const QString &why);
    // Whether the update parses and fits a game of this many seats.
    bool isShowable(const QByteArray &update, bool *opensRound) const;
    // Behind each update, what a client of the game was told with it that
    // the file leaves out: the block countdowns, and with each round's
    // opening the round and the rounds of the game.
    void addWhatWasTold(const ProtoBuf::RecordingHeader &header);

    quint32 seatCount = 0;
    QList<ReplayStep> gameSteps;
    QList<int> roundStarts;
    bool cutOff = false;
    QString reason;
};

#endif // RECORDEDGAME_H
