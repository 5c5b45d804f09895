/*
 * Filters a list of candidate names against a typed text and puts the best matches first. Chosen
 * names go out first, then matches runs its passes over one shrinking list, comparing through
 * folded in the later ones.
 */
#include "QVNameCompletion.h"

#include <functional>

QString QVNameCompletion::folded(const QString &text)
{
    // Decomposing splits an accented letter into base letter and mark, so "É" loses its accent in
    // the loop and ends as "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (!c.isMark())
            plain += c;
    }
    return plain.toCaseFolded();
}

QStringList QVNameCompletion::unchosen(QStringList candidates, const QStringList &chosen)
{
    // The comparison is exact: a chosen "Work" takes out its duplicates too, but leaves "work".
    for (const QString &name : chosen)
        candidates.removeAll(name);
    return candidates;
}

QStringList QVNameCompletion::matches(QStringList candidates, const QString &typed, qint64 *selectedIndex,
                                      const QStringList &chosen)
{
    candidates = unchosen(std::move(candidates), chosen);
    const QString typedFolded = folded(typed);
    // Erasing each hit keeps a name from turning up again in a later pass.
    const auto pass = [&candidates](const std::function<bool(const QString &)> &test) {
        QStringList found;
        for (auto it = candidates.begin(); it != candidates.end();) {
            if (test(*it)) {
                found.append(*it);
                it = candidates.erase(it);
            } else {
                ++it;
            }
        }
        return found;
    };
    // For "An", the names "Joanna", "anna" and "Anna" come out as "Anna", "anna", "Joanna".
    const QStringList exact = pass([&typed](const QString &name) { return name.startsWith(typed); });
    const QStringList beginning = pass([&typedFolded](const QString &name) { return folded(name).startsWith(typedFolded); });
    const QStringList inside = pass([&typedFolded](const QString &name) { return folded(name).contains(typedFolded); });
    if (!exact.isEmpty() && selectedIndex)
        *selectedIndex = 0;
    return exact + beginning + inside;
}
