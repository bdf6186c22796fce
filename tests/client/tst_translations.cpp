// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "client.h"
#include "fixtures/testsettings.h"
#include "model/sceneholder.h"
#include "startpanel.h"
#include "translations.h"

#include <QFile>
#include <QGraphicsTextItem>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <enet/enet.h>

// The shipped translations: each language has every text of the client's
// sources translated, with the same placeholders, markup and accelerators,
// and a client asked for German shows German menus.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTextTranslated_data();
    void everyTextTranslated();
    void newTextWithoutTranslationFails();
    void windowInGerman();

private:
    // What is wrong with the translation file once lupdate has brought it up
    // to the texts in sources (folders and files), one line for each message.
    QStringList problems(const QStringList &sources, const QString &tsFile);

    QTemporaryDir folder;
};

namespace {
QString sourceFolder()
{
    return qEnvironmentVariable("CHOMPO_SOURCE_DIR") + QStringLiteral("/client");
}

QString shippedFile(const QString &language)
{
    return sourceFolder() + QStringLiteral("/translations/chompo_%1.ts").arg(language);
}

// What must come through a translation unchanged: the placeholders, in any
// order, and the markup in the order it is written.
QStringList placeholders(const QString &text)
{
    QStringList found;
    auto matches = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (matches.hasNext())
        found << matches.next().captured();
    found.sort();
    return found;
}

QStringList markup(const QString &text)
{
    QStringList found;
    auto matches = QRegularExpression(QStringLiteral("</?(?:h\\d|br|b|i|p|a|img)\\b[^>]*>")).globalMatch(text);
    while (matches.hasNext())
        found << matches.next().captured();
    return found;
}

// The number of accelerator marks; && is a plain ampersand.
int accelerators(QString text)
{
    return text.remove(QStringLiteral("&&")).count(QLatin1Char('&'));
}

QString describe(const QString &context, const QString &source, const QString &problem)
{
    return QStringLiteral("%1 \"%2\": %3").arg(context, source, problem);
}
}

void TestTranslations::initTestCase()
{
    QVERIFY(folder.isValid());
    QVERIFY(enet_initialize() == 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    TestSettings::use(folder.filePath(QStringLiteral("settings")));
}

QStringList TestTranslations::problems(const QStringList &sources, const QString &tsFile)
{
    const QString updated = folder.filePath(QFileInfo(tsFile).fileName());
    QFile::remove(updated);
    if (!QFile::copy(tsFile, updated))
        return {QStringLiteral("%1 cannot be read").arg(tsFile)};
    QProcess lupdate;
    lupdate.start(QStringLiteral(CHOMPO_LUPDATE_PROGRAM),
                  QStringList{QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none")} + sources
                      + QStringList{QStringLiteral("-ts"), updated});
    if (!lupdate.waitForFinished(60000) || lupdate.exitStatus() != QProcess::NormalExit || lupdate.exitCode() != 0)
        return {QStringLiteral("lupdate failed: %1").arg(QString::fromLocal8Bit(lupdate.readAllStandardError()))};

    QFile file(updated);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("%1 cannot be read").arg(updated)};
    QStringList found;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            const QString translation = xml.readElementText();
            if (type == QLatin1String("unfinished"))
                found << describe(context, source, QStringLiteral("not translated"));
            else if (type == QLatin1String("vanished") || type == QLatin1String("obsolete"))
                found << describe(context, source, QStringLiteral("no longer in the sources"));
            else if (translation.isEmpty())
                found << describe(context, source, QStringLiteral("empty translation"));
            else if (placeholders(translation) != placeholders(source))
                found << describe(context, source, QStringLiteral("other placeholders in \"%1\"").arg(translation));
            else if (markup(translation) != markup(source))
                found << describe(context, source, QStringLiteral("other markup in \"%1\"").arg(translation));
            else if (accelerators(translation) != accelerators(source))
                found << describe(context, source, QStringLiteral("other accelerators in \"%1\"").arg(translation));
        }
    }
    if (xml.hasError())
        found << QStringLiteral("%1: %2").arg(tsFile, xml.errorString());
    return found;
}

void TestTranslations::everyTextTranslated_data()
{
    QTest::addColumn<QString>("language");
    for (const QString &language : QStringLiteral(CHOMPO_LANGUAGES).split(QLatin1Char(' ')))
        QTest::newRow(qPrintable(language)) << language;
}

void TestTranslations::everyTextTranslated()
{
    QFETCH(QString, language);
    // What update_translations reads: the client, and the messages the scene
    // shows over the maze.
    const QStringList sources{
        sourceFolder(), qEnvironmentVariable("CHOMPO_SOURCE_DIR") + QStringLiteral("/common/model/sceneholder.cpp")};
    const QStringList found = problems(sources, shippedFile(language));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// The check sees a text added to the sources: one the translators have,
// one they do not have yet.
void TestTranslations::newTextWithoutTranslationFails()
{
    QTemporaryDir sources;
    QVERIFY(sources.isValid());
    QFile code(sources.filePath(QStringLiteral("added.cpp")));
    QVERIFY(code.open(QIODevice::WriteOnly));
    code.write("#include <QCoreApplication>\n"
               "QString known() { return QCoreApplication::translate(\"Client\", \"&File\"); }\n"
               "QString added() { return QCoreApplication::translate(\"Client\", \"A text nobody translated\"); }\n");
    code.close();
    const QStringList found = problems({sources.path()}, shippedFile(QStringLiteral("de")));
    QVERIFY(found.contains(QStringLiteral("Client \"A text nobody translated\": not translated")));
    QVERIFY(!found.contains(QStringLiteral("Client \"&File\": no longer in the sources")));
    QVERIFY(found.contains(QStringLiteral("Client \"E&xit\": no longer in the sources")));
}

void TestTranslations::windowInGerman()
{
    QVERIFY(installTranslations(QStringLiteral("de_CH")));
    AudioManager::instance();
    Client client;
    QStringList menus;
    for (const QAction *action : client.menuBar()->actions())
        menus << action->text();
    QCOMPARE(menus, (QStringList{"&Datei", "&Ansicht", "&Wiedergabe", "&Hilfe", "Ü&ber"}));
    const auto buttons = client.findChild<StartPanel *>()->findChildren<QPushButton *>();
    QVERIFY(!buttons.isEmpty());
    QCOMPARE(buttons.first()->text(), QStringLiteral("Neues Spiel…"));

    // The messages over the maze as well.
    SceneHolder scene;
    scene.showWaitingForPlayers();
    QStringList shown;
    for (QGraphicsItem *item : scene.items()) {
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item))
            shown << text->toPlainText().trimmed();
    }
    QCOMPARE(shown, QStringList{QStringLiteral("Warten auf weitere Spieler…")});
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
