// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/serveroptions.h"

#include <QtTest>

namespace {

// The field of the settings by its name, as a value the table can hold.
QVariant field(const ServerSettings &settings, const QString &name)
{
    const QMap<QString, QVariant> fields{
        {QStringLiteral("bindAddress"), settings.bindAddress.toString()},
        {QStringLiteral("port"), settings.port},
        {QStringLiteral("maxPlayers"), settings.maxPlayers},
        {QStringLiteral("bots"), settings.bots},
        {QStringLiteral("botLevel"), botLevelName(settings.botLevel)},
        {QStringLiteral("rounds"), settings.rounds},
        {QStringLiteral("coloredBlocks"), settings.coloredBlocks},
        {QStringLiteral("blockWarningTicks"), settings.blockWarningTicks},
        {QStringLiteral("discoveryPort"), settings.discoveryPort},
        {QStringLiteral("discoveryEnabled"), settings.discoveryEnabled},
        {QStringLiteral("rejoinSeconds"), settings.rejoinSeconds},
        {QStringLiteral("maxSpectators"), settings.maxSpectators},
        {QStringLiteral("seed"), settings.seed ? QVariant(*settings.seed) : QVariant()},
        {QStringLiteral("recordDirectory"), settings.recordDirectory},
        {QStringLiteral("verifyFile"), settings.verifyFile},
        {QStringLiteral("directories"), settings.directories},
        {QStringLiteral("gameName"), settings.gameName},
        {QStringLiteral("upnp"), settings.upnp},
    };
    Q_ASSERT(fields.contains(name));
    return fields.value(name);
}

OptionsOutcome read(const QString &arguments, ServerSettings *settings)
{
    QStringList words{QStringLiteral("server")};
    words += arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return readServerOptions(QStringLiteral("server"), words, settings);
}

} // namespace

// The option table read into the settings value, without a server.
class TestServerOptions : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void everyOptionSetsItsField_data();
    void everyOptionSetsItsField();
    void valuesOutOfBoundsAreRefused_data();
    void valuesOutOfBoundsAreRefused();
    void helpReadsNoFurther();

private:
    QTemporaryDir directory;
};

void TestServerOptions::defaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("bind") << "bindAddress" << QVariant(QStringLiteral("0.0.0.0"));
    QTest::newRow("port") << "port" << QVariant(7321u);
    QTest::newRow("maxplayers") << "maxPlayers" << QVariant(4u);
    QTest::newRow("bots") << "bots" << QVariant(0u);
    QTest::newRow("bot-level") << "botLevel" << QVariant(QStringLiteral("normal"));
    QTest::newRow("rounds") << "rounds" << QVariant(3u);
    QTest::newRow("nocolorblocks") << "coloredBlocks" << QVariant(true);
    QTest::newRow("block-warnings") << "blockWarningTicks" << QVariant(0u);
    QTest::newRow("discovery-port") << "discoveryPort" << QVariant(7322u);
    QTest::newRow("no-discovery") << "discoveryEnabled" << QVariant(true);
    QTest::newRow("rejoin-seconds") << "rejoinSeconds" << QVariant(60u);
    QTest::newRow("spectators") << "maxSpectators" << QVariant(8u);
    QTest::newRow("seed") << "seed" << QVariant();
    QTest::newRow("record") << "recordDirectory" << QVariant(QString());
    QTest::newRow("verify") << "verifyFile" << QVariant(QString());
    QTest::newRow("announce") << "directories" << QVariant(QStringList());
    QTest::newRow("name") << "gameName" << QVariant(QString());
    QTest::newRow("upnp") << "upnp" << QVariant(false);
}

void TestServerOptions::defaults()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    ServerSettings settings;
    QCOMPARE(read(QString(), &settings), OptionsOutcome::Run);
    QCOMPARE(field(settings, name), expected);
}

