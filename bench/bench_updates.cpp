// SPDX-License-Identifier: GPL-3.0-or-later
// What a single 250 ms tick costs each side: the server encodes one grid for
// all peers, a client decodes it and applies it to its scene. Both must stay
// far below a tick. The compact form of a tick, which the server encodes
// once for the clients that ask for it and each of them expands, is measured
// beside the whole one. Run: build/bin/bench_updates [-iterations N]
#include "chompo.pb.h"
#include "model/color.h"
#include "model/gamerandom.h"
#include "model/map.h"
#include "model/sceneholder.h"
#include "net/compactupdate.h"
#include "net/mapcodec.h"
#include "net/transport.h"
#include "servermode.h"

#include <QtTest>

namespace {

const Color Players[] = {Color::Red, Color::Blue, Color::Green, Color::Yellow};

Map roundStartGrid()
{
    Map map = Map::defaultMaze();
    GameRandom random(1);
    placeActors(map, 4, Players, random);
    fillEmptyCells(map, Cell::Point);
    return map;
}

QList<Color> eatingOrder()
{
    return {Color::Red, Color::Blue, Color::Green, Color::Yellow, Color::Red};
}

// A tick of play as sent whole: four figures step and eat, scores of four seats.
ProtoBuf::MapUpdate playTickUpdate()
{
    Map tick;
    const int rows[] = {0, 2, 14, 16};
    for (int i = 0; i < 4; ++i)
        tick[3][rows[i]] = quint32(Players[i]) | Cell::Actor | Cell::Eaten;
    ProtoBuf::MapUpdate update;
    writeMapToUpdate(tick, update);
    for (int i = 0; i < 4; ++i) {
        update.add_round_points(i * 10);
        update.add_game_points(i * 100);
    }
    return update;
}

} // namespace

class BenchUpdates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { serverMode = true; }

    void encodeUpdate()
    {
        Map map = roundStartGrid();
        ProtoBuf::MapUpdate update;
        for (int i = 0; i < 4; ++i) {
            update.add_round_points(i * 10);
            update.add_game_points(i * 100);
        }
        QBENCHMARK {
            writeMapToUpdate(map, update);
            SharedBytes bytes = serializeMessage(update);
            QVERIFY(!bytes->isEmpty());
        }
    }

    void decodeUpdate()
    {
        Map map = roundStartGrid();
        ProtoBuf::MapUpdate update;
        writeMapToUpdate(map, update);
        for (int i = 0; i < 4; ++i) {
            update.add_round_points(0);
            update.add_game_points(0);
        }
        const std::string bytes = update.SerializeAsString();
        ProtoBuf::MapUpdate received;
        QBENCHMARK {
            QVERIFY(received.ParseFromString(bytes));
            QVERIFY(readMapFromUpdate(received, map));
        }
    }

    // The heaviest grid a scene ever gets: a round's opening grid with every
    // block and point, applied to a scene that is cleared first.
    void applyRoundStart()
    {
        Map map = roundStartGrid();
        SceneHolder scene;
        scene.setEatingOrder(eatingOrder());
        QBENCHMARK {
            scene.clearMap();
            scene.updateMap(map);
        }
        QCOMPARE(scene.pointsLeft(), 351);
    }

    // The server's part for all compact peers at once: the changed cells of
    // the whole update, the scores left out, in bytes.
    void encodeCompactTick()
    {
        const ProtoBuf::MapUpdate update = playTickUpdate();
        ProtoBuf::MapUpdate compact;
        QByteArray bytes;
        QBENCHMARK {
            writeCompactUpdate(update, false, compact);
            bytes = QByteArray::fromStdString(compact.SerializeAsString());
        }
        qInfo("compact tick %d bytes, whole %d", static_cast<int>(bytes.size()),
              static_cast<int>(serializeMessage(update)->size()));
    }

    // A compact peer's part: parsing the compact tick and expanding it into
    // the whole update it stands for.
    void expandCompactTick()
    {
        const ProtoBuf::MapUpdate update = playTickUpdate();
        ProtoBuf::MapUpdate compact;
        writeCompactUpdate(update, false, compact);
        const std::string bytes = compact.SerializeAsString();
        CompactUpdateReader reader;
        ProtoBuf::MapUpdate first = update;
        QVERIFY(reader.expand(first));
        ProtoBuf::MapUpdate received;
        QBENCHMARK {
            QVERIFY(received.ParseFromString(bytes));
            QVERIFY(reader.expand(received));
        }
        QCOMPARE(received.SerializeAsString(), update.SerializeAsString());
    }

    // A tick of play: four figures step along open rows and eat what they meet.
    void applyPlayTick()
    {
        Map start = roundStartGrid();
        SceneHolder scene;
        scene.setEatingOrder(eatingOrder());
        scene.updateMap(start);
        Map tick;
        int step = 0;
        QBENCHMARK {
            for (int x = 0; x < MapWidth; ++x)
                for (int y = 0; y < MapHeight; ++y)
                    tick[x][y] = 0;
            const int column = step++ % 10;
            const int rows[] = {0, 2, 14, 16};
            for (int i = 0; i < 4; ++i)
                tick[column][rows[i]] = quint32(Players[i]) | Cell::Actor | Cell::Eaten;
            scene.updateMap(tick);
        }
    }
};

int main(int argc, char **argv)
{
    // The scene needs an application object, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchUpdates bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_updates.moc"
