// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROTOCOLCLIENT_H
#define PROTOCOLCLIENT_H

#include "chompo.pb.h"

#include <QByteArray>
#include <QSet>
#include <QtGlobal>

#include <enet/enet.h>

// A bare player: talks the game's protocol to a server on this machine.
// ENet must have been initialised.
class ProtocolClient
{
public:
    ProtocolClient();
    ~ProtocolClient();

    // Waits at most timeout ms for the connection to be accepted. data is
    // the connect data word: 0 is what a client of the first protocol sends.
    bool connectTo(quint16 port, int timeout = 3000, enet_uint32 data = 0);
    // Connects announcing a first message and sends it: no direction, and
    // the token when one is given.
    bool connectAndIntroduce(quint16 port, const std::string &token = std::string());
    // Connects announcing a first message and sends this one.
    bool connectAndSay(quint16 port, const ProtoBuf::ClientUpdate &hello);
    bool send(const ProtoBuf::ClientUpdate &update);
    // Connects and introduces itself as above, then reads the Init that
    // seats or refuses it.
    bool join(quint16 port, ProtoBuf::Init *init, const std::string &token = std::string());
    // The next packet as Init or MapUpdate, waiting at most timeout ms.
    // False on a time-out, a disconnect or a packet that does not parse.
    bool receiveInit(ProtoBuf::Init *init, int timeout = 3000);
    bool receiveUpdate(ProtoBuf::MapUpdate *update, int timeout = 3000);
    // The next packet as it came.
    bool receive(QByteArray *payload, int timeout = 3000);
    bool sendDirection(quint32 bits);
    // The name, as the game's own client sends it after Init.
    bool sendName(const std::string &name);
    bool sendBytes(const QByteArray &bytes);
    // Goes without a word, as a killed process does: the server only notices
    // by its time-out or by a rejoin.
    void abandon();
    // A graceful disconnect, waiting at most 3000 ms for the answer.
    void disconnect();
    bool isConnected() const;
    // The data word of the server's disconnect, once one has been seen.
    enet_uint32 disconnectData() const;

    // Reliable game packets from the server as they came off the wire,
    // copies included: ENet acknowledges and drops a repeated one silently.
    int reliablePacketsSeen() const;
    int repeatedReliablePackets() const;

private:
    static int ENET_CALLBACK inspectDatagram(ENetHost *host, ENetEvent *event);
    void recordDatagram(const enet_uint8 *data, size_t length);

    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    bool connected = false;
    enet_uint32 lastDisconnectData = 0;
    QSet<quint16> reliableSequenceNumbers;
    int reliablePackets = 0;
};

#endif // PROTOCOLCLIENT_H
