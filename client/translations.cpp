// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Where the build puts the compiled translations, chompo_de.qm and so on.
const QString TranslationFolder = QStringLiteral(":/translations");

bool installFor(const QLocale &locale)
{
    auto *client = new QTranslator(QCoreApplication::instance());
    if (!client->load(locale, QStringLiteral("chompo"), QStringLiteral("_"), TranslationFolder)) {
        delete client;
        return false;
    }
    QCoreApplication::installTranslator(client);
    // The toolkit's own texts, where the system has them installed.
    auto *toolkit = new QTranslator(QCoreApplication::instance());
    if (toolkit->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
    return true;
}
}

// The translations live in the client's static library, whose resources
// the linker keeps only when they are asked for by name; the name must not
// be inside a namespace.
static void initResources()
{
    Q_INIT_RESOURCE(translations);
}

bool installTranslations(const QString &language)
{
    initResources();
    const QLocale locale = language.isEmpty() ? QLocale::system() : QLocale(language);
    // Each of the player's languages in turn, so that one who puts English
    // before German keeps the English texts.
    for (const QString &name : locale.uiLanguages()) {
        const QLocale candidate(name);
        if (candidate.language() == QLocale::English || candidate.language() == QLocale::C)
            return false;
        if (installFor(candidate))
            return true;
    }
    return false;
}
