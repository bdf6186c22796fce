// SPDX-License-Identifier: GPL-3.0-or-later
#include "chompo.pb.h"
#include "net/mapcodec.h"
#include "net/transport.h"

#include <QProcess>
#include <QtTest>

#include <memory>

// The bytes on the wire are fixed by the schema: they are checked against
// encodings worked out by hand and against protoc reading our output.
class WireFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void encodesSchemaBytes_data();
    void encodesSchemaBytes();
    void protocDecodesOurEncoding();
    void rejectsMissingRequiredFields_data();
    void rejectsMissingRequiredFields();
    void parsesUnlistedDirectionCode();
    void mapWritesColumnMajor();
    void mapWriteReplacesEarlierField();
    void mapReadRejectsWrongSize_data();
    void mapReadRejectsWrongSize();
};

using MessagePtr = std::shared_ptr<google::protobuf::MessageLite>;
Q_DECLARE_METATYPE(MessagePtr)

static MessagePtr clientUpdate(quint32 direction)
{
    auto message = std::make_shared<ProtoBuf::ClientUpdate>();
    message->set_new_direction(direction);
    return message;
}

static MessagePtr init(quint32 color, quint32 maxPlayers)
{
    auto message = std::make_shared<ProtoBuf::Init>();
    message->set_color(color);
    message->set_maxplayers(maxPlayers);
    return message;
}

static MessagePtr mapUpdate(QVector<quint32> field, QVector<quint32> roundPoints, QVector<quint32> gamePoints,
                            QVector<quint32> eatingOrder)
{
    auto message = std::make_shared<ProtoBuf::MapUpdate>();
    for (quint32 word : field)
        message->add_field(word);
    for (quint32 points : roundPoints)
        message->add_round_points(points);
    for (quint32 points : gamePoints)
        message->add_game_points(points);
    for (quint32 color : eatingOrder)
        message->add_eating_order(color);
    return message;
}

void WireFormatTest::encodesSchemaBytes_data()
{
    QTest::addColumn<MessagePtr>("message");
    QTest::addColumn<QByteArray>("expected");

    // Tag byte = field number << 3 | wire type (0 varint, 2 length-delimited).
    QTest::newRow("ClientUpdate Left") << clientUpdate(0x400) << QByteArray::fromHex("088008");
    QTest::newRow("ClientUpdate None") << clientUpdate(0) << QByteArray::fromHex("0800");
    QTest::newRow("Init") << init(4, 3) << QByteArray::fromHex("08041003");
    // field: one record, tag 0x0a, length 3, varints 01 and ac02 (300).
    // The other lists: one tagged varint per entry.
    QTest::newRow("MapUpdate round start") << mapUpdate({1, 300}, {10, 0}, {100}, {1, 2, 1})
                                           << QByteArray::fromHex("0a0301ac02"
                                                                  "100a1000"
                                                                  "1864"
                                                                  "200120022001");
    QTest::newRow("MapUpdate single word") << mapUpdate({0x20}, {}, {}, {}) << QByteArray::fromHex("0a0120");
    QTest::newRow("MapUpdate empty") << mapUpdate({}, {}, {}, {}) << QByteArray();
}

void WireFormatTest::encodesSchemaBytes()
{
    QFETCH(MessagePtr, message);
    QFETCH(QByteArray, expected);

    const SharedBytes bytes = serializeMessage(*message);
    QVERIFY(bytes);
    QCOMPARE(bytes->toHex(), expected.toHex());
}

