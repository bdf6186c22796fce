// SPDX-License-Identifier: GPL-3.0-or-later
#include "gameverifier.h"

#include "console.h"
#include "model/actor.h"
#include "net/playername.h"
#include "net/recordingfile.h"
#include "server.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QString hexWord(quint32 word)
{
    return QStringLiteral("0x%1").arg(word, 8, 16, QLatin1Char('0'));
}

// The first difference between two updates: the cell and its word, or the
// first other field that differs. Empty when they are alike.
QString describeDifference(const QByteArray &recordedBytes, const QByteArray &replayedBytes)
{
    ProtoBuf::MapUpdate recorded;
    ProtoBuf::MapUpdate replayed;
    if (!recorded.ParseFromArray(recordedBytes.constData(), recordedBytes.size()))
        return QStringLiteral("the recorded update does not parse");
    replayed.ParseFromArray(replayedBytes.constData(), replayedBytes.size());
    const int cells = qMax(recorded.field_size(), replayed.field_size());
    for (int i = 0; i < cells; ++i) {
        const quint32 was = i < recorded.field_size() ? recorded.field(i) : 0;
        const quint32 is = i < replayed.field_size() ? replayed.field(i) : 0;
        if (was != is || i >= recorded.field_size() || i >= replayed.field_size())
            return QStringLiteral("cell (%1, %2), field: recorded %3, replayed %4")
                .arg(i / MapHeight)
                .arg(i % MapHeight)
                .arg(hexWord(was), hexWord(is));
    }
    // Every other field, named as the message names it.
    const google::protobuf::Descriptor *descriptor = recorded.GetDescriptor();
    const google::protobuf::Reflection *reflection = recorded.GetReflection();
    for (int f = 0; f < descriptor->field_count(); ++f) {
        const google::protobuf::FieldDescriptor *field = descriptor->field(f);
        ProtoBuf::MapUpdate was = recorded;
        ProtoBuf::MapUpdate is = replayed;
        for (int other = 0; other < descriptor->field_count(); ++other) {
            if (other == f)
                continue;
            reflection->ClearField(&was, descriptor->field(other));
            reflection->ClearField(&is, descriptor->field(other));
        }
        if (was.SerializeAsString() != is.SerializeAsString())
            return QStringLiteral("field %1: recorded {%2}, replayed {%3}")
                .arg(QString::fromStdString(field->name()), QString::fromStdString(was.ShortDebugString()),
                     QString::fromStdString(is.ShortDebugString()));
    }
    if (recordedBytes != replayedBytes)
        return QStringLiteral("the same fields, encoded differently");
    return QString();
}

// A header this program can set a server up from.
bool headerUsable(const ProtoBuf::RecordingHeader &header)
{
    const unsigned seats = header.max_players();
    if (seats < 1 || seats > static_cast<unsigned>(playerColorCount()) || seats == 2)
        return false;
    if (static_cast<unsigned>(header.seats_size()) != seats)
        return false;
    QList<quint32> bots;
    for (quint32 seat : header.bot_seats()) {
        if (seat >= seats || bots.contains(seat))
            return false;
        bots << seat;
    }
    BotLevel level;
    return !header.has_bot_level() || botLevelFromName(QString::fromStdString(header.bot_level()), &level);
}

// The server of the recorded game, fed from the recording: each tick reads
// the inputs the recorded tick consumed.
class Replay : public Server
{
public:
    explicit Replay(RecordingReader &recording)
        : reader(recording)
    {
        tickTimer = new QTimer(this);
        // The updates are the same either way; a verification plays round
        // after round at full speed, where making and deleting the points
        // again would cost more than the rest of a round start.
        setReusesEatenPoints(true);
        connect(this, &Server::updateSent, this, [this](const QByteArray &update) { sent << update; });
    }

