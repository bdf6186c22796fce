// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "client.h"
#include "clock.h"
#include "directorybrowser.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/serverprocess.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "gamedirectory.h"
#include "internetgamestab.h"
#include "mainwidget/mainwidget.h"
#include "net/directory.h"
#include "net/discovery.h"

#include <QCheckBox>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUdpSocket>
#include <QtTest>

#include <enet/enet.h>

#include <limits>
#include <memory>

using namespace WindowProbe;

namespace {

constexpr int AnswerWaitMsec = 5000;

QHostAddress loopback(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

// A listed game's port on loopback, played by the test: it answers the
// ping probes after a delay, or not at all.
class ListedPort : public QObject
{
public:
    ListedPort(const QHostAddress &address, int answerDelay)
        : delay(answerDelay)
    {
        socket.bind(address, 0);
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram probe = socket.receiveDatagram();
                ProtoBuf::DiscoveryAnswer answer;
                answer.set_game_port(socket.localPort());
                const QByteArray reply = discoveryReply(probe.data(), answer);
                if (delay < 0 || reply.isEmpty())
                    continue;
                const QHostAddress to = probe.senderAddress();
                const quint16 toPort = static_cast<quint16>(probe.senderPort());
                QTimer::singleShot(delay, this, [this, reply, to, toPort] { socket.writeDatagram(reply, to, toPort); });
            }
        });
    }

    QUdpSocket socket;
    int delay;
};

ProtoBuf::DirectoryEntry entry(const ListedPort &port, const QString &name, unsigned humans = 1,
                               ProtoBuf::DirectoryGameState state = ProtoBuf::DIRECTORY_WAITING)
{
    ProtoBuf::DirectoryEntry listed;
    const quint32 ipv4 = port.socket.localAddress().toIPv4Address();
    const char bytes[] = {char(ipv4 >> 24), char(ipv4 >> 16), char(ipv4 >> 8), char(ipv4)};
    listed.set_address(bytes, sizeof bytes);
    ProtoBuf::DirectoryRegistration *game = listed.mutable_game();
    game->set_game_port(port.socket.localPort());
    game->set_name(name.toStdString());
    game->set_seats(4);
    game->set_humans(humans);
    game->set_bots(1);
    game->set_rounds(3);
    game->set_current_round(state == ProtoBuf::DIRECTORY_PLAYING ? 2 : 0);
    game->set_state(state);
    return listed;
}

// A directory on loopback, played by the test: it answers every query with
// the page of its list, unless told to keep silent.
class FakeDirectory : public QObject
{
public:
    explicit FakeDirectory(const QHostAddress &address)
    {
        socket.bind(address, 0);
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket.receiveDatagram();
                ProtoBuf::DirectoryPacket packet;
                if (!readDirectoryPacket(datagram.data(), &packet) || !packet.has_query())
                    continue;
                queries << packet.query();
                browser = {datagram.senderAddress(), static_cast<quint16>(datagram.senderPort())};
                if (!silent)
                    socket.writeDatagram(page(packet.query()), browser.first, browser.second);
            }
        });
    }

    QString text() const
    {
        return QStringLiteral("%1:%2").arg(socket.localAddress().toString()).arg(socket.localPort());
    }

    QByteArray page(const ProtoBuf::DirectoryQuery &query) const
    {
        ProtoBuf::DirectoryPacket packet;
        ProtoBuf::DirectoryPage *page = packet.mutable_page();
        page->set_page_index(query.page_index());
        page->set_page_size(query.page_size());
        page->set_total(static_cast<quint32>(games.size()));
        const int first = static_cast<int>(query.page_index() * query.page_size());
        for (int index = first; index < qMin(games.size(), first + int(query.page_size())); ++index)
            *page->add_entries() = games.at(index);
        return directoryDatagram(packet);
    }

    QUdpSocket socket;
    QList<ProtoBuf::DirectoryEntry> games;
    QList<ProtoBuf::DirectoryQuery> queries;
    QPair<QHostAddress, quint16> browser;
    bool silent = false;
};

QTreeView *view(QWidget *tab)
{
    return tab->findChild<QTreeView *>();
}

// The rows as shown: "name | players | round | state | ping" each, pings
// as "ms" or the dash.
QStringList rows(QWidget *tab)
{
    const QAbstractItemModel *model = view(tab)->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            QString text = model->index(row, column).data().toString();
            if (column == 4 && text.endsWith(QLatin1String(" ms")))
                text = QStringLiteral("ms");
            cells << text;
        }
        shown << cells.join(QLatin1String(" | "));
    }
    return shown;
}

