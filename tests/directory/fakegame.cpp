// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakegame.h"

#include "net/directory.h"

#include <QNetworkDatagram>

FakeGame::FakeGame(const QHostAddress &address, QObject *parent)
    : QObject(parent)
{
    if (!socket.bind(address, 0))
        qFatal("A fake game cannot bind %s: %s", qPrintable(address.toString()), qPrintable(socket.errorString()));
    connect(&socket, &QUdpSocket::readyRead, this, &FakeGame::readPending);
}

quint16 FakeGame::port() const
{
    return socket.localPort();
}

QHostAddress FakeGame::address() const
{
    return socket.localAddress();
}

void FakeGame::setAnswering(bool answers)
{
    answering = answers;
}

void FakeGame::registerWith(const QHostAddress &directory, quint16 directoryPort, const QString &name,
                            quint16 namedPort)
{
    ProtoBuf::DirectoryPacket packet;
    ProtoBuf::DirectoryRegistration *registration = packet.mutable_registration();
    registration->set_game_port(namedPort != 0 ? namedPort : port());
    registration->set_name(name.toStdString());
    registration->set_seats(4);
    registration->set_humans(1);
    registration->set_bots(2);
    registration->set_current_round(0);
    registration->set_rounds(3);
    registration->set_state(ProtoBuf::DIRECTORY_WAITING);
    socket.writeDatagram(directoryDatagram(packet, DirectoryChallengeSize), directory, directoryPort);
}

void FakeGame::leave(const QHostAddress &directory, quint16 directoryPort)
{
    ProtoBuf::DirectoryPacket packet;
    packet.mutable_leave()->set_game_port(port());
    socket.writeDatagram(directoryDatagram(packet), directory, directoryPort);
}

void FakeGame::send(const QByteArray &datagram, const QHostAddress &to, quint16 toPort)
{
    socket.writeDatagram(datagram, to, toPort);
}

void FakeGame::readPending()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        const QByteArray answer = directoryChallengeAnswer(datagram.data().constData(), datagram.data().size());
        if (answer.isEmpty())
            continue;
        challenges << datagram.data();
        if (answering)
            socket.writeDatagram(answer, datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
    }
}
