// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <QProcess>

// A process that the system ends when this program ends, however it ends,
// so that no child outlives a crashed or killed parent.
class ChildProcess : public QProcess
{
    Q_OBJECT

public:
    explicit ChildProcess(QObject *parent = nullptr);

protected:
    void setupChildProcess() override;

private:
    const qint64 parentId;
};

#endif // CHILDPROCESS_H
