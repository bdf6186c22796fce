// The client's handling of any first packet (the Init) and of any later
// update, on the real game widget with its client-mode scene. The input is a
// script: the Init the server answers the connect with, then actions of the
// server (an update of raw bytes, an update built from a compact grid, a
// disconnect), of the client's clock (a poll of the server, the end of the
// opening pause) and of the player (keys, disconnect, a new connect with
// another Init). The server is an ENet host in this process on loopback.

#include "fuzzapplication.h"
#include "fuzzinput.h"
#include "fuzzscripts.h"
#include "loopback.h"

#include "audio/audiomanager.h"
#include "mainwidget/mainwidget.h"
#include "model/map.h"
#include "net/transport.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

namespace {

// Closes every message box as it opens: a failed connect reports itself in
// a modal box that nobody would click away here.
class MessageBoxCloser : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                QTimer::singleShot(0, box, &QDialog::reject);
        }
        return false;
    }
};

using namespace ClientScript;

const int Keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_A,
                    Qt::Key_D,    Qt::Key_W,     Qt::Key_S,  Qt::Key_X,    Qt::Key_Space};

class Session
{
public:
    explicit Session(FuzzInput &input) : m_input(input) {}

    ~Session()
    {
        Loopback::setTurn({});
        if (m_host)
            enet_host_destroy(m_host);
    }

    void play()
    {
        m_host = Loopback::createHost(1);
        if (!m_host)
            std::abort();
        Loopback::setTurn([this](ENetSocket) { serve(); });
        {
            MainWidget widget;
            widget.show();
            connectWidget(widget);
            while (!m_input.atEnd())
                act(widget);
            FuzzApplication::settle();
        }
        FuzzApplication::settle();
    }

private:
    void connectWidget(MainWidget &widget)
    {
        m_init = m_input.chunk();
        const ENetAddress address = Loopback::addressOf(m_host);
        widget.doConnect(QStringLiteral("127.0.0.1"), address.port);
    }

    // The server's side: it answers a connect with the Init of the script
    // and takes in whatever the client sends.
    void serve()
    {
        ENetEvent event;
        while (enet_host_service(m_host, &event, 0) > 0) {
            switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                m_peer = event.peer;
                if (!m_init.isEmpty())
                    sendPacket(m_init, m_peer, m_host);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (event.peer == m_peer)
                    m_peer = nullptr;
                break;
            default:
                break;
            }
        }
    }

    void send(const QByteArray &bytes)
    {
        if (m_peer && m_peer->state == ENET_PEER_STATE_CONNECTED)
            sendPacket(bytes, m_peer, m_host);
    }

    // A well-formed update whose cell words come from the input as runs of
    // (count, low byte, high byte), so that short inputs reach the scene.
    QByteArray gridUpdate()
    {
        const uint8_t shape = m_input.byte();
        ProtoBuf::MapUpdate update;
        int cells = 0;
        while (cells < MapWidth * MapHeight && !m_input.atEnd()) {
            const int run = 1 + m_input.byte();
            const quint32 word = m_input.byte() | quint32(m_input.byte()) << 8;
            for (int i = 0; i < run && cells < MapWidth * MapHeight; ++i, ++cells)
                update.add_field(word);
        }
        while (cells++ < MapWidth * MapHeight)
            update.add_field(0);
        const int seats = shape % 5;
        for (int seat = 0; seat < seats; ++seat) {
            update.add_round_points(m_input.byte());
            update.add_game_points(m_input.byte() * 10);
        }
        for (int entry = (shape / 5) % 6; entry > 0; --entry)
            update.add_eating_order(m_input.byte());
        return *serializeMessage(update);
    }

    // The opening pause is the widget's single-shot timer of 4560 ms: when
    // it runs, it fires now.
    static void endOpeningPause(MainWidget &widget)
    {
        const QList<QTimer *> timers = widget.findChildren<QTimer *>();
        for (QTimer *timer : timers) {
            if (timer->isSingleShot() && timer->interval() == 4560 && timer->isActive()) {
                timer->stop();
                QMetaObject::invokeMethod(timer, "timeout");
            }
        }
    }

    void sendKey(MainWidget &widget, QEvent::Type type)
    {
        const uint8_t choice = m_input.byte();
        QKeyEvent event(type, Keys[choice % (sizeof Keys / sizeof *Keys)], Qt::NoModifier, QString(),
                        choice & 0x80);
        QApplication::sendEvent(&widget, &event);
    }

    void act(MainWidget &widget)
    {
        switch (m_input.byte() % ActionCount) {
        case RawUpdate:
            send(m_input.bytes(m_input.byte() | size_t(m_input.byte()) << 8));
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
            if (m_peer)
                enet_peer_disconnect(m_peer, 0);
            break;
        case PlayerLeaves:
            widget.doDisconnect();
            break;
        case Reconnect:
            connectWidget(widget);
            break;
        }
    }

    FuzzInput &m_input;
    ENetHost *m_host = nullptr;
    ENetPeer *m_peer = nullptr;
    QByteArray m_init;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::ensure(false);
    static MessageBoxCloser *closer = nullptr;
    if (!closer) {
        closer = new MessageBoxCloser(qApp);
        qApp->installEventFilter(closer);
        AudioManager::instance();
    }
    FuzzInput input(data, size);
    Session session(input);
    session.play();
    return 0;
}
