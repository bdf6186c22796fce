// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/serverprocess.h"
#include "fixtures/steering.h"
#include "fixtures/testsettings.h"
#include "model/map.h"
#include "sharedfacts.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A pixel of the red figure. The red coloured blocks share these shades,
// so the game runs without coloured blocks.
bool isFigureRed(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return r >= 70 && r > 3 * g && r > 3 * b;
}

// The message box over the maze: gray, drawn at 90 % over the black scene.
bool isOverlayGray(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return qAbs(r - g) <= 2 && qAbs(g - b) <= 2 && r >= 100 && r <= 135;
}

// The window's own light grey, which the results screen lays over the maze.
bool isPanelGray(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return qAbs(r - g) <= 2 && qAbs(g - b) <= 2 && r >= 220 && r <= 245;
}

int countPixels(const QImage &image, bool (*test)(QRgb))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixel(x, y));
    }
    return count;
}

// A pixel of one of the other figures, by its hue.
bool hasHue(QRgb pixel, int low, int high)
{
    const QColor color(pixel);
    return color.saturation() >= 150 && color.value() >= 90 && color.hue() >= low && color.hue() <= high;
}
bool isFigureBlue(QRgb pixel)
{
    return hasHue(pixel, 200, 250);
}
bool isFigureGreen(QRgb pixel)
{
    return hasHue(pixel, 95, 150);
}
bool isFigureYellow(QRgb pixel)
{
    return hasHue(pixel, 42, 65);
}

// The white of a figure's eye and of the shape on its face.
bool isFaceWhite(QRgb pixel)
{
    return qRed(pixel) >= 200 && qGreen(pixel) >= 200 && qBlue(pixel) >= 200;
}

// The centres of the spots of one colour in an image (pixels closer than 3
// apart belong to one spot, with the white on a figure's face) of at least
// the size of a figure, the largest first: the bonus points that share a
// figure's colour are smaller.
QList<QPointF> figureSpots(const QImage &image, bool (*isFigure)(QRgb))
{
    QVector<QVector<bool>> seen(image.width(), QVector<bool>(image.height(), false));
    QMultiMap<int, QPointF> spotsBySize;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[x][y] || !isFigure(image.pixel(x, y)))
                continue;
            QList<QPoint> todo{QPoint(x, y)};
            seen[x][y] = true;
            QPointF sum;
            int size = 0;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                sum += p;
                ++size;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = p.x() + dx, ny = p.y() + dy;
                        if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height() || seen[nx][ny])
                            continue;
                        if (isFigure(image.pixel(nx, ny)) || isFaceWhite(image.pixel(nx, ny))) {
                            seen[nx][ny] = true;
                            todo.append(QPoint(nx, ny));
                        }
                    }
                }
            }
            if (size >= 70)
                spotsBySize.insert(-size, sum / size);
        }
    }
    return spotsBySize.values();
}

QList<QPointF> redSpots(const QImage &image)
{
    return figureSpots(image, isFigureRed);
}

// The top-left corner of the maze in a screenshot: the first row and column
// that are mostly the scene's black.
QPoint mazeOrigin(const QImage &image)
{
    auto isBlack = [](QRgb pixel) { return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8; };
    QPoint origin(-1, -1);
    for (int y = 0; y < image.height() && origin.y() < 0; ++y) {
        int black = 0;
        for (int x = 0; x < image.width(); ++x)
            black += isBlack(image.pixel(x, y));
        if (black > 200)
            origin.setY(y);
    }
    for (int x = 0; x < image.width() && origin.x() < 0; ++x) {
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            black += isBlack(image.pixel(x, y));
        if (black > 100)
            origin.setX(x);
    }
    return origin;
}

// The arrow key of the first step on a shortest way through the maze.
QString keyTowards(const QPoint &from, const QPoint &to)
{
    const Map maze = Map::defaultMaze();
    switch (
        firstStepTowards(from, to, [&maze](const QPoint &cell) { return maze[cell.x()][cell.y()] == Cell::Block; })) {
    case Direction::Left:
        return QStringLiteral("Left");
    case Direction::Right:
        return QStringLiteral("Right");
    case Direction::Up:
        return QStringLiteral("Up");
    case Direction::Down:
        return QStringLiteral("Down");
    default:
        return QString();
    }
}

