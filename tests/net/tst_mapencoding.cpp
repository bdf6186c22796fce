// SPDX-License-Identifier: GPL-3.0-or-later
#include "chompo.pb.h"
#include "model/gamerandom.h"
#include "model/map.h"
#include "net/mapcodec.h"

#include <QtTest>

// The hand-written encoder must write exactly protobuf's bytes, for every
// update the server sends and for the edges of the wire format.
class MapEncodingTest : public QObject
{
    Q_OBJECT

private slots:
    void writesProtobufBytes_data();
    void writesProtobufBytes();
};

Q_DECLARE_METATYPE(ProtoBuf::MapUpdate)

namespace {

ProtoBuf::MapUpdate gridUpdate(const Map &map)
{
    ProtoBuf::MapUpdate update;
    writeMapToUpdate(map, update);
    return update;
}

void addScores(ProtoBuf::MapUpdate &update, std::initializer_list<quint32> roundPoints,
               std::initializer_list<quint32> gamePoints)
{
    for (quint32 points : roundPoints)
        update.add_round_points(points);
    for (quint32 points : gamePoints)
        update.add_game_points(points);
}

Map roundStart()
{
    Map maze = Map::defaultMaze();
    GameRandom random(7);
    const Color colors[] = {Color::Red, Color::Blue, Color::Green, Color::Yellow};
    placeActors(maze, 4, colors, random);
    fillEmptyCells(maze, Cell::Point);
    return maze;
}

// Every word at the edges of the varint lengths 1 to 5, spread over a grid.
Map varintEdges()
{
    const quint32 edges[] = {0,        1,         0x7f,       0x80,       0x3fff,     0x4000,    0x1fffff,
                             0x200000, 0xfffffff, 0x10000000, 0xffffffff, 0x80000000, 0x7fffffff};
    Map map;
    int index = 0;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y)
            map[x][y] = edges[index++ % (sizeof(edges) / sizeof(edges[0]))];
    }
    return map;
}

} // namespace

void MapEncodingTest::writesProtobufBytes_data()
{
    QTest::addColumn<ProtoBuf::MapUpdate>("update");

    ProtoBuf::MapUpdate pause = gridUpdate(Map());
    addScores(pause, {0, 0, 0, 0}, {0, 0, 0, 0});
    QTest::newRow("pause, scores all zero") << pause;

    ProtoBuf::MapUpdate start = gridUpdate(roundStart());
    addScores(start, {0, 0, 0}, {120, 0, 4000000000u});
    for (quint32 color : {1u, 4u, 2u, 1u})
        start.add_eating_order(color);
    for (const char *name : {"Anna", "", "Bot 3"})
        start.add_names(name);
    QTest::newRow("round start with order and names") << start;

    QTest::newRow("every varint length, no scores") << gridUpdate(varintEdges());

    ProtoBuf::MapUpdate edges = gridUpdate(varintEdges());
    addScores(edges, {0x7f, 0x80, 0x3fff, 0x4000}, {0x1fffff, 0x200000, 0xfffffff, 0xffffffff});
    QTest::newRow("every varint length, scores at the edges") << edges;

    // 30 one-byte words fit a one-byte length: the words move up behind it.
    ProtoBuf::MapUpdate shortField;
    for (int i = 0; i < 30; ++i)
        shortField.add_field(static_cast<quint32>(i));
    QTest::newRow("short field, shorter length than its room") << shortField;

    ProtoBuf::MapUpdate longWords;
    for (int i = 0; i < 26; ++i)
        longWords.add_field(0xffffffff);
    QTest::newRow("short field of five-byte words") << longWords;

    ProtoBuf::MapUpdate scoresOnly;
    addScores(scoresOnly, {10, 20}, {30, 40});
    QTest::newRow("no field, scores only") << scoresOnly;

    QTest::newRow("empty") << ProtoBuf::MapUpdate();

    ProtoBuf::MapUpdate longName = gridUpdate(Map());
    longName.add_names(std::string(200, 'x'));
    longName.add_names("Zoë");
    QTest::newRow("names longer than 127 bytes and not ASCII") << longName;

    ProtoBuf::MapUpdate snapshot = gridUpdate(roundStart());
    addScores(snapshot, {10, 0, 0, 50}, {0, 0, 0, 0});
    snapshot.set_round_in_progress(true);
    snapshot.set_opening_pause_left(4250);
    QTest::newRow("snapshot in the opening pause") << snapshot;

    ProtoBuf::MapUpdate optionalsAtZero = gridUpdate(Map());
    optionalsAtZero.set_round_in_progress(false);
    optionalsAtZero.set_opening_pause_left(0);
    QTest::newRow("optional fields set to zero") << optionalsAtZero;

    ProtoBuf::MapUpdate largePause;
    largePause.set_opening_pause_left(0xffffffff);
    QTest::newRow("optional field alone, five bytes") << largePause;

    ProtoBuf::MapUpdate roundCount = gridUpdate(roundStart());
    roundCount.set_round(2);
    roundCount.set_rounds(3);
    QTest::newRow("round start with its round of the game's rounds") << roundCount;

    ProtoBuf::MapUpdate endless;
    endless.set_round(0xffffffff);
    endless.set_rounds(0);
    QTest::newRow("round of five bytes in an endless game") << endless;

    // Field 9 is unknown to this schema: protobuf keeps it and writes it last.
    ProtoBuf::MapUpdate unknown;
    const QByteArray withUnknown = QByteArray::fromHex("1005"
                                                       "4807"
                                                       "1806");
    QVERIFY(unknown.ParseFromArray(withUnknown.constData(), withUnknown.size()));
    QTest::newRow("unknown field kept") << unknown;
}

void MapEncodingTest::writesProtobufBytes()
{
    QFETCH(ProtoBuf::MapUpdate, update);
    const QByteArray expected = QByteArray::fromStdString(update.SerializeAsString());
    QCOMPARE(encodeMapUpdate(update).toHex(), expected.toHex());
}

QTEST_APPLESS_MAIN(MapEncodingTest)
#include "tst_mapencoding.moc"
