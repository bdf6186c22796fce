#include "connectdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "playernamefield.h"

ConnectDialog::ConnectDialog(const QStringList &history, QWidget *parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowTitle(tr("Connect"));

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(tr("Server address:")), 0, 0);

    auto *servers = new QComboBox;
    servers->setEditable(true);
    servers->setInsertPolicy(QComboBox::InsertAtTop);
    servers->addItems(history);
    layout->addWidget(servers, 0, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    layout->addWidget(buttons, 4, 0, 1, 5);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &ConnectDialog::submitted);
}

QString ConnectDialog::serverText() const
{
    return comboBox()->currentText();
}

void ConnectDialog::offer(const QString &text)
{
    QComboBox *servers = comboBox();
    int index = servers->findText(text);
    if (index < 0) {
        servers->insertItem(0, text);
        index = 0;
    }
    servers->setCurrentIndex(index);
}

void ConnectDialog::askName(const QString &name)
{
    auto *grid = static_cast<QGridLayout *>(layout());
    nameField = new PlayerNameField(name);
    grid->addWidget(new QLabel(tr("Your name:")), 1, 0);
    grid->addWidget(nameField, 1, 1);
}

QString ConnectDialog::playerName() const
{
    return nameField ? nameField->name() : QString();
}

QComboBox *ConnectDialog::comboBox() const
{
    auto *grid = static_cast<QGridLayout *>(layout());
    return static_cast<QComboBox *>(grid->itemAtPosition(0, 1)->widget());
}
