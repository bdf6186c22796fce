// SPDX-License-Identifier: GPL-3.0-or-later
// The server's discovery responder, with its real socket on loopback, under
// any sequence of datagrams from four senders and of its clock: probes with
// and without a nonce and with any padding, bursts of probes, junk, wakes
// of the event loop and time passing. Every answer must read back as one,
// carry a nonce its sender sent (or none when it sent a probe without one),
// and come within the budget: no more than one wake's datagrams per wake,
// and in any second no more than two seconds' worth per sender and in all
// (the budget's seconds need not begin where the harness's do). The clock
// is one the harness sets; nothing waits.

#include "clock.h"
#include "discoverybudget.h"
#include "discoveryresponder.h"
#include "fuzzapplication.h"
#include "fuzzinput.h"
#include "net/discovery.h"

#include <QList>
#include <QNetworkDatagram>
#include <QSet>
#include <QUdpSocket>
#include <QVector>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int Senders = 4;
constexpr quint32 GamePort = 7321;
// A burst a little larger than one wake reads; every send costs a system
// call (about 12 µs on loopback), so a run sends at most MaxSends datagrams.
constexpr int MaxBurst = DiscoveryResponder::DatagramsPerWake + 8;
constexpr int MaxSends = MaxBurst + 16;
enum Action : uint8_t {
    Probe,
    Burst,
    Junk,
    Wake,
    Advance,
    ActionCount
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// What a sender sent and what it got back.
struct Sender {
    QUdpSocket *socket = nullptr;
    QSet<quint64> nonces;
    bool sentWithoutNonce = false;
    // When each answer came, in the harness's milliseconds.
    QVector<qint64> answers;
};

class Harness
{
public:
    Harness()
    {
        FuzzApplication::ensure(true);
        for (int i = 0; i < Senders; ++i) {
            senders[i].socket = new QUdpSocket;
            check(senders[i].socket->bind(QHostAddress(QHostAddress(QHostAddress::LocalHost).toIPv4Address() + 1 + i),
                                          0));
        }
        choosePort();
    }

    void run(FuzzInput &input)
    {
        for (Sender &sender : senders) {
            while (sender.socket->hasPendingDatagrams())
                sender.socket->receiveDatagram();
            sender.nonces.clear();
            sender.sentWithoutNonce = false;
            sender.answers.clear();
        }
        ManualClock clock;
        DiscoveryResponder responder(
            [] {
                ProtoBuf::DiscoveryAnswer answer;
                answer.set_game_port(GamePort);
                answer.set_seats(4);
                return answer;
            },
            &clock);
        if (!responder.open(QHostAddress::LocalHost, port)) {
            choosePort();
            check(responder.open(QHostAddress::LocalHost, port));
        }
        quint64 nextNonce = 1;
        sends = 0;
        while (!input.atEnd()) {
            const uint8_t action = input.byte();
            Sender &sender = senders[(action / ActionCount) % Senders];
            switch (action % ActionCount) {
            case Probe:
                send(sender, probe(sender, input.byte(), &nextNonce));
                break;
            case Burst:
                for (int count = static_cast<int>(input.below(MaxBurst)) + 1; count > 0; --count)
                    send(sender, probe(sender, 120, &nextNonce));
                break;
            case Junk:
                send(sender, input.chunk());
                break;
            case Wake:
                wake(responder, clock);
                break;
            case Advance:
                clock.advance(input.byte() * 8);
                break;
            }
        }
        wake(responder, clock);
        checkBudget();
    }

private:
    void choosePort()
    {
        QUdpSocket probe;
        check(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.localPort();
    }

    // A probe with a new nonce when the padding byte is even, one of an
    // older prober when it is odd; the padding may leave it too small.
    static QByteArray probe(Sender &sender, uint8_t padding, quint64 *nextNonce)
    {
        ProtoBuf::DiscoveryProbe message;
        message.set_magic(DiscoveryProbeMagic);
        message.set_protocol_version(ProtocolVersion);
        message.set_padding(std::string(padding, '\0'));
        if (padding % 2 == 0) {
            message.set_nonce(*nextNonce);
            sender.nonces.insert((*nextNonce)++);
        } else {
            sender.sentWithoutNonce = true;
        }
        const std::string bytes = message.SerializeAsString();
        return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
    }

    void send(Sender &sender, const QByteArray &datagram)
    {
        if (sends++ < MaxSends)
            sender.socket->writeDatagram(datagram, QHostAddress::LocalHost, port);
    }

    void wake(DiscoveryResponder &responder, const ManualClock &clock)
    {
        responder.answerPending();
        int answers = 0;
        for (Sender &sender : senders) {
            // Only a sender of probes can have answers; looking costs a system call.
            if (sender.nonces.isEmpty() && !sender.sentWithoutNonce)
                continue;
            while (sender.socket->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = sender.socket->receiveDatagram();
                ProtoBuf::DiscoveryAnswer answer;
                check(datagram.senderPort() == port && readDiscoveryAnswer(datagram.data(), &answer));
                check(answer.game_port() == GamePort);
                check(answer.has_nonce() ? sender.nonces.contains(answer.nonce()) : sender.sentWithoutNonce);
                sender.answers << clock.now();
                ++answers;
            }
        }
        check(answers <= DiscoveryResponder::DatagramsPerWake);
    }

    void checkBudget() const
    {
        QVector<qint64> all;
        for (const Sender &sender : senders) {
            check(mostInASecond(sender.answers) <= 2 * DiscoveryBudget::AnswersPerSenderAndSecond);
            all += sender.answers;
        }
        std::sort(all.begin(), all.end());
        check(mostInASecond(all) <= 2 * DiscoveryBudget::AnswersPerSecond);
    }

    // The most answers within any span shorter than a second; times sorted.
    static int mostInASecond(const QVector<qint64> &times)
    {
        int most = 0;
        for (int first = 0, last = 0; last < times.size(); ++last) {
            while (times[last] - times[first] >= DiscoveryBudget::SecondMsec)
                ++first;
            most = qMax(most, last - first + 1);
        }
        return most;
    }

    Sender senders[Senders];
    quint16 port = 0;
    int sends = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness harness;
    FuzzInput input(data, size);
    harness.run(input);
    return 0;
}