void TestServerOptions::everyOptionSetsItsField_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("--bind") << "--bind 127.0.0.2"
                            << "bindAddress" << QVariant(QStringLiteral("127.0.0.2"));
    QTest::newRow("-b") << "-b ::1"
                        << "bindAddress" << QVariant(QStringLiteral("::1"));
    QTest::newRow("--port lowest") << "--port 1"
                                   << "port" << QVariant(1u);
    QTest::newRow("-p highest") << "-p 65535"
                                << "port" << QVariant(65535u);
    QTest::newRow("--maxplayers lowest") << "--maxplayers 1"
                                         << "maxPlayers" << QVariant(1u);
    QTest::newRow("-m highest") << "-m 4"
                                << "maxPlayers" << QVariant(4u);
    QTest::newRow("--bots lowest") << "--bots 0"
                                   << "bots" << QVariant(0u);
    QTest::newRow("--bots below the default seats") << "--bots 3"
                                                    << "bots" << QVariant(3u);
    QTest::newRow("--bots below the seats given") << "--bots 2 -m 3"
                                                  << "bots" << QVariant(2u);
    QTest::newRow("--bot-level") << "--bot-level hard"
                                 << "botLevel" << QVariant(QStringLiteral("hard"));
    QTest::newRow("--rounds endless") << "--rounds 0"
                                      << "rounds" << QVariant(0u);
    QTest::newRow("-r") << "-r 4294967295"
                        << "rounds" << QVariant(4294967295u);
    QTest::newRow("--nocolorblocks") << "--nocolorblocks"
                                     << "coloredBlocks" << QVariant(false);
    QTest::newRow("--block-warnings") << "--block-warnings"
                                      << "blockWarningTicks" << QVariant(6u);
    QTest::newRow("--discovery-port") << "--discovery-port 65535"
                                      << "discoveryPort" << QVariant(65535u);
    QTest::newRow("--no-discovery") << "--no-discovery"
                                    << "discoveryEnabled" << QVariant(false);
    QTest::newRow("--rejoin-seconds off") << "--rejoin-seconds 0"
                                          << "rejoinSeconds" << QVariant(0u);
    QTest::newRow("--rejoin-seconds highest") << "--rejoin-seconds 86400"
                                              << "rejoinSeconds" << QVariant(86400u);
    QTest::newRow("--spectators none") << "--spectators 0"
                                       << "maxSpectators" << QVariant(0u);
    QTest::newRow("--spectators highest") << "--spectators 64"
                                          << "maxSpectators" << QVariant(64u);
    QTest::newRow("--seed 0") << "--seed 0"
                              << "seed" << QVariant(quint64(0));
    QTest::newRow("--seed highest") << "--seed 18446744073709551615"
                                    << "seed" << QVariant(std::numeric_limits<quint64>::max());
    QTest::newRow("--record") << QStringLiteral("--record %1").arg(directory.path()) << "recordDirectory"
                              << QVariant(directory.path());
    QTest::newRow("--verify") << "--verify game.chompo"
                              << "verifyFile" << QVariant(QStringLiteral("game.chompo"));
    QTest::newRow("--name=value") << "--port=8000"
                                  << "port" << QVariant(8000u);
    QTest::newRow("--announce, each given")
        << "--announce 127.0.0.1 --announce=directory.example.org:7400"
        << "directories" << QVariant(QStringList{"127.0.0.1", "directory.example.org:7400"});
    QTest::newRow("--upnp") << "--upnp"
                            << "upnp" << QVariant(true);
    QTest::newRow("--name") << "--name Friday"
                            << "gameName" << QVariant(QStringLiteral("Friday"));
    QTest::newRow("--name of the longest") << QStringLiteral("--name %1").arg(QString(64, QChar(0x41))) << "gameName"
                                           << QVariant(QString(64, QChar(0x41)));
}

void TestServerOptions::everyOptionSetsItsField()
{
    QFETCH(QString, arguments);
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    ServerSettings settings;
    QCOMPARE(read(arguments, &settings), OptionsOutcome::Run);
    QCOMPARE(field(settings, name), expected);
}

