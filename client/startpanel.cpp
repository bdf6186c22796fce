#include "startpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartPanel::StartPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("startPanel"));
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::black);
    colors.setColor(QPalette::WindowText, Qt::white);
    setPalette(colors);

    auto *logo = new QLabel;
    logo->setPixmap(QPixmap(QStringLiteral(":/actor1icon")).scaled(64, 56, Qt::KeepAspectRatio, Qt::FastTransformation));
    logo->setAlignment(Qt::AlignCenter);

    auto *title = new QLabel(tr("Chompo"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto *hint = new QLabel(tr("Join a game on your network."));
    hint->setAlignment(Qt::AlignCenter);

    auto *connectButton = new QPushButton(tr("Connect…"));
    connectButton->setMinimumWidth(140);
    connectButton->setDefault(true);
    connect(connectButton, &QPushButton::clicked, this, &StartPanel::connectRequested);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(connectButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(2);
    layout->addWidget(logo);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(hint);
    layout->addSpacing(24);
    layout->addLayout(buttons);
    layout->addStretch(3);
}