QStringList names(QWidget *tab)
{
    QStringList shown;
    for (const QString &row : rows(tab))
        shown << row.section(QLatin1String(" | "), 0, 0);
    return shown;
}

QPushButton *button(QWidget *tab, const QString &text)
{
    for (QPushButton *button : tab->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QString labels(QWidget *tab)
{
    QStringList texts;
    for (const QLabel *label : tab->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char('/'));
}

} // namespace

// The Connect dialog's Internet tab, with directories and games played on
// loopback, and once with the real server and a real directory.
class TestClientInternet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsSortsAndFilters();
    void pagesThroughTheList();
    void aFullPageFitsOneDatagram();
    void saysWhenNoDirectoryAnswers_data();
    void saysWhenNoDirectoryAnswers();
    void refreshesWhileShown();
    void aRealServerIsListedAndJoined();
};

void TestClientInternet::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    AudioManager::instance();
}

void TestClientInternet::listsSortsAndFilters()
{
    FakeDirectory first(loopback(1));
    FakeDirectory second(loopback(2));
    ListedPort near(loopback(11), 0);
    ListedPort full(loopback(12), 100);
    ListedPort running(loopback(13), 200);
    ListedPort far(loopback(14), 350);
    ListedPort silent(loopback(15), -1);
    first.games << entry(far, QStringLiteral("Far away")) << entry(silent, QStringLiteral("Silent host"))
                << entry(near, QStringLiteral("Mia's\ngame"));
    // Both list this one: it is shown once.
    second.games << entry(near, QStringLiteral("Mia's\ngame")) << entry(full, QStringLiteral("Full house"), 3)
                 << entry(running, QStringLiteral("Friday league"), 1, ProtoBuf::DIRECTORY_PLAYING);

    ConnectDialog dialog({QStringLiteral("127.0.0.1:7321")});
    dialog.listInternetGames({first.text(), second.text()});
    QSignalSpy submitted(&dialog, &ConnectDialog::submitted);
    dialog.show();
    auto *tab = dialog.findChild<InternetGamesTab *>();
    QVERIFY(tab);
    dialog.findChild<QTabWidget *>()->setCurrentWidget(tab);
    QTRY_COMPARE_WITH_TIMEOUT(
        rows(tab),
        QStringList({"Mia's game | 1 of 4, 1 bots | 3 rounds | Waiting | ms",
                     "Full house | 3 of 4, 1 bots | 3 rounds | Full | ms",
                     "Friday league | 1 of 4, 1 bots | 2 of 3 | Running | ms",
                     "Far away | 1 of 4, 1 bots | 3 rounds | Waiting | ms",
                     QStringLiteral("Silent host | 1 of 4, 1 bots | 3 rounds | Waiting | %1").arg(QChar(0x2013))}),
        AnswerWaitMsec);
    QVERIFY(labels(tab).contains(QStringLiteral("Page 1 of 1")));
    dialog.grab().save(QStringLiteral("internet-tab.png"));

    // A page from anyone but the directories asked is not read.
    ListedPort forged(loopback(16), 0);
    ProtoBuf::DirectoryQuery query;
    query.set_page_size(DirectoryBrowser::GamesPerPage);
    FakeDirectory forger(loopback(3));
    forger.games << entry(forged, QStringLiteral("Forged"));
    button(tab, QStringLiteral("Refresh"))->click();
    forger.socket.writeDatagram(forger.page(query), first.browser.first, first.browser.second);
    QTest::qWait(500);
    QVERIFY(!names(tab).contains(QStringLiteral("Forged")));

    tab->findChild<QCheckBox *>()->setChecked(true);
    QCOMPARE(names(tab), QStringList({"Mia's game", "Far away", "Silent host"}));

    // Choosing fills in the address, a double-click joins.
    const QString farServer = QStringLiteral("127.0.0.14:%1").arg(far.socket.localPort());
    const QModelIndex farGame = view(tab)->model()->index(1, 0);
    view(tab)->setCurrentIndex(farGame);
    QCOMPARE(serverBox(&dialog)->currentText(), farServer);
    serverBox(&dialog)->setEditText(QStringLiteral("typed:7000"));
    const QPoint spot = view(tab)->visualRect(farGame).center();
    QTest::mouseClick(view(tab)->viewport(), Qt::LeftButton, Qt::NoModifier, spot);
    QTest::mouseDClick(view(tab)->viewport(), Qt::LeftButton, Qt::NoModifier, spot);
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(dialog.serverText(), farServer);
}

