// SPDX-License-Identifier: GPL-3.0-or-later
// Loads every picture, sound and the style sheet of the client's resource
// bundle through Qt and checks what the game code relies on: sizes, formats,
// frame layouts, colours, the XPM colour table, the Ogg Vorbis stream
// parameters and clip lengths, and the score box style rules.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <QtTest>

namespace {

QImage loadImage(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

bool isTransparent(const QImage &image, const QRect &rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

int coveredPixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 127)
                ++count;
    return count;
}

// Hue range (degrees, may wrap past 360) that a player colour's pixels fall in.
struct HueRange {
    int from;
    int to;
    bool contains(int hue) const { return from <= to ? hue >= from && hue <= to : hue >= from || hue <= to; }
};

const HueRange PlayerHues[] = {{345, 15}, {205, 235}, {100, 140}, {42, 62}};

// Strongly coloured opaque pixels, and how many of them lie in a hue range;
// eyes, outlines and highlights are not strongly coloured and do not count.
struct HueCount {
    int coloured = 0;
    int inRange = 0;
    double share() const { return coloured ? double(inRange) / coloured : 0.0; }
};

HueCount countHue(const QImage &image, const HueRange &range)
{
    HueCount count;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            if (qAlpha(rgb) < 200)
                continue;
            const QColor c = QColor::fromRgb(rgb);
            if (c.hsvSaturationF() < 0.5 || c.valueF() < 0.3)
                continue;
            ++count.coloured;
            if (range.contains(c.hsvHue()))
                ++count.inRange;
        }
    }
    return count;
}

// Frames of a figure sheet: 16 x 16 pictures on a 20 pixel pitch with a
// 2 pixel margin. Row 0 holds the idle and the four standing pictures, rows
// 1-4 the walking cycles Left, Right, Up, Down, row 5 the death sequence.
QVector<QRect> actorFrames()
{
    QVector<QRect> frames;
    for (int column = 0; column < 5; ++column)
        frames << QRect(2 + 20 * column, 2, 16, 16);
    for (int row = 1; row <= 4; ++row)
        for (int column = 0; column < 4; ++column)
            frames << QRect(2 + 20 * column, 2 + 20 * row, 16, 16);
    for (int column = 0; column < 11; ++column)
        frames << QRect(2 + 20 * column, 102, 16, 16);
    return frames;
}

// Centre of the transparent pixels inside the body disc, relative to the
// frame centre: the mouth.
QPointF mouthOffset(const QImage &frame)
{
    QPointF sum;
    int count = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QPointF p(x + 0.5 - 8.0, y + 0.5 - 8.0);
            if (p.x() * p.x() + p.y() * p.y() > 6.0 * 6.0)
                continue;
            if (qAlpha(frame.pixel(x, y)) < 64) {
                sum += p;
                ++count;
            }
        }
    }
    return count ? sum / count : QPointF();
}

QRect wallPiece(int mask)
{
    return QRect(mask * 20, 0, 16, 16);
}

struct OggPage {
    quint8 headerType;
    qint64 granule;
    quint32 serial;
    QByteArray body;
};

