// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/actor.h"
#include "model/block.h"
#include "scenefixture.h"
#include "servermode.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <array>
#include <cmath>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Full-severity dichromacy in linear RGB (Machado, Oliveira and Fernandes).
const Matrix Deuteranopia
    = {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Matrix Protanopia
    = {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};

const QList<Color> FourColors = {Color::Red, Color::Blue, Color::Green, Color::Yellow};

double toLinear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int toSrgb(double linear)
{
    const double c = qBound(0.0, linear, 1.0);
    const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return qRound(s * 255.0);
}

// How a picture on the black maze looks to a player with that dichromacy.
QImage simulate(const QImage &picture, const Matrix &matrix)
{
    QImage seen(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const double in[3] = {toLinear(qRed(pixel)), toLinear(qGreen(pixel)), toLinear(qBlue(pixel))};
            int out[3];
            for (int row = 0; row < 3; ++row)
                out[row] = toSrgb(matrix[row][0] * in[0] + matrix[row][1] * in[1] + matrix[row][2] * in[2]);
            seen.setPixel(x, y, qRgb(out[0], out[1], out[2]));
        }
    }
    return seen;
}

// The pixels close to the ink of a colour's shape.
QVector<bool> inkMask(const QImage &image, QRgb ink)
{
    QVector<bool> mask;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int dr = qRed(pixel) - qRed(ink), dg = qGreen(pixel) - qGreen(ink), db = qBlue(pixel) - qBlue(ink);
            mask.append(dr * dr + dg * dg + db * db < 100 * 100);
        }
    }
    return mask;
}

int maskDifference(const QVector<bool> &a, const QVector<bool> &b)
{
    int differing = 0;
    for (int i = 0; i < a.size(); ++i)
        differing += a.at(i) != b.at(i);
    return differing;
}

// The mean distance of two pictures of one size, per pixel, in 0..441.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::hypot(qRed(p) - qRed(q), std::hypot(qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)));
        }
    }
    return sum / (a.width() * a.height());
}

// One cell of a scene, as the view draws it on the black maze.
QImage renderCell(SceneHolder &scene, int x, int y)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 16, 16), QRectF(SceneHolder::cellToPos(x, y), QSizeF(16, 16)));
    return image;
}

// A frame of a figure's sheet: the walking one facing right with its mouth half open.
QImage walkingFrame(Color color)
{
    QImage frame(16, 16, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.drawImage(0, 0, QImage(QStringLiteral(":/actor%1").arg(colorIndex(color) + 1)), 2 + 20 * 1, 2 + 20 * 2, 16,
                      16);
    return frame;
}

}

Q_DECLARE_METATYPE(Matrix)

class TestColorShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyColourReadsWithoutColourVision_data();
    void everyColourReadsWithoutColourVision();
};

void TestColorShapes::initTestCase()
{
    serverMode = false;
}

void TestColorShapes::everyColourReadsWithoutColourVision_data()
{
    QTest::addColumn<Matrix>("vision");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRgb>("ink");
    // The figures wear a light shape, the blocks a dark one.
    const QRgb light = qRgb(250, 250, 255), dark = qRgb(20, 20, 28);
    const QList<QPair<const char *, Matrix>> visions = {{"deuteranopia", Deuteranopia}, {"protanopia", Protanopia}};
    for (const auto &vision : visions) {
        QTest::addRow("%s, standing figures", vision.first) << vision.second << QStringLiteral("figure") << light;
        QTest::addRow("%s, walking figures", vision.first) << vision.second << QStringLiteral("walking") << light;
        QTest::addRow("%s, coloured blocks", vision.first) << vision.second << QStringLiteral("block") << dark;
    }
}

void TestColorShapes::everyColourReadsWithoutColourVision()
{
    QFETCH(Matrix, vision);
    QFETCH(QString, picture);
    QFETCH(QRgb, ink);

    // Each colour's figure on the top row and a lone block of it below.
    TestScene scene;
    scene.setEatingOrder(FourColors + QList<Color>{FourColors.first()});
    Map map;
    for (int i = 0; i < FourColors.size(); ++i) {
        map[2 * i + 1][1] = bits(FourColors.at(i)) | Cell::Actor;
        map[2 * i + 1][3] = bits(FourColors.at(i)) | Cell::Block;
    }
    scene.updateMap(map);

    QList<QImage> seen;
    for (int i = 0; i < FourColors.size(); ++i) {
        QImage original;
        if (picture == QLatin1String("walking"))
            original = walkingFrame(FourColors.at(i));
        else
            original = renderCell(scene, 2 * i + 1, picture == QLatin1String("block") ? 3 : 1);
        seen.append(simulate(original, vision));
    }
    for (int a = 0; a < seen.size(); ++a) {
        for (int b = a + 1; b < seen.size(); ++b) {
            const QString pair
                = colorToString(FourColors.at(a)) + QStringLiteral(" and ") + colorToString(FourColors.at(b));
            // Told apart by their shapes alone, whatever their colours look like.
            const int shapeDifference = maskDifference(inkMask(seen.at(a), ink), inkMask(seen.at(b), ink));
            QVERIFY2(shapeDifference >= 6, qPrintable(QStringLiteral("%1: %2 pixels").arg(pair).arg(shapeDifference)));
            const double difference = meanDifference(seen.at(a), seen.at(b));
            QVERIFY2(difference >= 20.0, qPrintable(QStringLiteral("%1: %2 per pixel").arg(pair).arg(difference)));
        }
    }
}

QTEST_MAIN(TestColorShapes)
#include "tst_colorshapes.moc"
