#pragma once

#include "GuideTip.h"
#include "QVGuideThemesFile.h"

#include <QList>
#include <QStringList>

// The collection triggers as the editor shows them: the stored live triggers in store order,
// and at most one new, unsaved trigger (no uuid) at the end. Every change goes through the
// trigger rule service and is checked against the stored row first, so an older copy never
// overwrites what a sync stored meanwhile and a trigger deleted meanwhile never comes back.
class QVGuideThemeList
{
public:
    // What ending an edit did.
    enum class EditResult {
        Unchanged,   // same text, or empty for a stored trigger: nothing written
        Saved,
        Dropped,     // a new trigger left empty: gone from the list
        Stale,       // the stored row changed or went meanwhile: nothing written, list re-read
        Failed,      // the store refused: nothing written
    };
    // What an import did. Refused and Failed change neither the list nor the store.
    enum class ImportResult { Imported, Refused, Failed };

    // Re-reads the stored live triggers (a new unsaved trigger is dropped).
    void reload();
    // Re-reads the stored live triggers but keeps `kept`, one of the list's (the trigger being
    // typed): a stored one as the list holds it, in its stored place (in its old place, clamped,
    // when it is gone from the store), so the end of its edit still finds a change made
    // meanwhile; a new one at the end. Answers its index, -1 when it is not in the list.
    qsizetype reloadKeeping(const GuideTipPtr &kept);

    const QList<GuideTipPtr> &themes() const { return m_themes; }
    qsizetype count() const { return m_themes.size(); }
    QStringList contents() const;
    // Whether the last trigger is new (not stored yet).
    bool hasNewTheme() const;

    // Appends a new, empty trigger (not stored) and answers its index.
    qsizetype appendNewTheme();
    // The end of an edit of the trigger at `index` with the typed `text` (trimmed here).
    EditResult endEditing(qsizetype index, const QString &text);
    // Removes the trigger at `index`: a stored one is deleted through the rule service (its
    // current stored copy); true when it is gone from the list.
    bool remove(qsizetype index);

    // Imports the file's lines: appended (the total may not pass 50) or replacing the list (at
    // least one line). All lines are stored, and in replace mode the old triggers deleted
    // afterwards, in one transaction: on any failure nothing is kept. The list is re-read.
    ImportResult importLines(const QStringList &lines, bool append);
    ImportResult importFile(const QString &path, bool append);
    // Writes the triggers' contents to the file; false when it could not be written.
    bool exportFile(const QString &path) const;

private:
    // The stored copy of `theme` when it still is what the list shows, else null.
    GuideTipPtr currentStoredCopy(const GuideTip &theme) const;

    QList<GuideTipPtr> m_themes;
};
