// SPDX-License-Identifier: GPL-3.0-or-later
#include "gameoptions.h"
#include "localserver.h"
#include "newgamedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {
const QString InternetChoice = QStringLiteral("…and on the internet");
const QString SharedChoice = QStringLiteral("Let players on my network join");

QCheckBox *choice(const NewGameDialog &dialog, const QString &text)
{
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        if (box->text() == text)
            return box;
    }
    return nullptr;
}

// The text the dialog shows besides its fixed labels.
QString shownOutcome(const NewGameDialog &dialog)
{
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->isVisible() && label->wordWrap() && label->textInteractionFlags() & Qt::TextSelectableByMouse)
            return label->text();
    }
    return QString();
}
} // namespace

// "…and on the internet" in the New Game dialog: the choice, the server's
// command line it gives, and the outcome the server prints shown in the
// dialog. The server here is a stand-in that prints a given outcome line.
class TestClientInternetHosting : public QObject
{
    Q_OBJECT

private slots:
    void choiceNeedsTheNetwork();
    void serverArguments_data();
    void serverArguments();
    void outcomeShownInTheDialog_data();
    void outcomeShownInTheDialog();
};

void TestClientInternetHosting::choiceNeedsTheNetwork()
{
    GameOptions last;
    last.shared = false;
    last.internet = true;
    NewGameDialog dialog(last);
    QCheckBox *internet = choice(dialog, InternetChoice);
    QCheckBox *shared = choice(dialog, SharedChoice);
    QVERIFY(internet && shared);
    // A game on this computer only cannot be open to the internet.
    QVERIFY(!internet->isEnabled());
    QVERIFY(!dialog.options().internet);
    shared->setChecked(true);
    QVERIFY(internet->isEnabled());
    QVERIFY(dialog.options().internet);
    internet->setChecked(false);
    QVERIFY(!dialog.options().internet);
}

void TestClientInternetHosting::serverArguments_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("internet");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QStringList>("expected");
    const QStringList two{"games.example.org", "198.51.100.4:7400"};
    QTest::newRow("the network only") << true << false << two << QStringList();
    QTest::newRow("this computer only") << false << true << two << QStringList();
    QTest::newRow("the internet, two directories")
        << true << true << two
        << QStringList{"--upnp", "--announce", "games.example.org", "--announce", "198.51.100.4:7400"};
    QTest::newRow("the internet, no directory") << true << true << QStringList() << QStringList{"--upnp"};
}

void TestClientInternetHosting::serverArguments()
{
    QFETCH(bool, shared);
    QFETCH(bool, internet);
    QFETCH(QStringList, directories);
    QFETCH(QStringList, expected);
    GameOptions options;
    options.shared = shared;
    options.internet = internet;
    options.directories = directories;
    const QStringList arguments = options.serverArguments(7000);
    QStringList internetArguments;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--upnp"))
            internetArguments << arguments[i];
        else if (arguments[i] == QLatin1String("--announce") && i + 1 < arguments.size())
            internetArguments << arguments[i] << arguments[i + 1];
    }
    QCOMPARE(internetArguments, expected);
}

void TestClientInternetHosting::outcomeShownInTheDialog_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("reachable") << QByteArray("[Internet] Reachable from the internet at 198.51.100.7:7000")
                               << "Reachable from the internet at 198.51.100.7:7000";
    QTest::newRow("no router") << QByteArray("[Internet] Not reachable from the internet: no router answered")
                               << "Not reachable from the internet: no router answered. "
                                  "Is UPnP turned on in the router?";
    QTest::newRow("refused") << QByteArray("[Internet] Not reachable from the internet: the router refused "
                                           "(ConflictInMappingEntry)")
                             << "Not reachable from the internet: the router refused to forward the game's port "
                                "(ConflictInMappingEntry).";
    QTest::newRow("unreached") << QByteArray("[Internet] Not reachable from the internet: the directory could not "
                                             "reach the game")
                               << "Not reachable from the internet: the directory could not reach the game "
                                  "through the router.";
    // Lines the client does not know leave the waiting text.
    QTest::newRow("unknown reason") << QByteArray("[Internet] Not reachable from the internet: a new reason")
                                    << "Asking your router to let players on the internet in…";
    QTest::newRow("other line") << QByteArray("[Directory] Reachable from the internet at 198.51.100.7:7000")
                                << "Asking your router to let players on the internet in…";
}

void TestClientInternetHosting::outcomeShownInTheDialog()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    qputenv("CHOMPO_OUTCOME_LINE", line);
    GameOptions chosen;
    chosen.shared = true;
    chosen.internet = true;
    NewGameDialog dialog(chosen);
    dialog.show();
    dialog.awaitInternetOutcome();
    // The choices are fixed while the dialog waits; it can only be closed.
    QVERIFY(!choice(dialog, SharedChoice)->isEnabled());
    QVERIFY(!dialog.findChild<QSpinBox *>()->isEnabled());
    QCOMPARE(dialog.findChild<QDialogButtonBox *>()->standardButtons(), QDialogButtonBox::Close);
    LocalServer server;
    QSignalSpy outcomes(&server, &LocalServer::internetOutcome);
    connect(&server, &LocalServer::internetOutcome, &dialog, &NewGameDialog::showInternetOutcome);
    QString error;
    QVERIFY2(server.start(chosen, &error), qPrintable(error));
    // The stand-in's outcome comes in two pieces 0.3 s apart.
    QTest::qWait(1000);
    QCOMPARE(shownOutcome(dialog), shown);
    QCOMPARE(outcomes.size(), shown.startsWith(QLatin1String("Asking")) ? 0 : 1);
    server.stop();
}

QTEST_MAIN(TestClientInternetHosting)
#include "tst_clientinternethosting.moc"
