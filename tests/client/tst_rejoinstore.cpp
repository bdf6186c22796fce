// SPDX-License-Identifier: GPL-3.0-or-later
#include "rejoinstore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QDateTime Start = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
}

// The seats kept for a rejoin, on a clock the tests set.
class TestRejoinStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newestHeldSeat_data();
    void newestHeldSeat();

private:
    QTemporaryDir *folder = nullptr;
    QSettings *settings = nullptr;
};

void TestRejoinStore::init()
{
    folder = new QTemporaryDir;
    settings = new QSettings(folder->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

void TestRejoinStore::cleanup()
{
    delete settings;
    settings = nullptr;
    delete folder;
    folder = nullptr;
}

void TestRejoinStore::newestHeldSeat_data()
{
    // Seats kept as "server:port:token:seconds after the start:seconds
    // held", forgotten as "server:port", asked for some seconds after the
    // start; the seat expected, "" for none.
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("forgotten");
    QTest::addColumn<int>("askedAfter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("held") << QStringList{"10.0.0.5:7321:aa:0:60"} << QStringList() << 59 << "10.0.0.5:7321:aa";
    QTest::newRow("run out") << QStringList{"10.0.0.5:7321:aa:0:60"} << QStringList() << 60 << "";
    QTest::newRow("kept again while connected")
        << QStringList{"10.0.0.5:7321:aa:0:60", "10.0.0.5:7321:aa:50:60"} << QStringList() << 100 << "10.0.0.5:7321:aa";
    QTest::newRow("a new token replaces the used one")
        << QStringList{"10.0.0.5:7321:aa:0:60", "10.0.0.5:7321:bb:5:60"} << QStringList() << 10 << "10.0.0.5:7321:bb";
    QTest::newRow("forgotten") << QStringList{"10.0.0.5:7321:aa:0:60"} << QStringList{"10.0.0.5:7321"} << 1 << "";
    QTest::newRow("another server's seat stays") << QStringList{"10.0.0.5:7321:aa:0:60", "10.0.0.6:7321:bb:1:60"}
                                                 << QStringList{"10.0.0.6:7321"} << 2 << "10.0.0.5:7321:aa";
    QTest::newRow("the seat held longest")
        << QStringList{"10.0.0.5:7321:aa:0:90", "10.0.0.6:7000:bb:5:60"} << QStringList() << 10 << "10.0.0.5:7321:aa";
    QTest::newRow("the other one once it has run out")
        << QStringList{"10.0.0.5:7321:aa:0:30", "10.0.0.6:7000:bb:0:60"} << QStringList() << 40 << "10.0.0.6:7000:bb";
}

void TestRejoinStore::newestHeldSeat()
{
    QFETCH(QStringList, kept);
    QFETCH(QStringList, forgotten);
    QFETCH(int, askedAfter);
    QFETCH(QString, expected);
    RejoinStore store(*settings);
    for (const QString &seat : kept) {
        const QStringList parts = seat.split(':');
        store.keep(parts[0], parts[1].toUInt(), parts[2].toLatin1(), parts[4].toUInt(),
                   Start.addSecs(parts[3].toInt()));
    }
    for (const QString &seat : forgotten)
        store.forget(seat.section(':', 0, 0), seat.section(':', 1, 1).toUInt());
    const RejoinStore::Seat seat = store.newest(Start.addSecs(askedAfter));
    const QString found = seat.isValid()
        ? QStringLiteral("%1:%2:%3").arg(seat.server).arg(seat.port).arg(QString::fromLatin1(seat.token))
        : QString();
    QCOMPARE(found, expected);
    // What has run out is gone from the settings too.
    if (expected.isEmpty())
        QVERIFY(settings->value(QStringLiteral("rejoinSeats")).toMap().isEmpty());
}

QTEST_GUILESS_MAIN(TestRejoinStore)
#include "tst_rejoinstore.moc"
