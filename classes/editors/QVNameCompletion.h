#pragma once

#include <QString>
#include <QStringList>

// The completions the editors' token fields offer for a typed name, in three passes over the
// candidates, each taking its matches out before the next: names that begin with the text exactly,
// names that begin with it ignoring case and accents, names that contain it ignoring case and
// accents. Names already chosen in the field are offered no more.
class QVNameCompletion
{
public:
    QVNameCompletion() = delete;

    // The candidates without the names already chosen (a field's committed tokens; the text being
    // typed is not one of them).
    static QStringList unchosen(QStringList candidates, const QStringList &chosen);
    // The unchosen candidates that match `typed`, the three passes' matches in that order.
    // `selectedIndex` (may be null) becomes 0 when the first pass found a name and is left alone
    // otherwise.
    static QStringList matches(QStringList candidates, const QString &typed, qint64 *selectedIndex,
                               const QStringList &chosen = {});
    // The text compared ignoring case and accents: decomposed (NFD), marks dropped, case folded.
    static QString folded(const QString &text);
};
