// SPDX-License-Identifier: GPL-3.0-or-later
#include "startpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// What a screen reader says for the figure of ":/actorNicon".
QString figureName(int figure)
{
    switch (figure) {
    case 1:
        return StartPanel::tr("Red figure, a disc");
    case 2:
        return StartPanel::tr("Blue figure, a triangle");
    case 3:
        return StartPanel::tr("Green figure, a square");
    default:
        return StartPanel::tr("Yellow figure, a star");
    }
}
}

StartPanel::StartPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("startPanel"));
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::black);
    colors.setColor(QPalette::WindowText, Qt::white);
    setPalette(colors);
    setAccessibleName(tr("Start"));

    auto *figures = new QHBoxLayout;
    figures->addStretch();
    for (int figure = 1; figure <= 4; ++figure) {
        auto *icon = new QLabel;
        const QPixmap pixmap(QStringLiteral(":/actor%1icon").arg(figure));
        icon->setPixmap(pixmap.scaled(pixmap.size() * 3, Qt::KeepAspectRatio, Qt::FastTransformation));
        icon->setAccessibleName(figureName(figure));
        figures->addWidget(icon);
    }
    figures->addStretch();

    auto *title = new QLabel(tr("Chompo"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto *hint = new QLabel(tr("Start a game of your own, or join one on your network."));
    hint->setAlignment(Qt::AlignCenter);
    for (QLabel *label : {title, hint})
        label->setPalette(colors);

    auto *newGame = new QPushButton(tr("New Game…"));
    auto *connectButton = new QPushButton(tr("Connect…"));
    for (QPushButton *button : {newGame, connectButton})
        button->setMinimumWidth(140);
    newGame->setDefault(true);
    newGame->setAccessibleDescription(tr("Start a game on this computer, with bots in the empty seats"));
    connectButton->setAccessibleDescription(tr("Join a game on your network or at an address"));
    connect(newGame, &QPushButton::clicked, this, &StartPanel::newGameRequested);
    connect(connectButton, &QPushButton::clicked, this, &StartPanel::connectRequested);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(newGame);
    buttons->addSpacing(12);
    buttons->addWidget(connectButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(2);
    layout->addLayout(figures);
    layout->addSpacing(12);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(hint);
    layout->addSpacing(24);
    layout->addLayout(buttons);
    layout->addStretch(3);
}
