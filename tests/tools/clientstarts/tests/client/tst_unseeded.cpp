// A window of the client made by a suite that never seeds its settings.
#include "client.h"

#include <QtTest>

namespace {
void show(Client *client)
{
    client->show();
}
}

void TestUnseeded::window()
{
    auto *client = new Client(QString(), recording);
    show(client);
}
