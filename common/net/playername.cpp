#include "net/playername.h"

#include <QVector>

QString cleanPlayerName(const QString &text)
{
    QString printable;
    const QVector<uint> codePoints = text.toUcs4();
    for (uint codePoint : codePoints) {
        // Control and format characters (direction overrides among them)
        // could garble what others see.
        if (QChar::isPrint(codePoint) || QChar::isSpace(codePoint))
            printable += QString::fromUcs4(&codePoint, 1);
    }
    const QVector<uint> cleaned = printable.simplified().toUcs4();
    return QString::fromUcs4(cleaned.constData(), qMin(cleaned.size(), MaxPlayerNameLength));
}

QString uniquePlayerName(const QString &name, const QStringList &taken)
{
    if (!taken.contains(name))
        return name;
    for (int number = 2;; ++number) {
        const QString suffix = QStringLiteral(" %1").arg(number);
        const QVector<uint> base = name.toUcs4();
        const int room = MaxPlayerNameLength - suffix.size();
        const QString candidate = QString::fromUcs4(base.constData(), qMin(base.size(), room)).trimmed() + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}
