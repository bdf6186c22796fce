// SPDX-License-Identifier: GPL-3.0-or-later
// The client's handling of any first packet (the Init) and of any later
// update, on the real game widget with its client-mode scene. The input is a
// script: the Init the server answers the connect with, then actions of the
// server (an update of raw bytes, an update built from a compact grid, a
// disconnect), of the client's clock (a poll of the server, the end of the
// opening pause) and of the player (keys, disconnect, a new connect with
// another Init). The server is an ENet host in this process on the
// in-memory loopback; time is the virtual clock's.

#include "audio/audiomanager.h"
#include "fuzzapplication.h"
#include "fuzzinput.h"
#include "fuzzscripts.h"
#include "loopback.h"
#include "mainwidget/mainwidget.h"
#include "model/map.h"
#include "net/transport.h"
#include "sharedfacts.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

namespace {

using namespace ClientScript;

constexpr int Keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_A,
                        Qt::Key_D,    Qt::Key_W,     Qt::Key_S,  Qt::Key_X,    Qt::Key_Space};

} // namespace

// Answers every message box at once, as a player who clicks it away: a
// failed connect reports itself in one, whose dialog and modal loop would
// cost more than the rest of the run. It takes the place of Qt's own, which
// the client calls through the dynamic linker.
QMessageBox::StandardButton QMessageBox::critical(QWidget *, const QString &, const QString &, StandardButtons,
                                                  StandardButton)
{
    return QMessageBox::Ok;
}

namespace {

class Session
{
public:
    // The widget is made a child of window, which lasts the whole run: a
    // window of its own would be made and torn down by the platform in every
    // run. Neither is shown: what the widget does with a packet does not
    // depend on it, and polishing and laying out the widgets each Init
    // builds would cost more than everything else the run does.
    Session(FuzzInput &script, QWidget *window)
        : input(script)
        , topLevel(window)
    {
    }

    ~Session()
    {
        Loopback::setTurn({});
        if (host)
            enet_host_destroy(host);
    }

    void play()
    {
        host = Loopback::createHost(1);
        if (!host)
            std::abort();
        Loopback::setTurn([this](ENetSocket) { serve(); });
        {
            MainWidget widget(topLevel);
            connectWidget(widget);
            while (!input.atEnd())
                act(widget);
            settle();
        }
        settle();
    }

private:
    // The widgets are never shown: styling each one the Init built by the
    // application's sheet, which no input changes, would cost more than the
    // rest of the run.
    static void settle()
    {
        QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
        FuzzApplication::settle();
    }

    void connectWidget(MainWidget &widget)
    {
        init = input.chunk();
        const ENetAddress address = Loopback::addressOf(host);
        widget.doConnect(QStringLiteral("127.0.0.1"), address.port);
    }

    // The server's side: it answers a connect with the Init of the script
    // and takes in whatever the client sends.
    void serve()
    {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                peer = event.peer;
                if (!init.isEmpty())
                    sendPacket(init, peer, host);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (event.peer == peer)
                    peer = nullptr;
                break;
            default:
                break;
            }
        }
    }

    void send(const QByteArray &bytes)
    {
        if (peer && peer->state == ENET_PEER_STATE_CONNECTED)
            sendPacket(bytes, peer, host);
    }

    // A well-formed update whose cell words come from the input as runs of
    // (count, low byte, high byte), so that short inputs reach the scene.
    QByteArray gridUpdate()
    {
        const uint8_t shape = input.byte();
        ProtoBuf::MapUpdate update;
        int cells = 0;
        while (cells < MapWidth * MapHeight && !input.atEnd()) {
            const int run = 1 + input.byte();
            const quint32 word = input.byte() | quint32(input.byte()) << 8;
            for (int i = 0; i < run && cells < MapWidth * MapHeight; ++i, ++cells)
                update.add_field(word);
        }
        while (cells++ < MapWidth * MapHeight)
            update.add_field(0);
        const int seats = shape % 5;
        for (int seat = 0; seat < seats; ++seat) {
            update.add_round_points(input.byte());
            update.add_game_points(input.byte() * 10);
        }
        for (int entry = (shape / 5) % 6; entry > 0; --entry)
            update.add_eating_order(input.byte());
        return *serializeMessage(update);
    }

    // The opening pause is the widget's single-shot timer of the pause's
    // length: when it runs, it fires now.
    static void endOpeningPause(MainWidget &widget)
    {
        const QList<QTimer *> timers = widget.findChildren<QTimer *>();
        for (QTimer *timer : timers) {
            if (timer->isSingleShot() && timer->interval() == SharedFacts::OpeningPauseMsec && timer->isActive()) {
                timer->stop();
                QMetaObject::invokeMethod(timer, "timeout");
            }
        }
    }

    void sendKey(MainWidget &widget, QEvent::Type type)
    {
        const uint8_t choice = input.byte();
        QKeyEvent event(type, Keys[choice % (sizeof Keys / sizeof *Keys)], Qt::NoModifier, QString(), choice & 0x80);
        QApplication::sendEvent(&widget, &event);
    }

    void act(MainWidget &widget)
    {
        switch (input.byte() % ActionCount) {
        case RawUpdate:
            send(input.bytes(input.byte() | size_t(input.byte()) << 8));
            break;
        case GridUpdate:
            send(gridUpdate());
            break;
        case Poll:
            QMetaObject::invokeMethod(&widget, "readServerUpdates");
            break;
        case PauseEnds:
            endOpeningPause(widget);
            break;
        case KeyPress:
            sendKey(widget, QEvent::KeyPress);
            break;
        case KeyRelease:
            sendKey(widget, QEvent::KeyRelease);
            break;
        case ServerLeaves:
            if (peer)
                enet_peer_disconnect(peer, 0);
            break;
        case PlayerLeaves:
            widget.doDisconnect();
            break;
        case Reconnect:
            connectWidget(widget);
            break;
        }
    }

    FuzzInput &input;
    QWidget *topLevel;
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    QByteArray init;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::ensure(false);
    static QWidget *window = nullptr;
    if (!window) {
        window = new QWidget;
        AudioManager::instance();
    }
    Loopback::reset();
    FuzzInput input(data, size);
    Session session(input, window);
    session.play();
    return 0;
}
