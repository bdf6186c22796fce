// SPDX-License-Identifier: GPL-3.0-or-later
// A game window with its settings in the folder given that joins the game
// on this machine's port given and runs until it is killed. It prints
// "held" once its seat is kept in the settings, then steers its figure
// round and round and prints its points of the round as they change.
#include "client.h"
#include "fixtures/clientprobe.h"
#include "fixtures/testsettings.h"
#include "mainwidget/mainwidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>

namespace {
const int SteerInterval = 400;
const int Keys[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up};
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    TestSettings::use(QString::fromLocal8Bit(argv[1]));
    Client window;
    window.show();
    auto *game = window.findChild<MainWidget *>();
    QTimer steering;
    int turn = 0;
    QString points;
    QObject::connect(&steering, &QTimer::timeout, game, [&] {
        const int key = Keys[turn++ % 4];
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(game, &press);
        QCoreApplication::sendEvent(game, &release);
        const QString now = ClientProbe::score(game, 0, 0);
        if (now != points) {
            points = now;
            std::printf("points %s\n", qPrintable(points));
            std::fflush(stdout);
        }
    });
    // Queued: the window keeps the seat in its settings first.
    QObject::connect(
        game, &MainWidget::seatHeld, &window,
        [&steering] {
            if (steering.isActive())
                return;
            std::printf("held\n");
            std::fflush(stdout);
            steering.start(SteerInterval);
        },
        Qt::QueuedConnection);
    game->doConnect(QStringLiteral("127.0.0.1"), QString::fromLocal8Bit(argv[2]).toUInt());
    return app.exec();
}
