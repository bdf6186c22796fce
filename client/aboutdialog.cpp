// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutdialog.h"

#include "model/color.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSysInfo>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("About Chompo"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *label = new QLabel(aboutText());
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    layout->addWidget(label, 0, 1, 4, 4);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal);
    layout->addWidget(buttons, 4, 0, 1, 5);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString AboutDialog::aboutText()
{
    QString figures;
    for (int seat = 0; seat < playerColorCount(); ++seat)
        figures += QStringLiteral("<img src=\":/actor%1icon\"/>").arg(colorIndex(playerColors[seat]) + 1);

    return tr("<h3>Multiplayer Chompo %1</h3>").arg(figures)
        + tr("A maze-chase game for one, three or four players over the network. "
             "Eat the points, and the figure your colour may eat, before the one "
             "that may eat you catches you.")
        + QStringLiteral("<br/><br/>")
        + tr("Chompo is free software: you may share and change it under the terms of the "
             "GNU General Public License, version 3 or (at your choice) any later version. "
             "It comes with no warranty.")
        + QStringLiteral("<br/><br/>")
        + tr("Developed using Qt %2 (%3 bit)<br/>").arg(QStringLiteral(QT_VERSION_STR)).arg(QSysInfo::WordSize);
}
