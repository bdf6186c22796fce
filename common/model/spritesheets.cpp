// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/spritesheets.h"

#include <QHash>
#include <QPair>

#include <cmath>

namespace {

// A scale a rounding error above a zoom still fits it.
constexpr qreal ScaleSlack = 0.01;

QHash<qint64, QString> &sheetNames()
{
    static QHash<qint64, QString> names;
    return names;
}

QHash<QPair<qint64, int>, QPixmap> &zoomedSheets()
{
    static QHash<QPair<qint64, int>, QPixmap> sheets;
    return sheets;
}

} // namespace

int SpriteSheets::zoomFor(qreal devicePixelRatio, qreal mazeScale)
{
    const qreal pixelsPerUnit = devicePixelRatio * mazeScale;
    int zoom = 1;
    while (zoom < MaxZoom && pixelsPerUnit > zoom + ScaleSlack)
        zoom *= 2;
    return zoom;
}

QPixmap SpriteSheets::load(const QString &name)
{
    const QPixmap sheet(QStringLiteral(":/") + name);
    sheetNames().insert(sheet.cacheKey(), name);
    return sheet;
}

QPixmap SpriteSheets::atZoom(const QPixmap &sheet, int zoom)
{
    if (zoom <= 1)
        return sheet;
    const auto key = qMakePair(sheet.cacheKey(), zoom);
    auto found = zoomedSheets().constFind(key);
    if (found == zoomedSheets().constEnd()) {
        const QString name = sheetNames().value(sheet.cacheKey());
        QPixmap zoomed;
        if (!name.isEmpty())
            zoomed = QPixmap(QStringLiteral(":/%1-x%2").arg(name).arg(zoom));
        // Only a copy of the same layout can stand in for the sheet.
        if (zoomed.size() != sheet.size() * zoom)
            zoomed = sheet;
        found = zoomedSheets().insert(key, zoomed);
    }
    return found.value();
}