quint32 oggCrc(const QByteArray &page)
{
    quint32 crc = 0;
    for (char byte : page) {
        crc ^= quint32(quint8(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Splits a whole Ogg stream into pages; false when any page is malformed,
// fails its checksum or the data does not end exactly after the last page.
bool readOggPages(const QByteArray &data, QVector<OggPage> *pages)
{
    int offset = 0;
    while (offset < data.size()) {
        if (data.size() - offset < 27 || data.mid(offset, 4) != "OggS" || data.at(offset + 4) != 0)
            return false;
        const uchar *header = reinterpret_cast<const uchar *>(data.constData() + offset);
        const int segments = header[26];
        if (data.size() - offset < 27 + segments)
            return false;
        int bodySize = 0;
        for (int i = 0; i < segments; ++i)
            bodySize += header[27 + i];
        const int pageSize = 27 + segments + bodySize;
        if (data.size() - offset < pageSize)
            return false;
        QByteArray page = data.mid(offset, pageSize);
        const quint32 storedCrc = qFromLittleEndian<quint32>(header + 22);
        page[22] = page[23] = page[24] = page[25] = 0;
        if (oggCrc(page) != storedCrc)
            return false;
        pages->append({header[5], qFromLittleEndian<qint64>(header + 6), qFromLittleEndian<quint32>(header + 14),
                       page.right(bodySize)});
        offset += pageSize;
    }
    return !pages->isEmpty();
}

} // namespace

class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void actorSheetLayout_data();
    void actorSheetLayout();
    void playerColours_data();
    void playerColours();
    void wallsAreNeutral();
    void wallPieceEdgesFollowMask_data();
    void wallPieceEdgesFollowMask();
    void wallPiecesJoinWithoutSeam();
    void bonusPointFrames();
    void soundIcons_data();
    void soundIcons();
    void appIconIsOneTwoColourImage();
    void styleSheetHasOneRulePerPlayer();
    void styleSheetShowsFigureInScoreBox_data();
    void styleSheetShowsFigureInScoreBox();
    void soundDirectoryHoldsSixClips();
    void sounds_data();
    void sounds();
};

void ResourcesTest::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");

    for (int n = 1; n <= 4; ++n) {
        QTest::addRow("actor%d", n) << QString(":/actor%1").arg(n) << QSize(220, 120) << QByteArray("png");
        QTest::addRow("actor%dicon", n) << QString(":/actor%1icon").arg(n) << QSize(16, 14) << QByteArray("png");
    }
    for (int n = 0; n <= 4; ++n)
        QTest::addRow("block%d", n) << QString(":/block%1").arg(n) << QSize(320, 16) << QByteArray("png");
    QTest::newRow("points") << ":/points" << QSize(16, 16) << QByteArray("png");
    QTest::newRow("bonuspoints") << ":/bonuspoints" << QSize(80, 20) << QByteArray("png");
    QTest::newRow("soundon") << ":/soundon" << QSize(12, 10) << QByteArray("xpm");
    QTest::newRow("soundoff") << ":/soundoff" << QSize(12, 10) << QByteArray("xpm");
    QTest::newRow("appicon") << ":/appicon" << QSize(32, 32) << QByteArray("ico");
}

void ResourcesTest::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);

    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QPixmap pixmap(path);
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), size);
    QVERIFY2(coveredPixels(loadImage(path), QRect(QPoint(), size)) > 0, "picture is empty");
}

void ResourcesTest::actorSheetLayout_data()
{
    QTest::addColumn<QString>("path");
    for (int n = 1; n <= 4; ++n)
        QTest::addRow("actor%d", n) << QString(":/actor%1").arg(n);
}

void ResourcesTest::actorSheetLayout()
{
    QFETCH(QString, path);
    const QImage sheet = loadImage(path);
    const QVector<QRect> frames = actorFrames();
    QCOMPARE(frames.size(), 32);

    // Nothing may stand outside the frames: a figure drawn off its frame
    // would be cut when the game shows the frame's rectangle.
    QImage outside = sheet;
    for (const QRect &frame : frames)
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x)
                outside.setPixel(x, y, 0);
    QVERIFY2(isTransparent(outside, outside.rect()), "pixels outside the 32 frames");

    for (int i = 0; i < frames.size(); ++i)
        QVERIFY2(coveredPixels(sheet, frames[i]) > 4, qPrintable(QString("frame %1 is empty").arg(i)));

    // Each walking cycle opens its mouth toward the direction of travel; the
    // standing picture of a direction faces the same way.
    const QPointF facing[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int d = 0; d < 4; ++d) {
        const QImage shut = sheet.copy(frames[5 + 4 * d]);
        const QImage open = sheet.copy(frames[5 + 4 * d + 2]);
        QVERIFY2(coveredPixels(open, open.rect()) < coveredPixels(shut, shut.rect()) - 10,
                 qPrintable(QString("walking cycle %1 does not open its mouth").arg(d + 1)));
        for (const QImage &frame : {open, sheet.copy(frames[1 + d])}) {
            const QPointF mouth = mouthOffset(frame);
            QVERIFY2(QPointF::dotProduct(mouth, facing[d]) > 2.0,
                     qPrintable(QString("direction %1 faces the wrong way").arg(d + 1)));
        }
    }

    // The death sequence collapses: the figure ends far smaller than it began.
    QVERIFY(coveredPixels(sheet, frames[29]) * 4 < coveredPixels(sheet, frames[21]));
    QVERIFY(coveredPixels(sheet, frames[31]) * 4 < coveredPixels(sheet, frames[21]));
}

void ResourcesTest::playerColours_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("player");
    const char *names[] = {"red", "blue", "green", "yellow"};
    for (int n = 1; n <= 4; ++n) {
        QTest::addRow("actor%d %s", n, names[n - 1]) << QString(":/actor%1").arg(n) << n - 1;
        QTest::addRow("actor%dicon %s", n, names[n - 1]) << QString(":/actor%1icon").arg(n) << n - 1;
        QTest::addRow("block%d %s", n, names[n - 1]) << QString(":/block%1").arg(n) << n - 1;
    }
}

void ResourcesTest::playerColours()
{
    QFETCH(QString, path);
    QFETCH(int, player);
    const QImage image = loadImage(path);
    for (int other = 0; other < 4; ++other) {
        const double share = countHue(image, PlayerHues[other]).share();
        if (other == player)
            QVERIFY2(share > 0.9, qPrintable(QString("only %1 of the colour is the player's").arg(share)));
        else
            QVERIFY2(share < 0.05, qPrintable(QString("looks like player %1").arg(other + 1)));
    }
}

