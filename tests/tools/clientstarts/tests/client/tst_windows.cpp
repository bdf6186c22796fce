// Windows of the client made by a suite, with discovery seeded or not.
#include "client.h"
#include "fixtures/testsettings.h"

#include <QtTest>

void TestWindows::init()
{
    TestSettings::use(settingsDir->path());
}

void TestWindows::seededInInit()
{
    client = new Client;
}

void TestWindows::broadcastsToTheNetworks()
{
    QSettings().remove(TestSettings::DiscoveryAddressesKey);
    Client client;
    client.show();
}

void TestWindows::broadcastsInsideANamespace()
{
    if (qEnvironmentVariable("CHOMPO_PRIVATE_NETWORK") != QLatin1String("1"))
        QSKIP("runs only in a network namespace of its own");
    QSettings().remove(TestSettings::DiscoveryAddressesKey);
    Client client;
}
