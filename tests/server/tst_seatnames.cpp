// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/playername.h"
#include "seatnames.h"

#include <QtTest>

namespace {

// count times the character, then the rest.
QString repeated(uint codePoint, int count, const QString &rest = QString())
{
    const QVector<uint> codePoints(count, codePoint);
    return QString::fromUcs4(codePoints.constData(), codePoints.size()) + rest;
}

constexpr uint Bismillah = 0xFDFD;
constexpr uint Cuneiform = 0x12000;
constexpr uint CombiningStroke = 0x0336;
constexpr uint CombiningAcute = 0x0301;

} // namespace

// Names as players ask for them and as every player then sees them.
class TestSeatNames : public QObject
{
    Q_OBJECT

private slots:
    void cleaning_data();
    void cleaning();
    void namesFromTheWireAreBoundedInBytes_data();
    void namesFromTheWireAreBoundedInBytes();
    void seats_data();
    void seats();
    void changesAreReportedOnce();
    void aPlayerBackGetsItsNameBack();
    void restoredNamesGoOnAsTheOriginal();
};

void TestSeatNames::cleaning_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("cleaned");

    QTest::newRow("plain") << "Anna"
                           << "Anna";
    QTest::newRow("blanks at the ends") << "  Anna \t"
                                        << "Anna";
    QTest::newRow("inner white space as one blank") << "Anna \t\n Lena"
                                                    << "Anna Lena";
    QTest::newRow("control characters") << QString("An\x01n\x1b[2Ja\x7f") << "Ann[2Ja";
    QTest::newRow("direction override") << QString::fromUtf8("\u202eanna") << "anna";
    QTest::newRow("zero width") << QString::fromUtf8("An\u200bna") << "Anna";
    QTest::newRow("longer than 16") << "abcdefghijklmnopqrstuvwxyz"
                                    << "abcdefghijklmnop";
    QTest::newRow("16 characters beyond the basic plane")
        << QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀") << QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    QTest::newRow("accents stay") << QString::fromUtf8("Zoë Ångström") << QString::fromUtf8("Zoë Ångström");
    QTest::newRow("markup is kept as text") << "<b>Bo</b>"
                                            << "<b>Bo</b>";
    QTest::newRow("nothing printable") << QString("\x01\x02  ") << "";
    // A score box fits 16 letters, or 16 characters of the wide scripts.
    QTest::newRow("16 of a ligature as wide as a name") << repeated(Bismillah, 16) << repeated(Bismillah, 2);
    QTest::newRow("signs three letters wide") << repeated(Cuneiform, 16) << repeated(Cuneiform, 10);
    QTest::newRow("wide signs and letters") << repeated(Cuneiform, 10, "abc") << repeated(Cuneiform, 10, "ab");
    QTest::newRow("16 wide East Asian characters") << repeated(0x6F22, 18) << repeated(0x6F22, 16);
    QTest::newRow("stacked combining marks")
        << "Z" + repeated(CombiningStroke, 40, "algo") << "Z" + repeated(CombiningStroke, 2, "algo");
    QTest::newRow("marks on every letter") << "a" + repeated(CombiningAcute, 3, "b") + repeated(CombiningAcute, 3)
                                           << "a" + repeated(CombiningAcute, 2, "b") + repeated(CombiningAcute, 2);
    QTest::newRow("a mark without a letter") << QString(" ") + repeated(CombiningAcute, 1, "Anna") << "Anna";
    QTest::newRow("two marks stay") << QString::fromUtf8("Zoe\u0308\u0301") << QString::fromUtf8("Zoe\u0308\u0301");
}

void TestSeatNames::namesFromTheWireAreBoundedInBytes_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<int>("characters");
    QTest::newRow("short") << "Anna" << 4;
    QTest::newRow("just at the bound") << QString(MaxReceivedNameBytes, 'a') << MaxReceivedNameBytes;
    QTest::newRow("2 MiB") << QString(2 * 1024 * 1024, 'a') << MaxReceivedNameBytes;
    // Two-byte characters from an odd offset: the last one that fits whole ends the name.
    QTest::newRow("no character is split") << "a" + QString(300, QChar(0xE9)) << 1 + (MaxReceivedNameBytes - 1) / 2;
    QTest::newRow("four-byte characters") << repeated(Cuneiform, 100) << MaxReceivedNameBytes / 4;
}

void TestSeatNames::namesFromTheWireAreBoundedInBytes()
{
    QFETCH(QString, received);
    QFETCH(int, characters);
    const std::string bounded = boundReceivedName(received.toStdString());
    QVERIFY(bounded.size() <= static_cast<size_t>(MaxReceivedNameBytes));
    const QString name = QString::fromStdString(bounded);
    QCOMPARE(name.toStdString(), bounded);
    QCOMPARE(name.toUcs4().size(), characters);
    QVERIFY(received.startsWith(name));
}

void TestSeatNames::cleaning()
{
    QFETCH(QString, asked);
    QFETCH(QString, cleaned);
    QCOMPARE(cleanPlayerName(asked), cleaned);
}

