#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "fixtures/serverprocess.h"

namespace {
const quint16 Port = 47500;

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

int countPixels(const QImage &image, bool (*test)(QRgb))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixel(x, y));
    }
    return count;
}

// The centres of the red spots of an image (pixels closer than 3 apart
// belong to one spot) of at least the size of a figure: the red of a bonus
// point is smaller.
QList<QPointF> redSpots(const QImage &image)
{
    QVector<QVector<bool>> seen(image.width(), QVector<bool>(image.height(), false));
    QList<QPointF> spots;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[x][y] || !isFigureRed(image.pixel(x, y)))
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
                        if (isFigureRed(image.pixel(nx, ny))) {
                            seen[nx][ny] = true;
                            todo.append(QPoint(nx, ny));
                        }
                    }
                }
            }
            if (size >= 70)
                spots.append(sum / size);
        }
    }
    return spots;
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

private:
    QString xdotool(const QStringList &arguments);
    QImage screenshot(const QString &window, const QString &name);
    QString waitForWindow(const QString &title);
    void focus(const QString &window);
    bool closeClient(QProcess &client, const QString &window);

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
        QVERIFY(server.start(Port, {"--maxplayers", "4", "--bots", "3", "--rounds", "1", "--nocolorblocks"}));

        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        client.setProcessEnvironment(environment);
        client.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString program =
            QDir(QString::fromLocal8Bit(qgetenv("CHOMPO_BIN_DIR"))).filePath(QStringLiteral("client"));
        client.start(program, {"--server", QStringLiteral("127.0.0.1:%1").arg(Port)});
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

        // The opening pause ends 4560 ms after the round started.
        QTest::qWait(6000);
        QImage before = screenshot(window, QStringLiteral("round-start"));
        QVERIFY(!before.isNull());
        // The eating order has gone; a few grey pixels belong to the window.
        const int grayWhilePlaying = countPixels(before, isOverlayGray);

        // The figure stands still until steered; try the directions until
        // one is open.
        bool moved = false;
        for (const QString key : {"Left", "Right", "Up", "Down"}) {
            if (moved || server.waitForExit(0))
                break;
            const QList<QPointF> spots = redSpots(before);
            xdotool({"key", key});
            QTest::qWait(1500);
            const QImage after = screenshot(window, QStringLiteral("after-%1").arg(key));
            moved = spotMoved(spots, redSpots(after));
            if (moved) {
                QFile::remove(QStringLiteral("running-round.png"));
                QFile::copy(QStringLiteral("after-%1.png").arg(key), QStringLiteral("running-round.png"));
            }
            before = after;
        }
        if (!moved && server.waitForExit(0)) {
            QVERIFY(closeClient(client, window));
            continue;
        }
        QVERIFY(moved);
        QVERIFY(grayWhilePlaying < 500);

        // The bots play on until a figure is caught; then the server ends
        // the game and the client shows its verdict.
        QVERIFY2(server.waitForExit(300000), qPrintable(server.output()));
        QCOMPARE(server.exitCode(), 0);
        QVERIFY(server.output().contains(QStringLiteral("[Game] All round finished. Exiting...")));
        QTest::qWait(1500);
        const QImage verdict = screenshot(window, QStringLiteral("verdict"));
        QVERIFY(countPixels(verdict, isOverlayGray) > grayWhilePlaying + 1000);
        QCOMPARE(client.state(), QProcess::Running);

        QVERIFY(closeClient(client, window));
        return;
    }
    QFAIL("Every game ended before the figure could be steered.");
}

QTEST_MAIN(TestClientPlay)
#include "tst_clientplay.moc"