void TestClientInternet::pagesThroughTheList()
{
    FakeDirectory directory(loopback(1));
    QList<std::shared_ptr<ListedPort>> ports;
    const int listed = 2 * DirectoryBrowser::GamesPerPage + 2;
    for (int index = 0; index < listed; ++index) {
        ports << std::make_shared<ListedPort>(loopback(20 + index), 0);
        directory.games << entry(*ports.last(), QStringLiteral("Game %1").arg(index, 2, 10, QLatin1Char('0')));
    }
    InternetGamesTab tab({directory.text()});
    tab.show();
    QTRY_COMPARE_WITH_TIMEOUT(view(&tab)->model()->rowCount(), DirectoryBrowser::GamesPerPage, AnswerWaitMsec);
    QTRY_VERIFY(labels(&tab).contains(QStringLiteral("Page 1 of 3")));
    QVERIFY(!button(&tab, QStringLiteral("Previous"))->isEnabled());

    QSet<QString> seen;
    for (int page = 0; page < 3; ++page) {
        if (page > 0) {
            button(&tab, QStringLiteral("Next"))->click();
            QTRY_VERIFY(labels(&tab).contains(QStringLiteral("Page %1 of 3").arg(page + 1)));
            QTRY_COMPARE(directory.queries.last().page_index(), quint32(page));
        }
        const int expected = page < 2 ? DirectoryBrowser::GamesPerPage : 2;
        QTRY_COMPARE(view(&tab)->model()->rowCount(), expected);
        for (const QString &name : names(&tab))
            seen << name;
    }
    QCOMPARE(seen.size(), listed);
    QVERIFY(!button(&tab, QStringLiteral("Next"))->isEnabled());
    button(&tab, QStringLiteral("Previous"))->click();
    QTRY_COMPARE(view(&tab)->model()->rowCount(), DirectoryBrowser::GamesPerPage);
    for (const ProtoBuf::DirectoryQuery &query : qAsConst(directory.queries))
        QCOMPARE(query.page_size(), quint32(DirectoryBrowser::GamesPerPage));
}

void TestClientInternet::aFullPageFitsOneDatagram()
{
    // The largest page a directory may send: every number at its widest,
    // every name at its longest, IPv6 addresses.
    const auto largestPage = [](int games) {
        ProtoBuf::DirectoryPacket packet;
        ProtoBuf::DirectoryPage *page = packet.mutable_page();
        page->set_page_index(std::numeric_limits<quint32>::max());
        page->set_page_size(std::numeric_limits<quint32>::max());
        page->set_total(std::numeric_limits<quint32>::max());
        for (int index = 0; index < games; ++index) {
            ProtoBuf::DirectoryEntry *listed = page->add_entries();
            listed->set_address(std::string(16, '\xff'));
            ProtoBuf::DirectoryRegistration *game = listed->mutable_game();
            game->set_game_port(65535);
            game->set_name(std::string(MaxDirectoryNameBytes, 'n'));
            game->set_seats(std::numeric_limits<quint32>::max());
            game->set_humans(std::numeric_limits<quint32>::max());
            game->set_bots(std::numeric_limits<quint32>::max());
            game->set_current_round(std::numeric_limits<quint32>::max());
            game->set_rounds(std::numeric_limits<quint32>::max());
            game->set_state(ProtoBuf::DIRECTORY_PLAYING);
        }
        return directoryDatagram(packet).size();
    };
    // A page cut short would hide the games after it from every client.
    QVERIFY(largestPage(DirectoryBrowser::GamesPerPage) <= MaxDirectoryDatagram);
    // And no larger page would always fit.
    QVERIFY(largestPage(DirectoryBrowser::GamesPerPage + 1) > MaxDirectoryDatagram);
}

void TestClientInternet::saysWhenNoDirectoryAnswers_data()
{
    QTest::addColumn<int>("answering");
    QTest::addColumn<int>("silent");
    QTest::addColumn<bool>("listsAGame");
    QTest::addColumn<QString>("status");
    QTest::newRow("none set up") << 0 << 0 << false << "No game directory is set up.";
    QTest::newRow("the only one silent") << 0 << 1 << false
                                         << "No game directory answers. Check the connection to the internet.";
    QTest::newRow("both silent") << 0 << 2 << false
                                 << "No game directory answers. Check the connection to the internet.";
    QTest::newRow("one of two answers") << 1 << 1 << true << "1 of 2 game directories answered.";
    QTest::newRow("an empty list") << 1 << 0 << false << "No games are listed.";
}