void ResourcesTest::wallsAreNeutral()
{
    // Plain walls must not be mistaken for a player's coloured block: they
    // hold no strongly coloured pixel at all, whatever its hue.
    QCOMPARE(countHue(loadImage(":/block0"), PlayerHues[0]).coloured, 0);
}

void ResourcesTest::wallPieceEdgesFollowMask_data()
{
    QTest::addColumn<QString>("path");
    for (int n = 0; n <= 4; ++n)
        QTest::addRow("block%d", n) << QString(":/block%1").arg(n);
}

void ResourcesTest::wallPieceEdgesFollowMask()
{
    QFETCH(QString, path);
    const QImage sheet = loadImage(path);

    for (int gap = 0; gap < 16; ++gap)
        QVERIFY2(isTransparent(sheet, QRect(gap * 20 + 16, 0, 4, 16)), "pixels between pieces");

    // A piece reaches the edge of its cell exactly on the sides named in its
    // neighbour mask: 1 left, 2 right, 4 up, 8 down.
    for (int mask = 0; mask < 16; ++mask) {
        const QRect piece = wallPiece(mask);
        const QRect edges[] = {QRect(piece.left(), piece.top(), 1, 16), QRect(piece.right(), piece.top(), 1, 16),
                               QRect(piece.left(), piece.top(), 16, 1), QRect(piece.left(), piece.bottom(), 16, 1)};
        for (int side = 0; side < 4; ++side) {
            const bool joined = mask & (1 << side);
            QVERIFY2(isTransparent(sheet, edges[side]) != joined,
                     qPrintable(QString("mask %1 side %2").arg(mask).arg(side)));
        }
        QVERIFY2(coveredPixels(sheet, piece) > 40, qPrintable(QString("mask %1 is too thin").arg(mask)));
    }
}

void ResourcesTest::wallPiecesJoinWithoutSeam()
{
    // Where two pieces meet, the pixels on both sides of the edge carry the
    // same outline, so a run of walls reads as one piece. Within one sheet
    // the colours match too; between sheets (a coloured block inside a wall)
    // the outline does.
    QVector<QImage> sheets;
    for (int n = 0; n <= 4; ++n)
        sheets << loadImage(QString(":/block%1").arg(n));

    for (int s1 = 0; s1 < sheets.size(); ++s1) {
        for (int s2 = 0; s2 < sheets.size(); ++s2) {
            for (int a = 0; a < 16; ++a) {
                for (int b = 0; b < 16; ++b) {
                    for (int i = 0; i < 16; ++i) {
                        if ((a & 2) && (b & 1)) {
                            const QRgb p = sheets[s1].pixel(a * 20 + 15, i);
                            const QRgb q = sheets[s2].pixel(b * 20, i);
                            QCOMPARE(qAlpha(p), qAlpha(q));
                            if (s1 == s2)
                                QCOMPARE(p, q);
                        }
                        if ((a & 8) && (b & 4)) {
                            const QRgb p = sheets[s1].pixel(a * 20 + i, 15);
                            const QRgb q = sheets[s2].pixel(b * 20 + i, 0);
                            QCOMPARE(qAlpha(p), qAlpha(q));
                            if (s1 == s2)
                                QCOMPARE(p, q);
                        }
                    }
                }
            }
        }
    }
}

void ResourcesTest::bonusPointFrames()
{
    const QImage sheet = loadImage(":/bonuspoints");
    QVector<QImage> frames;
    for (int r = 0; r < 4; ++r) {
        const QRect frame(2 + r * 20, 2, 16, 16);
        frames << sheet.copy(frame);
        QVERIFY(coveredPixels(sheet, frame) > 30);
    }
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (x % 20 < 2 || x % 20 >= 18 || y < 2 || y >= 18)
                QVERIFY2(qAlpha(sheet.pixel(x, y)) == 0, "pixels outside the four frames");
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            QVERIFY2(frames[a] != frames[b], "bonus pictures repeat");
}

void ResourcesTest::soundIcons_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("soundon") << ":/soundon";
    QTest::newRow("soundoff") << ":/soundoff";
}

void ResourcesTest::soundIcons()
{
    // The client recolours entry 1 of the colour table to the menu text
    // colour, so the table must be exactly: 0 transparent, 1 opaque black.
    QFETCH(QString, path);
    const QImage image(path);
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.colorCount(), 2);
    QCOMPARE(qAlpha(image.color(0)), 0);
    QCOMPARE(image.color(1), qRgba(0, 0, 0, 255));

    QSet<int> used;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            used << image.pixelIndex(x, y);
    QCOMPARE(used, QSet<int>({0, 1}));

    QVERIFY(QImage(":/soundon") != QImage(":/soundoff"));
}