void TestServerOptions::valuesOutOfBoundsAreRefused_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("port 0") << "--port 0"
                            << "Invalid port-option: 0 \nPort must be between 1 and 65535 ";
    QTest::newRow("port above") << "-p 65536"
                                << "Invalid port-option: 65536 \nPort must be between 1 and 65535 ";
    QTest::newRow("no players") << "-m 0"
                                << "Invalid maxplayers-option: 0 \nMaxplayers must be between 1 and 4 ";
    QTest::newRow("more players than colours") << "-m 5"
                                               << "Invalid maxplayers-option: 5 \nMaxplayers must be between 1 and 4 ";
    QTest::newRow("two players") << "-m 2"
                                 << "2 player game is not supported (who wins if a player gets eaten?) ";
    QTest::newRow("bots on every default seat")
        << "--bots 4"
        << "Invalid numbots-options: 4 \nAI chompos/bots must be between 0 and 3 ";
    // The bound of the bots follows the seats, wherever they stand.
    QTest::newRow("bots on every seat given")
        << "--bots 3 -m 3"
        << "Invalid numbots-options: 3 \nAI chompos/bots must be between 0 and 2 ";
    QTest::newRow("rounds negative") << "-r -1"
                                     << "Invalid number of rounds:  -1 \n";
    QTest::newRow("rejoin above a day")
        << "--rejoin-seconds 86401"
        << "Invalid rejoin-seconds-option: 86401 \nRejoin seconds must be between 0 and 86400 ";
    QTest::newRow("spectators above") << "--spectators 65"
                                      << "Invalid spectators-option: 65 \nSpectators must be between 0 and 64 ";
    QTest::newRow("discovery port 0") << "--discovery-port 0"
                                      << "Invalid discovery-port-option: 0 \nPort must be between 1 and 65535 ";
    QTest::newRow("seed above")
        << "--seed 18446744073709551616"
        << "Invalid seed-option: 18446744073709551616 \nSeed must be a number between 0 and 18446744073709551615 ";
    QTest::newRow("record into no folder")
        << "--record /nonexistent/folder"
        << "Invalid record-option: /nonexistent/folder \nRecord needs a directory the server may write to ";
    // The port is checked before the address, the spectators before the
    // discovery port, whatever the order on the command line.
    QTest::newRow("port before bind") << "--bind nowhere --port 0"
                                      << "Invalid port-option: 0 \nPort must be between 1 and 65535 ";
    QTest::newRow("spectators before discovery port")
        << "--discovery-port 0 --spectators 65"
        << "Invalid spectators-option: 65 \nSpectators must be between 0 and 64 ";
    QTest::newRow("announce port 0")
        << "--announce 127.0.0.1:0"
        << "Invalid announce-option: 127.0.0.1:0 \nA directory is a host name or IPv4 address, with or without "
           ":port (1 to 65535) ";
    QTest::newRow("announce to IPv6") << "--announce ::1"
                                      << "Invalid announce-option: ::1 \nA directory is a host name or IPv4 address, "
                                         "with or without :port (1 to 65535) ";
    // Every directory given is checked, not only the last.
    QTest::newRow("announce, the first of two")
        << "--announce a:b --announce 127.0.0.1"
        << "Invalid announce-option: a:b \nA directory is a host name or IPv4 address, with or without "
           ":port (1 to 65535) ";
    QTest::newRow("name too long")
        << QStringLiteral("--name %1").arg(QString(65, QLatin1Char('n')))
        << QStringLiteral("Invalid name-option: %1 \nThe name takes 1 to 64 bytes ").arg(QString(65, QLatin1Char('n')));
    // Two bytes of UTF-8 each.
    QTest::newRow("name of long letters")
        << QStringLiteral("--name %1").arg(QString(33, QChar(0x00e9)))
        << QStringLiteral("Invalid name-option: %1 \nThe name takes 1 to 64 bytes ").arg(QString(33, QChar(0x00e9)));
    QTest::newRow("missing value first") << "--port 0 --verify"
                                         << "Invalid option: --verify \nThe option needs a value ";
}

void TestServerOptions::valuesOutOfBoundsAreRefused()
{
    QFETCH(QString, arguments);
    QFETCH(QString, complaint);
    ServerSettings settings;
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(complaint));
    QCOMPARE(read(arguments, &settings), OptionsOutcome::Invalid);
}

void TestServerOptions::helpReadsNoFurther()
{
    ServerSettings settings;
    QCOMPARE(read(QStringLiteral("--port 0 -h"), &settings), OptionsOutcome::HelpShown);
    QCOMPARE(settings.port, 7321u);
}

QTEST_GUILESS_MAIN(TestServerOptions)
#include "tst_serveroptions.moc"
