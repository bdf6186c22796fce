// SPDX-License-Identifier: GPL-3.0-or-later
#include "serveraddress.h"

#include <QtTest>

namespace {
const QString SyntaxError = QStringLiteral("Invalid Syntax.\nUse: <address>:<port>");
const QString PortError = QStringLiteral("Invalid port number. Must be between 1 and 65535");

QStringList servers(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list.append(QStringLiteral("host%1:7321").arg(i));
    return list;
}
}

class TestServerAddress : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void remember_data();
    void remember();
};

void TestServerAddress::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("host");
    QTest::addColumn<uint>("port");

    QTest::newRow("address and port") << "127.0.0.1:7321" << QString() << "127.0.0.1" << 7321u;
    QTest::newRow("lowest port") << "example.org:1" << QString() << "example.org" << 1u;
    QTest::newRow("highest port") << "example.org:65535" << QString() << "example.org" << 65535u;
    QTest::newRow("two colons: port after the last") << "a:b:80" << QString() << "a:b" << 80u;
    QTest::newRow("address with many colons") << "fe80::1:7321" << QString() << "fe80::1" << 7321u;
    QTest::newRow("host without colon: port message wins") << "localhost" << PortError << QString() << 0u;
    QTest::newRow("empty text: port message wins") << "" << PortError << QString() << 0u;
    QTest::newRow("only a port number") << "7321" << SyntaxError << QString() << 0u;
    QTest::newRow("port 0") << "host:0" << PortError << QString() << 0u;
    QTest::newRow("port 65536") << "host:65536" << PortError << QString() << 0u;
    QTest::newRow("empty port") << "host:" << PortError << QString() << 0u;
    QTest::newRow("port not a number") << "host:http" << PortError << QString() << 0u;
    QTest::newRow("negative port") << "host:-1" << PortError << QString() << 0u;
    QTest::newRow("hexadecimal port") << "host:0x50" << PortError << QString() << 0u;
}

void TestServerAddress::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(QString, host);
    QFETCH(uint, port);

    ServerAddress address;
    QCOMPARE(parseServerAddress(text, &address), error);
    if (error.isEmpty()) {
        QCOMPARE(address.host, host);
        QCOMPARE(address.port, port);
    }
}

void TestServerAddress::remember_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("first entry") << QStringList() << "a:1" << QStringList{"a:1"};
    QTest::newRow("new entry goes first") << QStringList{"a:1", "b:2"} << "c:3" << QStringList{"c:3", "a:1", "b:2"};
    QTest::newRow("known entry moves to the front")
        << QStringList{"a:1", "b:2", "c:3"} << "b:2" << QStringList{"b:2", "a:1", "c:3"};
    QTest::newRow("first entry stays once") << QStringList{"a:1", "b:2"} << "a:1" << QStringList{"a:1", "b:2"};
    QTest::newRow("texts compare exactly") << QStringList{"A:1"} << "a:1" << QStringList{"a:1", "A:1"};
    QTest::newRow("19 entries grow to 20") << servers(1, 19) << "new:1" << QStringList{"new:1"} + servers(1, 19);
    // The twentieth entry goes, not the last: the oldest stored one survives.
    QTest::newRow("20 entries keep the oldest")
        << servers(1, 20) << "new:1" << QStringList{"new:1"} + servers(1, 18) + servers(20, 20);
    QTest::newRow("known entry among 20 only moves")
        << servers(1, 20) << "host20:7321" << servers(20, 20) + servers(1, 19);
}

void TestServerAddress::remember()
{
    QFETCH(QStringList, history);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    QCOMPARE(rememberServer(history, text), expected);
}

QTEST_APPLESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