void ResourcesTest::appIconIsOneTwoColourImage()
{
    QImageReader reader(":/appicon");
    QCOMPARE(reader.format(), QByteArray("ico"));
    QCOMPARE(reader.imageCount(), 1);
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());

    QSet<QRgb> opaque;
    int transparent = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                ++transparent;
            else
                opaque << p;
        }
    }
    QCOMPARE(opaque.size(), 2);
    QVERIFY(transparent > 0);
    QVERIFY(!QIcon(":/appicon").isNull());
}

void ResourcesTest::styleSheetHasOneRulePerPlayer()
{
    QFile file(":/stylesheet");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromLatin1(file.readAll());

    QMap<QString, QSet<QString>> rules;
    QRegularExpressionMatchIterator it = QRegularExpression("([^{}]+)\\{([^{}]*)\\}").globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QSet<QString> declarations;
        for (const QString &d : m.captured(2).split(';', Qt::SkipEmptyParts))
            if (!d.trimmed().isEmpty())
                declarations << d.simplified();
        rules.insert(m.captured(1).trimmed(), declarations);
    }
    QCOMPARE(rules.size(), 4);
    for (int n = 1; n <= 4; ++n) {
        const QString selector = QString("QGroupBox#actor%1::indicator").arg(n);
        QVERIFY2(rules.contains(selector), qPrintable(selector));
        const QSet<QString> expected
            = {QString("background-image: url(:/actor%1icon)").arg(n), "background-position: top left",
               "background-repeat: no-repeat", "width: 16px", "height: 14px"};
        QCOMPARE(rules.value(selector), expected);
    }
}

void ResourcesTest::styleSheetShowsFigureInScoreBox_data()
{
    QTest::addColumn<int>("player");
    for (int n = 1; n <= 4; ++n)
        QTest::addRow("actor%d", n) << n;
}

void ResourcesTest::styleSheetShowsFigureInScoreBox()
{
    // Applied to the whole application, the sheet must parse and replace the
    // check box of exactly the group box named after the player.
    QFETCH(int, player);
    QFile file(":/stylesheet");
    QVERIFY(file.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromLatin1(file.readAll()));

    auto figurePixels = [player](const QString &objectName) {
        QGroupBox box(QString("Player %1").arg(player));
        box.setObjectName(objectName);
        box.setCheckable(true);
        box.resize(120, 60);
        const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        return countHue(shot, PlayerHues[player - 1]).inRange;
    };
    QVERIFY(figurePixels(QString("actor%1").arg(player)) > 40);
    QCOMPARE(figurePixels("somethingElse"), 0);
    qApp->setStyleSheet(QString());
}

void ResourcesTest::soundDirectoryHoldsSixClips()
{
    // The audio manager counts the entries of ":/sound" and opens
    // sound1 .. soundN, so the folder must hold exactly these six.
    QStringList entries = QDir(":/sound").entryList();
    entries.sort();
    QCOMPARE(entries, QStringList({"sound1", "sound2", "sound3", "sound4", "sound5", "sound6"}));
}

void ResourcesTest::sounds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("lengthMs");
    const int lengths[] = {4310, 2090, 570, 570, 1720, 1990};
    for (int n = 1; n <= 6; ++n)
        QTest::addRow("sound%d", n) << QString(":/sound/sound%1").arg(n) << lengths[n - 1];
}

void ResourcesTest::sounds()
{
    QFETCH(QString, path);
    QFETCH(int, lengthMs);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith("OggS"));

    QVector<OggPage> pages;
    QVERIFY2(readOggPages(data, &pages), "broken Ogg stream");
    for (const OggPage &page : pages)
        QCOMPARE(page.serial, pages.first().serial);
    QVERIFY2(pages.first().headerType & 0x02, "first page does not begin the stream");
    QVERIFY2(pages.last().headerType & 0x04, "last page does not end the stream");

    // Vorbis identification header: packet type 1, "vorbis", version,
    // channels, sample rate.
    const QByteArray id = pages.first().body;
    QVERIFY(id.size() >= 30);
    QCOMPARE(id.left(7), QByteArray("\x01vorbis"));
    const uchar *raw = reinterpret_cast<const uchar *>(id.constData());
    QCOMPARE(int(raw[11]), 1);
    const quint32 rate = qFromLittleEndian<quint32>(raw + 12);
    QCOMPARE(rate, 44100u);

    const double durationMs = pages.last().granule * 1000.0 / rate;
    QVERIFY2(qAbs(durationMs - lengthMs) <= 20.0, qPrintable(QString("clip lasts %1 ms").arg(durationMs)));
}

QTEST_MAIN(ResourcesTest)
#include "tst_resources.moc"