// The spots of one list that lie where the other has none.
QList<QPointF> spotsMissingFrom(const QList<QPointF> &spots, const QList<QPointF> &others)
{
    QList<QPointF> missing;
    for (const QPointF &spot : spots) {
        bool known = false;
        for (const QPointF &other : others)
            known |= (spot - other).manhattanLength() < 10;
        if (!known)
            missing.append(spot);
    }
    return missing;
}

// Whether a spot left its place and one appeared a few cells away.
bool spotMoved(const QList<QPointF> &before, const QList<QPointF> &after)
{
    for (const QPointF &gone : spotsMissingFrom(before, after)) {
        for (const QPointF &appeared : spotsMissingFrom(after, before)) {
            const qreal distance = (appeared - gone).manhattanLength();
            if (distance >= 12 && distance <= 100)
                return true;
        }
    }
    return false;
}
}

// The real client and server on a virtual X display, played through the
// keyboard and watched through screenshots.
class TestClientPlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void playOneGame();
    void replayShowsARoundInPlay_data();
    void replayShowsARoundInPlay();

private:
    QString xdotool(const QStringList &arguments);
    QImage screenshot(const QString &window, const QString &name);
    QString waitForWindow(const QString &title);
    void focus(const QString &window);
    bool closeClient(QProcess &client, const QString &window);
    // Runs the red figure at the others in turn until the server ends the
    // game: one of them eats it or is eaten, which ends the round.
    bool chaseUntilTheEnd(ServerProcess &server, const QString &window);

    QString display;
    QProcess xvfb;
    QTemporaryDir home;
};

void TestClientPlay::initTestCase()
{
    // Xvfb takes a free display number itself and names it on its output.
    xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    QVERIFY(xvfb.waitForStarted());
    QDeadlineTimer deadline(10000);
    QByteArray number;
    while (!number.endsWith('\n') && xvfb.waitForReadyRead(int(deadline.remainingTime())))
        number += xvfb.readAllStandardOutput();
    QVERIFY(!number.trimmed().isEmpty());
    display = QStringLiteral(":%1").arg(QString::fromLatin1(number.trimmed()));
    QVERIFY(home.isValid());
    // The client's settings, where the client finds them under XDG_CONFIG_HOME.
    QSettings settings(home.filePath(QStringLiteral("Kestrova/Chompo Client.conf")), QSettings::IniFormat);
    TestSettings::seedLoopbackDiscovery(settings);
}

void TestClientPlay::cleanupTestCase()
{
    xvfb.terminate();
    xvfb.waitForFinished(5000);
}

