// SPDX-License-Identifier: GPL-3.0-or-later
#include "compactupdates.h"
#include "model/map.h"
#include "net/compactupdate.h"

#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(ProtoBuf::MapUpdate)

namespace {

constexpr int CellCount = MapWidth * MapHeight;

// A whole update of three seats: the given cell words, all others 0.
ProtoBuf::MapUpdate whole(const QList<QPair<int, quint32>> &cells, const QList<quint32> &roundPoints = {0, 0, 0},
                          const QList<quint32> &gamePoints = {0, 0, 0})
{
    ProtoBuf::MapUpdate update;
    update.mutable_field()->Resize(CellCount, 0);
    for (const auto &cell : cells)
        update.set_field(cell.first, cell.second);
    for (quint32 points : roundPoints)
        update.add_round_points(points);
    for (quint32 points : gamePoints)
        update.add_game_points(points);
    return update;
}

SharedBytes bytesOf(const ProtoBuf::MapUpdate &update)
{
    return SharedBytes::create(QByteArray::fromStdString(update.SerializeAsString()));
}

ProtoBuf::MapUpdate parsed(const QByteArray *bytes)
{
    ProtoBuf::MapUpdate update;
    if (bytes)
        update.ParseFromArray(bytes->constData(), bytes->size());
    return update;
}

// What a reader that follows the given updates makes of the last one.
QByteArray expandedBytes(CompactUpdateReader &reader, const QByteArray *bytes)
{
    ProtoBuf::MapUpdate update = parsed(bytes);
    if (!reader.expand(update))
        return QByteArray();
    return QByteArray::fromStdString(update.SerializeAsString());
}

} // namespace

// The compact updates the server encodes once for all its readers, and the
// reader that turns them back into whole ones.
class TestCompactUpdates : public QObject
{
    Q_OBJECT

private slots:
    void readerRestoresTheWholeUpdate_data();
    void readerRestoresTheWholeUpdate();
    void readerRefusesWhatStandsForNothing_data();
    void readerRefusesWhatStandsForNothing();
    void onlyReadersGetCompactUpdates();
    void scoresComeWhenAPeerMayLackThem();
};

void TestCompactUpdates::readerRestoresTheWholeUpdate_data()
{
    QTest::addColumn<ProtoBuf::MapUpdate>("update");
    QTest::addColumn<bool>("withScores");
    QTest::newRow("pause") << whole({}, {3, 0, 1}, {10, 20, 30}) << false;
    QTest::newRow("pause with new scores") << whole({}, {4, 0, 1}, {10, 20, 30}) << true;
    // The first and the last cell, and words of one and of two bytes.
    QTest::newRow("tick") << whole({{0, Cell::Actor | 1}, {17, Cell::Eaten | 2}, {CellCount - 1, Cell::Block | 4}},
                                   {3, 0, 1}, {10, 20, 30})
                          << false;
    ProtoBuf::MapUpdate named = whole({{40, Cell::Point}}, {3, 0, 1}, {10, 20, 30});
    named.add_names("Ann");
    named.add_names("");
    named.add_names("Bo");
    QTest::newRow("names") << named << false;
}

// A reader that saw a whole update with scores gets every later one back as
// it was, whether its scores came along or not.
void TestCompactUpdates::readerRestoresTheWholeUpdate()
{
    QFETCH(ProtoBuf::MapUpdate, update);
    QFETCH(bool, withScores);
    CompactUpdateReader reader;
    ProtoBuf::MapUpdate first = whole({{5, Cell::Point}}, {3, 0, 1}, {10, 20, 30});
    first.add_eating_order(1);
    QVERIFY(reader.expand(first));

    ProtoBuf::MapUpdate compact;
    writeCompactUpdate(update, withScores, compact);
    QVERIFY(compact.changes_only());
    QCOMPARE(compact.field_size(), 0);
    QCOMPARE(compact.round_points_size() > 0, withScores);
    QVERIFY(reader.expand(compact));
    QCOMPARE(QByteArray::fromStdString(compact.SerializeAsString()),
             QByteArray::fromStdString(update.SerializeAsString()));
}

void TestCompactUpdates::readerRefusesWhatStandsForNothing_data()
{
    QTest::addColumn<ProtoBuf::MapUpdate>("update");
    QTest::addColumn<bool>("scoresSeen");
    ProtoBuf::MapUpdate unpaired;
    unpaired.set_changes_only(true);
    unpaired.add_changed_cells(3);
    unpaired.add_changed_cells(4);
    unpaired.add_changed_words(Cell::Point);
    QTest::newRow("cells without words") << unpaired << true;
    ProtoBuf::MapUpdate outside;
    outside.set_changes_only(true);
    outside.add_changed_cells(CellCount);
    outside.add_changed_words(Cell::Point);
    QTest::newRow("cell outside the field") << outside << true;
    ProtoBuf::MapUpdate unscored;
    unscored.set_changes_only(true);
    QTest::newRow("no scores ever seen") << unscored << false;
}

void TestCompactUpdates::readerRefusesWhatStandsForNothing()
{
    QFETCH(ProtoBuf::MapUpdate, update);
    QFETCH(bool, scoresSeen);
    CompactUpdateReader reader;
    if (scoresSeen) {
        ProtoBuf::MapUpdate first = whole({});
        QVERIFY(reader.expand(first));
    }
    const std::string before = update.SerializeAsString();
    QVERIFY(!reader.expand(update));
    QCOMPARE(update.SerializeAsString(), before);
}

