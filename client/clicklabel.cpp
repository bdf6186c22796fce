// SPDX-License-Identifier: GPL-3.0-or-later
#include "clicklabel.h"

ClickLabel::ClickLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *)
{
    emit clicked();
}
