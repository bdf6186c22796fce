// SPDX-License-Identifier: GPL-3.0-or-later
#include "howtoplaydialog.h"

#include "model/color.h"

#include <QDialogButtonBox>
#include <QPixmap>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The game's pictures are 16 pixels high: three times that reads at a glance.
constexpr int PictureZoom = 3;
// Frames of the sheets, 20 pixels apart: a bonus picture behind its 2-pixel
// margin, and the block piece joined left and right.
constexpr int FramePitch = 20;
constexpr int FrameMargin = 2;
constexpr int JoinedLeftAndRight = 3;
// The bonus point sheet holds four fruits.
constexpr int FruitCount = 4;
// Frame (1, 2) of a figure's sheet: walking right, mouth half open.
const QRect WalkingRight(FramePitch + FrameMargin, 2 * FramePitch + FrameMargin, 16, 16);

QString figureName(int number)
{
    return QStringLiteral("figure%1").arg(number);
}

QString blockName(int number)
{
    return QStringLiteral("block%1").arg(number);
}

QString fruitName(int picture)
{
    return QStringLiteral("fruit%1").arg(picture);
}

QString image(const QString &name)
{
    return QStringLiteral("<img src=\"%1\"/>").arg(name);
}

}

HowToPlayDialog::HowToPlayDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("howToPlay"));
    setWindowTitle(tr("How to Play"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *page = new QTextBrowser;
    addPictures(page);
    page->setHtml(pageText());
    page->setMinimumSize(420, 320);
    page->setAccessibleName(tr("How to Play"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(page);
    layout->addWidget(buttons);
    // Room for the whole page on an ordinary screen; it scrolls on a small one.
    resize(620, 790);
}

QStringList HowToPlayDialog::pictureNames()
{
    QStringList names{QStringLiteral("point"), blockName(0)};
    for (int seat = 0; seat < playerColorCount(); ++seat) {
        const int number = colorIndex(playerColors[seat]) + 1;
        names << figureName(number) << blockName(number);
    }
    for (int picture = 0; picture < FruitCount; ++picture)
        names << fruitName(picture);
    return names;
}

void HowToPlayDialog::addPictures(QTextBrowser *page) const
{
    QTextDocument *document = page->document();
    const auto add = [document](const QString &name, const QPixmap &picture) {
        document->addResource(
            QTextDocument::ImageResource, QUrl(name),
            picture.scaled(picture.size() * PictureZoom, Qt::KeepAspectRatio, Qt::FastTransformation));
    };
    add(QStringLiteral("point"), QPixmap(QStringLiteral(":/points")));
    const QRect piece(JoinedLeftAndRight * FramePitch, 0, 16, 16);
    add(blockName(0), QPixmap(QStringLiteral(":/block0")).copy(piece));
    for (int seat = 0; seat < playerColorCount(); ++seat) {
        const int number = colorIndex(playerColors[seat]) + 1;
        add(figureName(number), QPixmap(QStringLiteral(":/actor%1").arg(number)).copy(WalkingRight));
        add(blockName(number), QPixmap(QStringLiteral(":/block%1").arg(number)).copy(piece));
    }
    const QPixmap fruits(QStringLiteral(":/bonuspoints"));
    for (int picture = 0; picture < FruitCount; ++picture)
        add(fruitName(picture), fruits.copy(picture * FramePitch + FrameMargin, FrameMargin, 16, 16));
}

QString HowToPlayDialog::pageText()
{
    QString chain;
    QString blocks;
    for (int seat = 0; seat < playerColorCount(); ++seat) {
        const int number = colorIndex(playerColors[seat]) + 1;
        chain += image(figureName(number)) + QStringLiteral(" ");
        blocks += image(blockName(number)) + QStringLiteral(" ");
    }
    QString fruits;
    for (int picture = 0; picture < FruitCount; ++picture)
        fruits += image(fruitName(picture)) + QStringLiteral(" ");

    return tr("<h2>How to Play</h2>"
              "<p>Every player steers a figure through the maze. Each colour also has its shape, "
              "on its figure and on its blocks: red a disc, blue a triangle, green a square, "
              "yellow a star.</p>")
        + tr("<h3>The food chain</h3><p>%1</p>"
             "<p>At the start of every round the figures are put in a new order, shown over the maze: "
             "each figure may eat the one after it, and the last one eats the first. "
             "So you hunt one figure and another one hunts you. Eat your prey and its points "
             "of the round are yours; the round ends there.</p>")
              .arg(chain)
        + tr("<h3>Points and bonus points</h3><p>%1 &nbsp; %2</p>"
             "<p>A point is worth 10, a bonus point 100. Bonus points come up now and then "
             "during a round. When no point is left, the round ends and everybody keeps the "
             "points of the round.</p>")
              .arg(image(QStringLiteral("point")), fruits)
        + tr("<h3>Coloured blocks</h3><p>%1 &nbsp; %2</p>"
             "<p>Now and then a wall block takes a player's colour for a while. That player's "
             "figure may pass through it; any other figure that enters it dies, and its points "
             "of the round go to the block's colour. A figure that dies or is eaten loses the "
             "points of that round.</p>")
              .arg(image(blockName(0)), blocks)
        + tr("<h3>Keys</h3><table cellpadding=\"3\">"
             "<tr><td><b>Arrow keys</b> or <b>W A S D</b></td><td>steer your figure</td></tr>"
             "<tr><td><b>Ctrl+N</b></td><td>start a new game</td></tr>"
             "<tr><td><b>F11</b></td><td>full screen; <b>Esc</b> leaves it</td></tr>"
             "<tr><td><b>F1</b></td><td>this page</td></tr>"
             "<tr><td><b>Ctrl+Q</b></td><td>quit</td></tr></table>")
        + tr("<p>Two players at one computer (New Game, \"Players on this computer: 2\"): the first "
             "steers with the arrow keys, the second with W A S D. Gamepads steer too, one per player.</p>");
}