void TestSeatNames::seats_data()
{
    // Seats, the seats the computer plays in the order they became bots,
    // then "seat=name" as the players asked, in the order they arrived.
    QTest::addColumn<int>("seats");
    QTest::addColumn<QList<int>>("bots");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("nobody named yet") << 3 << QList<int>{1, 2} << QStringList()
                                      << QStringList{"Player 1", "Bot 1", "Bot 2"};
    QTest::newRow("two of one name") << 4 << QList<int>{3} << QStringList{"0=Anna", "1=Anna", "2=Anna"}
                                     << QStringList{"Anna", "Anna 2", "Anna 3", "Bot 1"};
    QTest::newRow("a bot's name") << 3 << QList<int>{2} << QStringList{"0=Bot 1"}
                                  << QStringList{"Bot 1 2", "Player 2", "Bot 1"};
    QTest::newRow("a long name made unique stays short")
        << 3 << QList<int>{2} << QStringList{"0=abcdefghijklmnop", "1=abcdefghijklmnop"}
        << QStringList{"abcdefghijklmnop", "abcdefghijklmn 2", "Bot 1"};
    QTest::newRow("a wide name made unique stays narrow")
        << 3 << QList<int>{2} << QStringList{"0=" + repeated(Cuneiform, 10, "ab"), "1=" + repeated(Cuneiform, 10, "ab")}
        << QStringList{repeated(Cuneiform, 10, "ab"), repeated(Cuneiform, 10, " 2"), "Bot 1"};
    QTest::newRow("only the first name counts")
        << 1 << QList<int>() << QStringList{"0=Anna", "0=Bert"} << QStringList{"Anna"};
    QTest::newRow("an empty name keeps the seat's")
        << 1 << QList<int>() << QStringList{"0=\x01"} << QStringList{"Player 1"};
    QTest::newRow("a seat that does not exist")
        << 1 << QList<int>{} << QStringList{"5=Anna", "-1=Bert"} << QStringList{"Player 1"};
    QTest::newRow("a player who left becomes the next bot")
        << 3 << QList<int>{2, 0} << QStringList{"0=Anna", "1=Bert"} << QStringList{"Bot 2", "Bert", "Bot 1"};
}

void TestSeatNames::seats()
{
    QFETCH(int, seats);
    QFETCH(QList<int>, bots);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, names);

    SeatNames seatNames;
    seatNames.reset(seats);
    // Bots taking over a human seat come after the players named.
    QList<int> later;
    for (int seat : bots) {
        bool human = false;
        for (const QString &entry : asked)
            human = human || entry.section('=', 0, 0).toInt() == seat;
        if (human)
            later << seat;
        else
            seatNames.setBot(seat);
    }
    for (const QString &entry : asked)
        seatNames.setPlayerName(entry.section('=', 0, 0).toInt(), entry.section('=', 1));
    for (int seat : later)
        seatNames.setBot(seat);
    QCOMPARE(seatNames.names(), names);
}

void TestSeatNames::changesAreReportedOnce()
{
    SeatNames seatNames;
    seatNames.reset(3);
    QVERIFY(seatNames.takeChanged());
    QVERIFY(!seatNames.takeChanged());
    seatNames.setPlayerName(0, QStringLiteral("Anna"));
    QVERIFY(seatNames.takeChanged());
    seatNames.setPlayerName(0, QStringLiteral("Bert"));
    QVERIFY(!seatNames.takeChanged());
    seatNames.setBot(1);
    QVERIFY(seatNames.takeChanged());
}

void TestSeatNames::aPlayerBackGetsItsNameBack()
{
    SeatNames seatNames;
    seatNames.reset(3);
    seatNames.setPlayerName(0, QStringLiteral("Anna"));
    seatNames.setBot(0);
    seatNames.setBot(2);
    QVERIFY(seatNames.takeChanged());
    seatNames.setPlayerBack(0);
    QVERIFY(seatNames.takeChanged());
    // Its name was taken once and stays: a second one asked for changes nothing.
    seatNames.setPlayerName(0, QStringLiteral("Bert"));
    QCOMPARE(seatNames.names(), QStringList({"Anna", "Player 2", "Bot 2"}));
    // A seat never named gets its seat's name back.
    seatNames.setPlayerBack(2);
    QCOMPARE(seatNames.names(), QStringList({"Anna", "Player 2", "Player 3"}));
}

// A game's names copied as a recording keeps them: a player who left before
// the copy and comes back after it gets its own name back in both.
void TestSeatNames::restoredNamesGoOnAsTheOriginal()
{
    SeatNames original;
    original.reset(3);
    original.setBot(2);
    original.setPlayerName(0, QStringLiteral("Anna"));
    original.setBot(0);
    QStringList players;
    QList<bool> named;
    for (int seat = 0; seat < 3; ++seat) {
        players << original.playerName(seat);
        named << original.isNamed(seat);
    }
    SeatNames restored;
    restored.restore(original.names(), players, named, 2);
    QCOMPARE(restored.names(), original.names());
    for (SeatNames *names : {&original, &restored}) {
        names->setPlayerBack(0);
        names->setBot(1);
        names->setPlayerName(1, QStringLiteral("Bert"));
    }
    QCOMPARE(original.names(), QStringList({"Anna", "Bot 3", "Bot 1"}));
    QCOMPARE(restored.names(), original.names());
}

QTEST_MAIN(TestSeatNames)
#include "tst_seatnames.moc"
