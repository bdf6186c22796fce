// SPDX-License-Identifier: GPL-3.0-or-later
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString programFolder()
{
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    // CHOMPO_PRIVATE_FOLDER is the private folder as seen from the installed
    // programs' folder; the build tree has none.
    const QString privateFolder = QDir::cleanPath(executableFolder.filePath(QStringLiteral(CHOMPO_PRIVATE_FOLDER)));
    if (QFileInfo(privateFolder).isDir())
        return privateFolder;
    return executableFolder.absolutePath();
}

QString serverProgramPath()
{
    return QDir(programFolder()).filePath(QStringLiteral("server"));
}