void TestClientInternet::saysWhenNoDirectoryAnswers()
{
    QFETCH(int, answering);
    QFETCH(int, silent);
    QFETCH(bool, listsAGame);
    QFETCH(QString, status);
    ListedPort game(loopback(11), 0);
    QList<std::shared_ptr<FakeDirectory>> directories;
    QStringList texts;
    for (int index = 0; index < answering + silent; ++index) {
        directories << std::make_shared<FakeDirectory>(loopback(1 + index));
        directories.last()->silent = index >= answering;
        if (listsAGame && !directories.last()->silent)
            directories.last()->games << entry(game, QStringLiteral("Listed"));
        texts << directories.last()->text();
    }
    InternetGamesTab tab(texts);
    tab.show();
    if (silent > 0)
        QVERIFY(labels(&tab).contains(QStringLiteral("Asking the game directories…")));
    QTRY_VERIFY2_WITH_TIMEOUT(labels(&tab).contains(status), qPrintable(labels(&tab)),
                              DirectoryBrowser::AnswerWaitMsec + 2000);
    QCOMPARE(names(&tab), listsAGame ? QStringList{"Listed"} : QStringList());
}

void TestClientInternet::refreshesWhileShown()
{
    FakeDirectory directory(loopback(1));
    ListedPort first(loopback(11), 0);
    ListedPort later(loopback(12), 0);
    directory.games << entry(first, QStringLiteral("First"));
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Elsewhere"));
    auto *tab = new InternetGamesTab({directory.text()});
    tabs.addTab(tab, QStringLiteral("Internet"));
    tabs.show();
    QTest::qWait(200);
    QVERIFY(directory.queries.isEmpty());

    tabs.setCurrentWidget(tab);
    QTRY_COMPARE(names(tab), QStringList{"First"});
    directory.games << entry(later, QStringLiteral("Later"));
    button(tab, QStringLiteral("Refresh"))->click();
    QTRY_COMPARE(names(tab), QStringList({"First", "Later"}));

    // Every 10 s by itself, and a game that left the list goes from it.
    directory.games.removeFirst();
    QElapsedTimer waited;
    waited.start();
    QTRY_COMPARE_WITH_TIMEOUT(names(tab), QStringList{"Later"}, InternetGamesTab::RefreshMsec + 2000);
    QVERIFY(waited.elapsed() >= InternetGamesTab::RefreshMsec - 1000);

    // Not while another tab is shown.
    tabs.setCurrentIndex(0);
    const int asked = directory.queries.size();
    QTest::qWait(InternetGamesTab::RefreshMsec + 1000);
    QCOMPARE(directory.queries.size(), asked);
}

void TestClientInternet::aRealServerIsListedAndJoined()
{
    SteadyClock clock;
    GameDirectory directory(clock);
    QVERIFY(directory.open(loopback(1), 0));
    const QString directoryText = QStringLiteral("127.0.0.1:%1").arg(directory.localPort());
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "1", "--name", "Real game", "--announce", directoryText}));

    QTemporaryDir settingsDir;
    TestSettings::use(settingsDir.path());
    QSettings().setValue(QStringLiteral("directories"), QStringList{directoryText});
    QTRY_COMPARE(directory.listedCount(), 1);
    MessageBoxCatcher catcher;
    Client client;
    client.show();
    ConnectDialog *dialog = openConnectDialog(&client);
    auto *tab = dialog->findChild<InternetGamesTab *>();
    QVERIFY(tab);
    dialog->findChild<QTabWidget *>()->setCurrentWidget(tab);
    QTRY_COMPARE_WITH_TIMEOUT(rows(tab), QStringList{"Real game | 0 of 3, 1 bots | 3 rounds | Waiting | ms"},
                              AnswerWaitMsec);

    QSignalSpy connected(client.findChild<MainWidget *>(), &MainWidget::connected);
    const QPoint spot = view(tab)->visualRect(view(tab)->model()->index(0, 0)).center();
    QTest::mouseClick(view(tab)->viewport(), Qt::LeftButton, Qt::NoModifier, spot);
    QTest::mouseDClick(view(tab)->viewport(), Qt::LeftButton, Qt::NoModifier, spot);
    QTRY_COMPARE(connected.count(), 1);
    QVERIFY(connected.at(0).at(0).toBool());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(settings(&client)->value("srvlist").toStringList().first(),
             QStringLiteral("127.0.0.1:%1").arg(server.port()));
    QVERIFY(catcher.boxes.isEmpty());
}

QTEST_MAIN(TestClientInternet)
#include "tst_clientinternet.moc"
