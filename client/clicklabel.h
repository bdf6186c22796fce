// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLICKLABEL_H
#define CLICKLABEL_H

#include <QLabel>

// A label that reports a release of any mouse button over it as a click.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

#endif // CLICKLABEL_H
