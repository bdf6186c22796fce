// SPDX-License-Identifier: GPL-3.0-or-later
#include "portmapper.h"

#include <QHostAddress>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

namespace {

// How long the search for a router waits for answers.
constexpr int SearchMsec = 2000;
// SSDP's customary reach: the router is the next hop.
constexpr unsigned char SearchTtl = 2;
constexpr char Protocol[] = "UDP";
constexpr char Description[] = "Chompo game";
// A router that keeps only mappings without an end says so with this.
constexpr int OnlyPermanentLeases = 725;

} // namespace

// The router as one search found it, used only on the mapper's thread.
class RouterSession : public QObject
{
    Q_OBJECT

public:
    ~RouterSession() override { forget(); }

public slots:
    void open(quint16 port);
    void renew();
    void close();

signals:
    void opened(const QString &external, quint16 port);
    void failed(PortMapper::Failure failure, const QString &detail);

private:
    // The router's answer to a mapping with that lease, 0 when it took it.
    int addMapping(const char *lease) const;
    void forget();

    UPNPUrls urls{};
    IGDdatas data{};
    char localAddress[64] = {};
    QByteArray portText;
    bool found = false;
    bool isMapped = false;
    bool permanent = false;
};

void RouterSession::open(quint16 port)
{
    portText = QByteArray::number(port);
    int error = 0;
    UPNPDev *devices = upnpDiscover(SearchMsec, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, SearchTtl, &error);
    const int kind = devices ? UPNP_GetValidIGD(devices, &urls, &data, localAddress, sizeof localAddress) : 0;
    freeUPNPDevlist(devices);
    found = kind != 0;
    // What answered may be some other UPnP device, which is no router.
    if (kind == 0 || kind == 3) {
        emit failed(PortMapper::Failure::NoRouter, QString());
        return;
    }
    // Only a connected gateway can forward anything.
    if (kind != 1) {
        emit failed(PortMapper::Failure::Refused, QStringLiteral("the router is not connected to the internet"));
        return;
    }
    char external[40] = {};
    const int addressAnswer = UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, external);
    const QHostAddress externalAddress(QString::fromLatin1(external));
    if (addressAnswer != UPNPCOMMAND_SUCCESS || externalAddress.protocol() != QAbstractSocket::IPv4Protocol
        || externalAddress.isNull()) {
        emit failed(PortMapper::Failure::Refused, QStringLiteral("the router has no internet address"));
        return;
    }
    int answer = addMapping(QByteArray::number(PortMapper::LeaseSeconds).constData());
    if (answer == OnlyPermanentLeases) {
        permanent = true;
        answer = addMapping("0");
    }
    if (answer != UPNPCOMMAND_SUCCESS) {
        emit failed(PortMapper::Failure::Refused, QString::fromLatin1(strupnperror(answer)));
        return;
    }
    isMapped = true;
    emit opened(externalAddress.toString(), port);
}

void RouterSession::renew()
{
    if (isMapped)
        addMapping(permanent ? "0" : QByteArray::number(PortMapper::LeaseSeconds).constData());
}

void RouterSession::close()
{
    if (isMapped)
        UPNP_DeletePortMapping(urls.controlURL, data.first.servicetype, portText.constData(), Protocol, nullptr);
    isMapped = false;
    forget();
}

int RouterSession::addMapping(const char *lease) const
{
    // The same port outside as inside: the directories list the port the
    // game registers with, which is its own.
    return UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, portText.constData(), portText.constData(),
                               localAddress, Description, Protocol, nullptr, lease);
}

void RouterSession::forget()
{
    if (found)
        FreeUPNPUrls(&urls);
    found = false;
}

PortMapper::PortMapper(quint16 port, QObject *parent)
    : QObject(parent)
    , gamePort(port)
    , session(new RouterSession)
{
    qRegisterMetaType<PortMapper::Failure>();
    session->moveToThread(&worker);
    connect(&worker, &QThread::finished, session, &QObject::deleteLater);
    connect(session, &RouterSession::opened, this, [this](const QString &external, quint16 mappedPort) {
        renewal.start();
        emit mapped(external, mappedPort);
    });
    connect(session, &RouterSession::failed, this, &PortMapper::failed);
    renewal.setInterval(LeaseSeconds * 1000 / 2);
    connect(&renewal, &QTimer::timeout, session, &RouterSession::renew);
}

PortMapper::~PortMapper()
{
    stop();
    // A session never started has no thread to delete it.
    if (!started)
        delete session;
}

void PortMapper::start()
{
    if (started)
        return;
    started = true;
    worker.start();
    QMetaObject::invokeMethod(session, [this] { session->open(gamePort); });
}

void PortMapper::stop()
{
    if (!worker.isRunning())
        return;
    renewal.stop();
    QMetaObject::invokeMethod(session, &RouterSession::close, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

#include "portmapper.moc"