    GameVerifier::Status play()
    {
        restore(reader.header());
        beginGame();
        polishNewItems();
        ProtoBuf::RecordedEvent event;
        RecordingReader::Result result;
        while (failure.isEmpty() && (result = nextEvent(&event)) == RecordingReader::Result::Record)
            handle(event);
        if (!failure.isEmpty())
            return report(failure);
        if (result == RecordingReader::Result::Damaged)
            return report(QStringLiteral("after tick %1: a record is damaged").arg(ticksRun));
        printScores();
        // A game ends on a whole tick; a crash or a failed write may stop the
        // file between a tick's inputs and its update.
        if (result == RecordingReader::Result::Cut || !sent.isEmpty()) {
            std::printf("verified up to tick %llu: the recording is cut off %s\n",
                        static_cast<unsigned long long>(verifiedTick),
                        result == RecordingReader::Result::Cut ? "in its next record" : "before its next update");
            return GameVerifier::CutShort;
        }
        // Every record is whole, but a file that stops before the last
        // round is over, while players are still seated, proves only the
        // game so far, never its result. A game whose last player left
        // ended there.
        if ((settings.rounds == 0 || currentRound < settings.rounds) && numBots() < settings.maxPlayers) {
            std::printf("verified up to tick %llu: the recording ends before the last round is over\n",
                        static_cast<unsigned long long>(verifiedTick));
            return GameVerifier::CutShort;
        }
        std::printf("verified\n");
        return GameVerifier::Verified;
    }

protected:
    void readClientUpdates() override
    {
        const ProtoBuf::RecordedEvent *event;
        while (failure.isEmpty() && (event = peekEvent())
               && (event->event_case() == ProtoBuf::RecordedEvent::kInput
                   || event->event_case() == ProtoBuf::RecordedEvent::kBotSeat
                   || event->event_case() == ProtoBuf::RecordedEvent::kPlayerSeat)) {
            hasPeeked = false;
            handle(*event);
        }
    }

private:
    // The scene notes every item added for its event loop to polish; the
    // server's loop does that between ticks. Without a loop the notes pile
    // up and every item deleted searches them all, so a new round's items
    // are polished as soon as they stand.
    void polishNewItems() { QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); }

    // Whether the game has the seat a recorded event names; if not, the
    // verification fails with what was recorded for it.
    bool seatExists(quint32 seat, const QString &what)
    {
        if (seat < settings.maxPlayers)
            return true;
        failure = QStringLiteral("tick %1: %2 was recorded for seat %3, which the game lacks")
                      .arg(ticksRun)
                      .arg(what)
                      .arg(seat + 1);
        return false;
    }

    // Whether the seat can take the recorded turn: the server turns a seat
    // into a bot only while its player plays it, and gives back only a
    // bot's seat, so a file of repeated turns is no game's. If not, the
    // verification fails with what was recorded for the seat.
    bool turnFits(quint32 seat, bool toBot, const QString &what)
    {
        if (botColors.contains(playerColors[seat]) != toBot)
            return true;
        failure = QStringLiteral("tick %1: %2 was recorded for seat %3, which %4")
                      .arg(ticksRun)
                      .arg(what)
                      .arg(seat + 1)
                      .arg(toBot ? QStringLiteral("a bot plays already") : QStringLiteral("its player plays"));
        return false;
    }

    // An update is sent by every tick and at every round's opening, and
    // recorded at once: the next tick or round finds none waiting. Without
    // this a file of bare ticks or round ends would pile up unchecked
    // updates and build maze after maze.
    bool updateMatched()
    {
        if (sent.isEmpty())
            return true;
        failure = QStringLiteral("tick %1: the recording lacks an update the game sent").arg(ticksRun);
        return false;
    }

    bool gameOver() const { return settings.rounds != 0 && currentRound >= settings.rounds; }

    void handle(const ProtoBuf::RecordedEvent &event)
    {
        switch (event.event_case()) {
        case ProtoBuf::RecordedEvent::kTick:
            if (event.tick() != ticksRun + 1) {
                failure = QStringLiteral("tick %1: the recording continues with tick %2")
                              .arg(ticksRun + 1)
                              .arg(event.tick());
                return;
            }
            if (updateMatched())
                tick();
            break;
        case ProtoBuf::RecordedEvent::kInput:
            applyInput(event.input());
            break;
        case ProtoBuf::RecordedEvent::kBotSeat:
            if (seatExists(event.bot_seat(), QStringLiteral("a bot"))
                && turnFits(event.bot_seat(), true, QStringLiteral("a bot")))
                turnIntoBot(playerColors[event.bot_seat()]);
            break;
        case ProtoBuf::RecordedEvent::kPlayerSeat:
            if (seatExists(event.player_seat(), QStringLiteral("a return"))
                && turnFits(event.player_seat(), false, QStringLiteral("a return")))
                giveSeatBack(playerColors[event.player_seat()]);
            break;
        case ProtoBuf::RecordedEvent::kPlayBegins:
            if (!inOpeningPause) {
                failure = QStringLiteral("tick %1: play begins outside a round's opening pause").arg(ticksRun);
                return;
            }
            inOpeningPause = false;
            startGame();
            break;
        case ProtoBuf::RecordedEvent::kRoundOver:
            // The closing pause follows the tick that finished the round.
            if (inOpeningPause || running || gameOver()) {
                failure = QStringLiteral("tick %1: the recording ends a round that is not finished").arg(ticksRun);
                return;
            }
            if (!updateMatched())
                return;
            stopGame();
            polishNewItems();
            inOpeningPause = !gameOver();
            break;
        case ProtoBuf::RecordedEvent::kMapUpdate:
            compare(QByteArray::fromStdString(event.map_update()));
            break;
        case ProtoBuf::RecordedEvent::EVENT_NOT_SET:
            failure = QStringLiteral("after tick %1: a record holds no event").arg(ticksRun);
            break;
        }
    }

    void applyInput(const ProtoBuf::RecordedInput &input)
    {
        ProtoBuf::ClientUpdate update;
        const std::string &bytes = input.client_update();
        if (input.seat() >= settings.maxPlayers
            || !update.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
            failure = QStringLiteral("tick %1: the recorded input of seat %2 is damaged")
                          .arg(ticksRun)
                          .arg(input.seat() + 1);
            return;
        }
        applyClientUpdate(playerColors[input.seat()], update);
    }

    void compare(const QByteArray &recorded)
    {
        if (sent.isEmpty()) {
            failure = QStringLiteral("tick %1: the recording holds an update the game did not send").arg(ticksRun);
            return;
        }
        const QByteArray replayed = sent.takeFirst();
        if (replayed == recorded) {
            verifiedTick = ticksRun;
            return;
        }
        failure = QStringLiteral("tick %1: %2").arg(ticksRun).arg(describeDifference(recorded, replayed));
    }

    RecordingReader::Result nextEvent(ProtoBuf::RecordedEvent *event)
    {
        if (hasPeeked) {
            hasPeeked = false;
            event->Swap(&peeked);
            return RecordingReader::Result::Record;
        }
        return reader.next(event);
    }

    // The next event, left in place for nextEvent; null at the end.
    const ProtoBuf::RecordedEvent *peekEvent()
    {
        if (!hasPeeked) {
            peekResult = reader.next(&peeked);
            hasPeeked = peekResult == RecordingReader::Result::Record;
        }
        return hasPeeked ? &peeked : nullptr;
    }

    GameVerifier::Status report(const QString &difference)
    {
        std::printf("%s\n", qPrintable(difference));
        return GameVerifier::Differs;
    }

    void printScores()
    {
        const QStringList names = seatNames.names();
        for (unsigned seat = 0; seat < settings.maxPlayers; ++seat) {
            const Actor *figure = actors.value(playerColors[seat]);
            // A name comes from the file: control characters in it would
            // steer the terminal.
            std::printf("%-6s %-16s %d\n", qPrintable(colorToString(playerColors[seat])),
                        qPrintable(cleanPlayerName(names.value(static_cast<int>(seat)))),
                        figure ? figure->gamePoints() : 0);
        }
    }

    RecordingReader &reader;
    // At most the one update the recording holds next.
    QList<QByteArray> sent;
    // From a round's opening until play begins.
    bool inOpeningPause = true;
    QString failure;
    // The last tick whose update matched the recording.
    quint64 verifiedTick = 0;
    ProtoBuf::RecordedEvent peeked;
    bool hasPeeked = false;
    RecordingReader::Result peekResult = RecordingReader::Result::End;
};

} // namespace

GameVerifier::Status GameVerifier::verify(const QString &path)
{
    RecordingReader reader;
    if (!reader.open(path)) {
        std::printf("%s\n", qPrintable(reader.error()));
        return Differs;
    }
    if (!headerUsable(reader.header())) {
        std::printf("%s: the recording's header describes no game this server plays\n", qPrintable(path));
        return Differs;
    }
    setProgressLinesShown(false);
    Replay replay(reader);
    const Status status = replay.play();
    setProgressLinesShown(true);
    return status;
}
