// SPDX-License-Identifier: GPL-3.0-or-later
#include "roundguide/foodchainbar.h"

#include "roundguide/foodchain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>

namespace {
// The figures' pictures are small: whole multiples keep them crisp.
const int PictureScale = 2;
const qreal TextScale = 1.2;
// Between the lines of two players at this computer.
const int PartnerGap = 24;
}

FoodChainBar::FoodChainBar(QWidget *parent)
    : QFrame(parent)
    , row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("foodChainBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(6);
    QFont larger = font();
    larger.setBold(true);
    larger.setPointSizeF(larger.pointSizeF() * TextScale);
    setFont(larger);
    hide();
}

void FoodChainBar::showChain(const FoodChain &chain, Color own, const SeatName &name, Color partner)
{
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    row->addStretch(1);
    if (own != Color::None && partner != Color::None) {
        addLocalSentence(chain, own, name);
        row->addSpacing(PartnerGap);
        addLocalSentence(chain, partner, name);
    } else if (own == Color::None) {
        addText(tr("Food chain:"));
        const QList<Color> colors = chain.chain();
        for (int i = 0; i < colors.size(); ++i) {
            if (i > 0)
                addText(QStringLiteral("→"));
            addFigure(colors.at(i), name);
        }
    } else {
        const Color prey = chain.preyOf(own);
        const Color hunter = chain.hunterOf(own);
        if (prey != Color::None && hunter != Color::None)
            addSentence(tr("%1 You → eat %2 · run from %3"), {own, prey, hunter}, name);
        else if (prey != Color::None)
            addSentence(tr("%1 You → eat %2"), {own, prey}, name);
        else if (hunter != Color::None)
            addSentence(tr("%1 You → run from %2"), {own, hunter}, name);
        else
            addSentence(tr("%1 You → eat the points, beware of coloured blocks"), {own}, name);
    }
    row->addStretch(1);
    setVisible(!chain.isEmpty());
}

void FoodChainBar::addSentence(const QString &pattern, const QList<Color> &figures, const SeatName &name,
                               bool namedFirst)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d)"));
    int done = 0;
    QRegularExpressionMatchIterator matches = placeholder.globalMatch(pattern);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        addText(pattern.mid(done, match.capturedStart() - done));
        done = match.capturedEnd();
        const int index = match.captured(1).toInt() - 1;
        if (index < 0 || index >= figures.size())
            continue;
        // The own figure is "You": its picture is enough.
        if (index == 0 && !namedFirst)
            addPicture(figures.at(index));
        else
            addFigure(figures.at(index), name);
    }
    addText(pattern.mid(done));
}

void FoodChainBar::addLocalSentence(const FoodChain &chain, Color local, const SeatName &name)
{
    const Color prey = chain.preyOf(local);
    const Color hunter = chain.hunterOf(local);
    // Each player is named: neither of the two is "You".
    if (prey != Color::None && hunter != Color::None)
        addSentence(tr("%1 → eats %2 · runs from %3"), {local, prey, hunter}, name, true);
    else if (prey != Color::None)
        addSentence(tr("%1 → eats %2"), {local, prey}, name, true);
    else if (hunter != Color::None)
        addSentence(tr("%1 → runs from %2"), {local, hunter}, name, true);
    else
        addSentence(tr("%1 → eats the points, beware of coloured blocks"), {local}, name, true);
}

void FoodChainBar::addText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        row->addWidget(new QLabel(trimmed, this));
}

void FoodChainBar::addPicture(Color color)
{
    auto *picture = new QLabel(this);
    const QPixmap icon(QStringLiteral(":/actor%1icon").arg(colorIndex(color) + 1));
    picture->setPixmap(icon.scaled(icon.size() * PictureScale, Qt::KeepAspectRatio, Qt::FastTransformation));
    // What the picture shows, for screen readers.
    picture->setAccessibleName(colorToString(color));
    row->addWidget(picture);
}

void FoodChainBar::addFigure(Color color, const SeatName &name)
{
    addPicture(color);
    const QString seatName = name(colorIndex(color));
    auto *label = new QLabel(this);
    // A name is plain text, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(seatName.isEmpty() ? colorToString(color) : seatName);
    row->addWidget(label);
}
