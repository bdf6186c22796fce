// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RESULTSSCREEN_H
#define RESULTSSCREEN_H

#include <QFrame>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class ScoreModel;

// The end of a game: the verdict, the winner's figure celebrating, and
// every seat's place, name, total and rounds won, best first. "Play Again"
// shows only where a new game can be had; "Leave" always.
class ResultsScreen : public QFrame
{
    Q_OBJECT

public:
    explicit ResultsScreen(QWidget *parent = nullptr);

    // Shows the final scores; every seat with the best total celebrates.
    void showResults(const ScoreModel &scores);
    void setPlayAgainOffered(bool offered);

    // "1st" to "4th".
    static QString placeText(int place);

signals:
    void playAgainRequested();
    void leaveRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Every part in the screen's font, the verdict larger.
    void fitParts();
    void scaleTitle();
    void clearRows();

    QLabel *title;
    QHBoxLayout *figureRow;
    QGridLayout *table;
    QPushButton *playAgainButton;
    QPushButton *leaveButton;
};

#endif // RESULTSSCREEN_H
