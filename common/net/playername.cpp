// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/playername.h"

#include <QVector>

#include <iterator>

namespace {

constexpr quint8 Utf8ContinuationMask = 0xC0;
constexpr quint8 Utf8Continuation = 0x80;

struct CellRange {
    uint first;
    uint last;
    int cells;
};

// Characters wider than a Latin letter, in ascending order: the wide and
// full-width ranges of East Asian scripts and the emoji take two cells; the
// word ligatures of Arabic and the cuneiform signs are drawn several letters
// wide, the Bismillah ligature as wide as a whole name of letters.
constexpr CellRange WideRanges[] = {
    {0x1100, 0x115F, 2},   {0x231A, 0x231B, 2},   {0x2329, 0x232A, 2},   {0x23E9, 0x23EC, 2},   {0x23F0, 0x23F0, 2},
    {0x23F3, 0x23F3, 2},   {0x25FD, 0x25FE, 2},   {0x2614, 0x2615, 2},   {0x2648, 0x2653, 2},   {0x267F, 0x267F, 2},
    {0x2693, 0x2693, 2},   {0x26A1, 0x26A1, 2},   {0x26AA, 0x26AB, 2},   {0x26BD, 0x26BE, 2},   {0x26C4, 0x26C5, 2},
    {0x26CE, 0x26CE, 2},   {0x26D4, 0x26D4, 2},   {0x26EA, 0x26EA, 2},   {0x26F2, 0x26F5, 2},   {0x26FA, 0x26FD, 2},
    {0x2705, 0x2705, 2},   {0x270A, 0x270B, 2},   {0x2728, 0x2728, 2},   {0x274C, 0x274C, 2},   {0x274E, 0x274E, 2},
    {0x2753, 0x2755, 2},   {0x2757, 0x2757, 2},   {0x2795, 0x2797, 2},   {0x27B0, 0x27B0, 2},   {0x27BF, 0x27BF, 2},
    {0x2B1B, 0x2B1C, 2},   {0x2B50, 0x2B50, 2},   {0x2B55, 0x2B55, 2},   {0x2E3A, 0x2E3A, 2},   {0x2E3B, 0x2E3B, 3},
    {0x2E80, 0x303E, 2},   {0x3041, 0x33FF, 2},   {0x3400, 0x4DBF, 2},   {0x4E00, 0x9FFF, 2},   {0xA000, 0xA4CF, 2},
    {0xA960, 0xA97F, 2},   {0xAC00, 0xD7A3, 2},   {0xF900, 0xFAFF, 2},   {0xFDF0, 0xFDFC, 4},   {0xFDFD, 0xFDFD, 12},
    {0xFE10, 0xFE19, 2},   {0xFE30, 0xFE6F, 2},   {0xFF00, 0xFF60, 2},   {0xFFE0, 0xFFE6, 2},   {0x12000, 0x1254F, 3},
    {0x16FE0, 0x18AFF, 2}, {0x1B000, 0x1B2FF, 2}, {0x1F004, 0x1F004, 2}, {0x1F0CF, 0x1F0CF, 2}, {0x1F18E, 0x1F18E, 2},
    {0x1F191, 0x1F19A, 2}, {0x1F200, 0x1F251, 2}, {0x1F300, 0x1F64F, 2}, {0x1F680, 0x1F6FF, 2}, {0x1F7E0, 0x1F7EB, 2},
    {0x1F90C, 0x1F9FF, 2}, {0x1FA70, 0x1FAFF, 2}, {0x20000, 0x3FFFD, 2},
};

bool isMark(uint codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// The longest start of codePoints of at most maxLength characters and
// maxWidth cells.
QVector<uint> fitted(const QVector<uint> &codePoints, int maxLength, int maxWidth)
{
    QVector<uint> kept;
    int width = 0;
    for (uint codePoint : codePoints) {
        width += playerNameCellWidth(codePoint);
        if (kept.size() == maxLength || width > maxWidth)
            break;
        kept << codePoint;
    }
    return kept;
}

} // namespace

int playerNameCellWidth(uint codePoint)
{
    if (QChar::category(codePoint) == QChar::Mark_NonSpacing)
        return 0;
    const CellRange *range = std::begin(WideRanges);
    while (range != std::end(WideRanges) && range->last < codePoint)
        ++range;
    if (range != std::end(WideRanges) && range->first <= codePoint)
        return range->cells;
    return QChar::category(codePoint) == QChar::Mark_Enclosing ? 2 : 1;
}

QString cleanPlayerName(const QString &text)
{
    QString printable;
    const QVector<uint> codePoints = text.toUcs4();
    int marks = 0;
    bool afterCharacter = false;
    for (uint codePoint : codePoints) {
        // Control and format characters (direction overrides among them)
        // could garble what others see.
        if (!QChar::isPrint(codePoint) && !QChar::isSpace(codePoint))
            continue;
        // Marks stacked without end, or with nothing under them, grow a
        // score box in height or draw a placeholder.
        if (isMark(codePoint)) {
            if (!afterCharacter || marks == MaxMarksPerCharacter)
                continue;
            ++marks;
        } else {
            marks = 0;
            afterCharacter = !QChar::isSpace(codePoint);
        }
        printable += QString::fromUcs4(&codePoint, 1);
    }
    const QVector<uint> cleaned = fitted(printable.simplified().toUcs4(), MaxPlayerNameLength, MaxPlayerNameWidth);
    return QString::fromUcs4(cleaned.constData(), cleaned.size());
}

std::string boundReceivedName(const std::string &received)
{
    if (received.size() <= static_cast<size_t>(MaxReceivedNameBytes))
        return received;
    size_t end = MaxReceivedNameBytes;
    while (end > 0 && (static_cast<quint8>(received[end]) & Utf8ContinuationMask) == Utf8Continuation)
        --end;
    return received.substr(0, end);
}

QString uniquePlayerName(const QString &name, const QStringList &taken)
{
    if (!taken.contains(name))
        return name;
    for (int number = 2;; ++number) {
        const QString suffix = QStringLiteral(" %1").arg(number);
        // The suffix takes one cell per character.
        const QVector<uint> base
            = fitted(name.toUcs4(), MaxPlayerNameLength - suffix.size(), MaxPlayerNameWidth - suffix.size());
        const QString candidate = QString::fromUcs4(base.constData(), base.size()).trimmed() + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}
