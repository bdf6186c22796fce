// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultsscreen.h"

#include "celebratingfigure.h"
#include "scoremodel.h"

#include <QEvent>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr qreal TitleScale = 2.0;
// Columns of the table; row 0 holds the headings.
constexpr int PlaceColumn = 0;
constexpr int NameColumn = 1;
constexpr int TotalColumn = 2;
constexpr int RoundsColumn = 3;

QLabel *cell(const QString &text, QWidget *parent, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *label = new QLabel(text, parent);
    // Names come from other players: plain text, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}
}

ResultsScreen::ResultsScreen(QWidget *parent)
    : QFrame(parent)
    , title(new QLabel(this))
    , figureRow(new QHBoxLayout)
    , table(new QGridLayout)
    , playAgainButton(new QPushButton(tr("Play Again"), this))
    , leaveButton(new QPushButton(tr("Leave"), this))
{
    setObjectName(QStringLiteral("resultsScreen"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    title->setObjectName(QStringLiteral("resultsVerdict"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    playAgainButton->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(playAgainButton);
    buttons->addWidget(leaveButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(figureRow);
    layout->addLayout(table);
    layout->addLayout(buttons);

    connect(playAgainButton, &QPushButton::clicked, this, &ResultsScreen::playAgainRequested);
    connect(leaveButton, &QPushButton::clicked, this, &ResultsScreen::leaveRequested);
    scaleTitle();
}

QString ResultsScreen::placeText(int place)
{
    switch (place) {
    case 1:
        return tr("1st");
    case 2:
        return tr("2nd");
    case 3:
        return tr("3rd");
    default:
        return tr("4th");
    }
}

void ResultsScreen::showResults(const ScoreModel &scores)
{
    clearRows();
    title->setText(scores.verdict());

    table->addWidget(cell(tr("Place"), this), 0, PlaceColumn);
    table->addWidget(cell(tr("Player"), this), 0, NameColumn);
    table->addWidget(cell(tr("Total"), this, Qt::AlignRight), 0, TotalColumn);
    table->addWidget(cell(tr("Rounds won"), this, Qt::AlignRight), 0, RoundsColumn);
    int row = 1;
    figureRow->addStretch();
    for (const ScoreModel::Placing &placing : scores.placings()) {
        QLabel *place = cell(placeText(placing.place), this);
        QLabel *name = cell(scores.name(placing.seat), this);
        QLabel *total = cell(QString::number(scores.gamePoints(placing.seat)), this, Qt::AlignRight);
        QLabel *rounds = cell(QString::number(scores.roundsWon(placing.seat)), this, Qt::AlignRight);
        name->setObjectName(QStringLiteral("resultsName%1").arg(row));
        table->addWidget(place, row, PlaceColumn);
        table->addWidget(name, row, NameColumn);
        table->addWidget(total, row, TotalColumn);
        table->addWidget(rounds, row, RoundsColumn);
        if (placing.place == 1)
            figureRow->addWidget(new CelebratingFigure(playerColors[placing.seat], this));
        ++row;
    }
    figureRow->addStretch();
    fitParts();
}

void ResultsScreen::setPlayAgainOffered(bool offered)
{
    playAgainButton->setVisible(offered);
    if (offered)
        playAgainButton->setFocus();
}

void ResultsScreen::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitParts();
}

void ResultsScreen::fitParts()
{
    // Styled parts keep the font they were polished with as their own.
    const QList<QWidget *> parts = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *part : parts)
        part->setFont(font());
    scaleTitle();
    // The room between the parts grows with them.
    const int line = QFontInfo(font()).pixelSize();
    layout()->setContentsMargins(line, line / 2, line, line);
    layout()->setSpacing(line / 2);
    table->setHorizontalSpacing(line * 2);
}

void ResultsScreen::scaleTitle()
{
    QFont large = font();
    large.setBold(true);
    if (large.pixelSize() > 0)
        large.setPixelSize(qRound(large.pixelSize() * TitleScale));
    else
        large.setPointSizeF(large.pointSizeF() * TitleScale);
    title->setFont(large);
}

void ResultsScreen::clearRows()
{
    for (QLayout *layout : {static_cast<QLayout *>(table), static_cast<QLayout *>(figureRow)}) {
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
}