QString TestClientPlay::xdotool(const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(20000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QString TestClientPlay::waitForWindow(const QString &title)
{
    QString window;
    QDeadlineTimer deadline(20000);
    while (window.isEmpty() && !deadline.hasExpired()) {
        window = xdotool({"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(title)}).section('\n', 0, 0);
        if (window.isEmpty())
            QTest::qWait(200);
    }
    return window;
}

void TestClientPlay::focus(const QString &window)
{
    xdotool({"windowfocus", "--sync", window});
    QTest::qWait(200);
}

QImage TestClientPlay::screenshot(const QString &window, const QString &name)
{
    const QString file = QDir::current().filePath(name + QStringLiteral(".png"));
    QProcess import;
    import.start(QStringLiteral("import"), {"-display", display, "-window", window, file});
    import.waitForFinished(20000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool TestClientPlay::chaseUntilTheEnd(ServerProcess &server, const QString &window)
{
    bool (*const others[])(QRgb) = {isFigureBlue, isFigureGreen, isFigureYellow};
    QElapsedTimer chase;
    chase.start();
    while (!server.waitForExit(0)) {
        if (chase.elapsed() > 240000)
            return false;
        const QImage image = screenshot(window, QStringLiteral("chase"));
        const QPoint origin = mazeOrigin(image);
        // Each figure is chased for eight seconds: one of the three can
        // neither eat the red one nor be eaten by it.
        const auto isTarget = others[(chase.elapsed() / 8000) % 3];
        const QList<QPointF> red = redSpots(image);
        const QList<QPointF> target = figureSpots(image, isTarget);
        if (origin.x() >= 0 && !red.isEmpty() && !target.isEmpty()) {
            // A spot's centre lies mid-cell: round down, never to the next cell.
            auto cellOf = [origin](const QPointF &spot) {
                return QPoint(int((spot.x() - origin.x()) / CellSize), int((spot.y() - origin.y()) / CellSize));
            };
            // Pressed anew every time: the server drops a wish that the
            // figure could not follow before it stopped.
            const QString key = keyTowards(cellOf(red.first()), cellOf(target.first()));
            if (!key.isEmpty())
                xdotool({"key", key});
        }
        QTest::qWait(150);
    }
    return true;
}

bool TestClientPlay::closeClient(QProcess &client, const QString &window)
{
    // File, Exit through the menu's mnemonics.
    focus(window);
    xdotool({"key", "alt+f"});
    QTest::qWait(500);
    xdotool({"key", "x"});
    return client.waitForFinished(10000) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

void TestClientPlay::playOneGame()
{
    // The bots may end a round before the figure has been seen moving; then
    // another game is played.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ServerProcess server;
        // Seeds whose mazes put red near the others: the chase ends soon.
        QVERIFY(server.start({"--maxplayers", "4", "--bots", "3", "--rounds", "1", "--nocolorblocks", "--seed",
                              QString::number(2 + attempt)}));

        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        client.setProcessEnvironment(environment);
        client.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString program
            = QDir(QString::fromLocal8Bit(qgetenv("CHOMPO_BIN_DIR"))).filePath(QStringLiteral("client"));
        client.start(program, {"--server", QStringLiteral("127.0.0.1:%1").arg(server.port())});
        QVERIFY(client.waitForStarted());

        // The connect dialog offers the server: Return accepts it.
        const QString dialog = waitForWindow(QStringLiteral("Connect"));
        QVERIFY(!dialog.isEmpty());
        focus(dialog);
        xdotool({"key", "Return"});

        const QString window = waitForWindow(QStringLiteral("Chompo Client"));
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^Connect$"}).isEmpty(), 10000);
        focus(window);

        // Well after the opening pause.
        QTest::qWait(SharedFacts::OpeningPauseMsec + 1500);
        QImage before = screenshot(window, QStringLiteral("round-start"));
        QVERIFY(!before.isNull());
        // The eating order has gone; a few grey pixels belong to the window.
        const int grayWhilePlaying = countPixels(before, isOverlayGray);
        const int panelWhilePlaying = countPixels(before, isPanelGray);

        // The figure stands still until steered; try the directions until
        // one is open.
        bool moved = false;
        for (const QString key : {"Left", "Right", "Up", "Down"}) {
            if (moved || server.waitForExit(0))
                break;
            const QList<QPointF> spots = redSpots(before);
            xdotool({"key", key});
            // Two ticks and the slide of the figure's picture.
            QTest::qWait(700);
            const QImage after = screenshot(window, QStringLiteral("after-%1").arg(key));
            moved = spotMoved(spots, redSpots(after));
            if (moved) {
                QFile::remove(QStringLiteral("running-round.png"));
                QFile::copy(QStringLiteral("after-%1.png").arg(key), QStringLiteral("running-round.png"));
            }
            before = after;
        }
        // Eaten before it could be steered: the one round ends and the
        // server says its goodbyes.
        if (!moved && server.waitForExit(5000)) {
            QVERIFY(closeClient(client, window));
            continue;
        }
        QVERIFY(moved);
        QVERIFY(grayWhilePlaying < 500);

        // A figure is caught; then the server ends the game and the client
        // shows its results screen.
        QVERIFY2(chaseUntilTheEnd(server, window), qPrintable(server.output()));
        QCOMPARE(server.exitCode(), 0);
        QVERIFY(server.output().contains(QStringLiteral("[Game] All round finished. Exiting...")));
        QTest::qWait(1500);
        const QImage verdict = screenshot(window, QStringLiteral("verdict"));
        QVERIFY(countPixels(verdict, isPanelGray) > panelWhilePlaying + 10000);
        QCOMPARE(client.state(), QProcess::Running);

        QVERIFY(closeClient(client, window));
        return;
    }
    QFAIL("Every game ended before the figure could be steered.");
}

void TestClientPlay::replayShowsARoundInPlay_data()
{
    QTest::addColumn<bool>("asOption");
    QTest::newRow("--replay FILE") << true;
    // As the desktop entry starts it for a file manager.
    QTest::newRow("FILE") << false;
}

void TestClientPlay::replayShowsARoundInPlay()
{
    QFETCH(bool, asOption);
    const QString recording
        = QDir(QString::fromLocal8Bit(qgetenv("CHOMPO_SOURCE_DIR")))
              .filePath(QStringLiteral("tests/server/recordings/three-seats-two-bots-two-rounds.chompo"));
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString program = QDir(QString::fromLocal8Bit(qgetenv("CHOMPO_BIN_DIR"))).filePath(QStringLiteral("client"));
    client.start(program, asOption ? QStringList{"--replay", recording} : QStringList{recording});
    QVERIFY(client.waitForStarted());

    const QString window = waitForWindow(
        QStringLiteral("Chompo Client - Replay of three-seats-two-bots-two-rounds.chompo: round 1 of 2, ×1"));
    QVERIFY(!window.isEmpty());
    focus(window);
    // After the opening pause, the eating order over the maze gives way to
    // the three figures running through it.
    QTest::qWait(SharedFacts::OpeningPauseMsec);
    QImage first = screenshot(window, QStringLiteral("replay-round"));
    QDeadlineTimer deadline(20000);
    while (countPixels(first, isOverlayGray) >= 500 && !deadline.hasExpired()) {
        QTest::qWait(250);
        first = screenshot(window, QStringLiteral("replay-round"));
    }
    QTest::qWait(1000);
    const QImage later = screenshot(window, QStringLiteral("replay-round-later"));
    QVERIFY(!first.isNull() && !later.isNull());

    const QPoint origin = mazeOrigin(first);
    QVERIFY(origin.x() >= 0 && origin.y() >= 0);
    // Below the score boxes, whose pictures show the figures too.
    const QRect mazeArea(origin, first.rect().bottomRight());
    const QImage maze = first.copy(mazeArea);
    const QImage mazeLater = later.copy(mazeArea);
    // The walls and the points: much of the scene is not its black.
    int drawn = 0;
    for (int y = 0; y < maze.height(); ++y) {
        for (int x = 0; x < maze.width(); ++x)
            drawn += qGray(maze.pixel(x, y)) > 40;
    }
    QVERIFY2(drawn > maze.width() * maze.height() / 10, qPrintable(QString::number(drawn)));
    QVERIFY(countPixels(first, isOverlayGray) < 500);

    bool moved = false;
    for (bool (*isFigure)(QRgb) : {isFigureRed, isFigureBlue, isFigureGreen}) {
        const QList<QPointF> spots = figureSpots(maze, isFigure);
        const QList<QPointF> spotsLater = figureSpots(mazeLater, isFigure);
        // With its mouth wide open a figure shows too little of its colour
        // to tell it from a bonus point; a second later it is whole again.
        QVERIFY(!spots.isEmpty() || !spotsLater.isEmpty());
        moved = moved || spotMoved(spots, spotsLater);
    }
    QVERIFY(moved);
    QVERIFY(closeClient(client, window));
}

QTEST_MAIN(TestClientPlay)
#include "tst_clientplay.moc"