void WireFormatTest::protocDecodesOurEncoding()
{
    QFileInfo proto(QStringLiteral(CHOMPO_PROTO_FILE));
    QProcess protoc;
    protoc.start(QStringLiteral(PROTOC_EXECUTABLE),
                 {QStringLiteral("--decode=ProtoBuf.MapUpdate"), QStringLiteral("--proto_path=") + proto.absolutePath(),
                  proto.fileName()});
    QVERIFY2(protoc.waitForStarted(), qPrintable(protoc.errorString()));
    protoc.write(*serializeMessage(*mapUpdate({0x90, 0}, {30}, {1234}, {2, 1, 2})));
    protoc.closeWriteChannel();
    QVERIFY(protoc.waitForFinished());
    QCOMPARE(protoc.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(protoc.readAllStandardOutput()),
             QStringLiteral("field: 144\nfield: 0\nround_points: 30\ngame_points: 1234\n"
                            "eating_order: 2\neating_order: 1\neating_order: 2\n"));
}

void WireFormatTest::rejectsMissingRequiredFields_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ClientUpdate without new_direction") << "ClientUpdate" << QByteArray();
    QTest::newRow("ClientUpdate with only an unknown field") << "ClientUpdate" << QByteArray::fromHex("1005");
    QTest::newRow("Init without maxplayers") << "Init" << QByteArray::fromHex("0804");
    QTest::newRow("Init without color") << "Init" << QByteArray::fromHex("1004");
    QTest::newRow("truncated varint") << "ClientUpdate" << QByteArray::fromHex("0880");
}

void WireFormatTest::rejectsMissingRequiredFields()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);

    ProtoBuf::ClientUpdate clientUpdate;
    ProtoBuf::Init init;
    google::protobuf::MessageLite &message
        = type == QLatin1String("Init") ? static_cast<google::protobuf::MessageLite &>(init) : clientUpdate;
    QVERIFY(!message.ParseFromArray(bytes.constData(), bytes.size()));
}

void WireFormatTest::parsesUnlistedDirectionCode()
{
    const QByteArray bytes = QByteArray::fromHex("0803");
    ProtoBuf::ClientUpdate message;
    QVERIFY(message.ParseFromArray(bytes.constData(), bytes.size()));
    QCOMPARE(message.new_direction(), 3u);
}

void WireFormatTest::mapWritesColumnMajor()
{
    Map map;
    for (int x = 0; x < MapWidth; ++x)
        for (int y = 0; y < MapHeight; ++y)
            map[x][y] = quint32(x << 8 | y);
    ProtoBuf::MapUpdate update;
    writeMapToUpdate(map, update);

    QCOMPARE(update.field_size(), 595);
    QCOMPARE(update.field(0), 0u);
    QCOMPARE(update.field(1), 1u); // (0, 1)
    QCOMPARE(update.field(17), quint32(1 << 8)); // (1, 0)
    QCOMPARE(update.field(3 * 17 + 5), quint32(3 << 8 | 5));
    QCOMPARE(update.field(594), quint32(34 << 8 | 16));
}

// The senders reuse one message object for every update.
void WireFormatTest::mapWriteReplacesEarlierField()
{
    Map map;
    ProtoBuf::MapUpdate update;
    writeMapToUpdate(map, update);
    map[2][3] = 0x90;
    writeMapToUpdate(map, update);

    QCOMPARE(update.field_size(), 595);
    QCOMPARE(update.field(2 * 17 + 3), 0x90u);
}

void WireFormatTest::mapReadRejectsWrongSize_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one short") << 594 << false;
    QTest::newRow("exact") << 595 << true;
    QTest::newRow("one extra") << 596 << false;
}

void WireFormatTest::mapReadRejectsWrongSize()
{
    QFETCH(int, words);
    QFETCH(bool, accepted);

    ProtoBuf::MapUpdate update;
    for (int i = 0; i < words; ++i)
        update.add_field(quint32(i) | 0x80);
    Map map;
    QCOMPARE(readMapFromUpdate(update, map), accepted);
    QCOMPARE(map[34][16], accepted ? (594u | 0x80) : 0u);
    QCOMPARE(map[1][2], accepted ? (19u | 0x80) : 0u);
}

QTEST_GUILESS_MAIN(WireFormatTest)
#include "tst_wireformat.moc"
