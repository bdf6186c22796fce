// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTTUNORALOG_H
#define TESTTUNORALOG_H

#include <QCoreApplication>
#include <QPluginLoader>
#include <QStringList>

// The calls the recording players of libtesttunora.so received since the
// last look. The loader hands back the instance the audio manager loaded.
inline QStringList takePluginLog()
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/libtesttunora.so"));
    QStringList log;
    QObject *root = loader.instance();
    if (root)
        QMetaObject::invokeMethod(root, "takeLog", Q_RETURN_ARG(QStringList, log));
    return log;
}

#endif // TESTTUNORALOG_H