// A peer that did not ask gets the update itself; a round's first update
// goes whole to everyone.
void TestCompactUpdates::onlyReadersGetCompactUpdates()
{
    ENetPeer reader{};
    ENetPeer other{};
    CompactUpdates updates;
    updates.setReader(&reader, true);
    updates.setReader(&other, false);

    const ProtoBuf::MapUpdate first = whole({{0, Cell::Point}});
    const SharedBytes firstBytes = bytesOf(first);
    updates.encode(first, true, firstBytes, QByteArray());
    QVERIFY(!updates.bytesFor(&reader, firstBytes, false));
    QVERIFY(!updates.bytesFor(&other, firstBytes, false));

    const ProtoBuf::MapUpdate tick = whole({{1, Cell::Eaten | 1}});
    const SharedBytes tickBytes = bytesOf(tick);
    ProtoBuf::MapUpdate countdowns;
    countdowns.add_coming_colors()->set_cell(7);
    const QByteArray countdownBytes = QByteArray::fromStdString(countdowns.SerializeAsString());
    updates.encode(tick, false, tickBytes, countdownBytes);
    QVERIFY(!updates.bytesFor(&other, tickBytes, true));
    const ProtoBuf::MapUpdate plain = parsed(updates.bytesFor(&reader, tickBytes, false));
    QVERIFY(plain.changes_only());
    QCOMPARE(plain.changed_cells_size(), 1);
    QCOMPARE(plain.round_points_size(), 0);
    QCOMPARE(plain.coming_colors_size(), 0);
    QCOMPARE(parsed(updates.bytesFor(&reader, tickBytes, true)).coming_colors_size(), 1);

    // The slot serves a peer that did not ask.
    updates.setReader(&reader, false);
    QVERIFY(!updates.bytesFor(&reader, tickBytes, false));
}

// The scores are left out only while every reader holds the same: a
// snapshot sent to one, or an update sent that the encoder did not see,
// makes the next compact update carry them.
void TestCompactUpdates::scoresComeWhenAPeerMayLackThem()
{
    ENetPeer peer{};
    CompactUpdates updates;
    updates.setReader(&peer, true);
    CompactUpdateReader reader;

    const ProtoBuf::MapUpdate first = whole({{0, Cell::Point}}, {1, 2, 3});
    const SharedBytes firstBytes = bytesOf(first);
    updates.encode(first, true, firstBytes, QByteArray());
    QCOMPARE(expandedBytes(reader, firstBytes.data()), *firstBytes);

    const auto scoresSent = [&](const std::function<void()> &before, const ProtoBuf::MapUpdate &update) {
        before();
        const SharedBytes bytes = bytesOf(update);
        updates.encode(update, false, bytes, QByteArray());
        const QByteArray *compact = updates.bytesFor(&peer, bytes, false);
        const bool carried = parsed(compact).round_points_size() > 0;
        return carried && expandedBytes(reader, compact) == *bytes;
    };
    const ProtoBuf::MapUpdate pause = whole({}, {1, 2, 3});
    const auto nothing = [] {};
    QVERIFY(!scoresSent(nothing, pause));
    QVERIFY(scoresSent(nothing, whole({}, {1, 2, 4})));
    QVERIFY(!scoresSent(nothing, whole({}, {1, 2, 4})));
    QVERIFY(scoresSent([&] { updates.forgetScores(); }, whole({}, {1, 2, 4})));
    // An update sent whole outside the encoder, in place of a compact one.
    const SharedBytes unseen = bytesOf(whole({}, {1, 2, 4}));
    QVERIFY(!updates.bytesFor(&peer, unseen, false));
    QVERIFY(scoresSent(nothing, whole({}, {1, 2, 4})));

    // The pause sent again: nothing but the mark, and the scores when a
    // peer may lack them.
    const SharedBytes last = bytesOf(whole({}, {1, 2, 4}));
    updates.encode(whole({}, {1, 2, 4}), false, last, QByteArray());
    updates.repeat(last);
    const ProtoBuf::MapUpdate mark = parsed(updates.bytesFor(&peer, last, false));
    QVERIFY(mark.changes_only());
    QCOMPARE(mark.changed_cells_size() + mark.round_points_size() + mark.game_points_size(), 0);
    updates.forgetScores();
    updates.repeat(last);
    QCOMPARE(expandedBytes(reader, updates.bytesFor(&peer, last, false)), *last);
    updates.repeat(last);
    QCOMPARE(parsed(updates.bytesFor(&peer, last, false)).round_points_size(), 0);

    // The scores of updates sent while no peer read compact ones are the
    // ones a new reader's first repeated pause carries.
    updates.setReader(&peer, false);
    const SharedBytes alone = bytesOf(whole({}, {9, 9, 9}));
    updates.encode(whole({}, {9, 9, 9}), false, alone, QByteArray());
    updates.setReader(&peer, true);
    updates.repeat(alone);
    CompactUpdateReader newReader;
    ProtoBuf::MapUpdate snapshot = whole({}, {9, 9, 9});
    QVERIFY(newReader.expand(snapshot));
    const QByteArray *repeated = updates.bytesFor(&peer, alone, false);
    QCOMPARE(parsed(repeated).round_points_size(), 3);
    QCOMPARE(expandedBytes(newReader, repeated), *alone);
}

QTEST_GUILESS_MAIN(TestCompactUpdates)
#include "tst_compactupdates.moc"
