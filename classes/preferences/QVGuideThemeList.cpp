/*
 * Keeps a list of triggers in memory in step with the database while they are edited. The list is
 * what reload last read, plus any trigger not yet saved, which has a blank uuid. Before a stored
 * trigger is written or deleted it is read again, so that older text does not replace newer.
 * Writes go through QVBizGuideTip, and an import wraps its own in one transaction. Without a
 * current database, reload leaves the list empty.
 */
#include "QVGuideThemeList.h"

#include "QVBizGuideTip.h"
#include "QVDBGuideTip.h"
#include "QVDatabase.h"
#include "QVOperationTransaction.h"
#include "QVStringHelpers.h"

void QVGuideThemeList::reload()
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    m_themes = db ? db->dbGuideTip().findAll() : QList<GuideTipPtr>();
}

// Answers the new index of `kept`, or -1 if it was not in the list. An unsaved one goes to the
// end, where hasNewTheme looks for it. A stored one takes the place of the fresh copy and keeps
// its older `updated` value, so endEditing can still notice a newer row. If its row is gone it
// returns near its old place: old index 5 in a list of 3 gives 3.
qsizetype QVGuideThemeList::reloadKeeping(const GuideTipPtr &kept)
{
    const qsizetype old = kept ? m_themes.indexOf(kept) : -1;
    reload();
    if (old < 0)
        return -1;
    if (isBlank(kept->uuid())) {
        m_themes.append(kept);
        return m_themes.size() - 1;
    }
    for (qsizetype i = 0; i < m_themes.size(); ++i) {
        if (m_themes.at(i)->uuid() == kept->uuid()) {
            m_themes[i] = kept;
            return i;
        }
    }
    const qsizetype place = qMin(old, m_themes.size());
    m_themes.insert(place, kept);
    return place;
}

QStringList QVGuideThemeList::contents() const
{
    QStringList contents;
    for (const GuideTipPtr &theme : m_themes)
        contents << theme->content();
    return contents;
}

bool QVGuideThemeList::hasNewTheme() const
{
    return !m_themes.isEmpty() && isBlank(m_themes.last()->uuid());
}

qsizetype QVGuideThemeList::appendNewTheme()
{
    m_themes.append(std::make_shared<GuideTip>());
    return m_themes.size() - 1;
}

GuideTipPtr QVGuideThemeList::currentStoredCopy(const GuideTip &theme) const
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db || isBlank(theme.uuid()))
        return nullptr;
    GuideTipPtr stored = db->dbGuideTip().findById(theme.uuid());
    if (!stored || stored->deleted().isValid())
        return nullptr;
    // Time and text are both compared, so a change that left one of them equal is still noticed.
    if (stored->updated() != theme.updated() || stored->content() != theme.content())
        return nullptr;
    return stored;
}

// Blank text drops a new trigger but leaves a stored one as it was, and "abc" typed with spaces
// around it counts as unchanged on a trigger "abc". After Dropped or Stale the caller's indexes no
// longer hold.
QVGuideThemeList::EditResult QVGuideThemeList::endEditing(qsizetype index, const QString &text)
{
    if (index < 0 || index >= m_themes.size())
        return EditResult::Unchanged;
    const GuideTipPtr theme = m_themes.at(index);
    const QString trimmed = stringByTrimWhiteSpaceAndNewLine(text);
    const bool isNew = isBlank(theme->uuid());
    if (trimmed.isEmpty() && isNew) {
        m_themes.removeAt(index);
        return EditResult::Dropped;
    }
    if (trimmed.isEmpty() || trimmed == theme->content())
        return EditResult::Unchanged;
    GuideTipPtr changed;
    if (isNew) {
        // A fresh object is saved, so after a failure the list's entry is still the unsaved one.
        changed = std::make_shared<GuideTip>();
    } else {
        changed = currentStoredCopy(*theme);
        if (!changed) {
            reload();
            return EditResult::Stale;
        }
    }
    changed->setContent(trimmed);
    if (!QVBizGuideTip::sharedInstance().saveGuideTip(changed))
        return EditResult::Failed;
    // The row as stored, so the next check compares like with like.
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    const GuideTipPtr stored = db ? db->dbGuideTip().findById(changed->uuid()) : nullptr;
    m_themes[index] = stored ? stored : changed;
    return EditResult::Saved;
}

bool QVGuideThemeList::remove(qsizetype index)
{
    if (index < 0 || index >= m_themes.size())
        return false;
    const GuideTipPtr theme = m_themes.at(index);
    if (!isBlank(theme->uuid())) {
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        const GuideTipPtr stored = db ? db->dbGuideTip().findById(theme->uuid()) : nullptr;
        // Deleted meanwhile: nothing left to delete. Otherwise the stored copy is deleted, so no
        // older text is written with the mark.
        if (stored && !stored->deleted().isValid() && !QVBizGuideTip::sharedInstance().deleteGuideTip(stored))
            return false;
    }
    m_themes.removeAt(index);
    return true;
}

QVGuideThemeList::ImportResult QVGuideThemeList::importLines(const QStringList &lines, bool append)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return ImportResult::Failed;
    // Removes unsaved entries from the list, so the limit below counts stored triggers.
    reload();
    // Replacing with no lines is refused, as it would just delete the old triggers; appending none
    // passes.
    if (append ? m_themes.size() + lines.size() > QVGuideThemesFile::maximumCount
               : lines.isEmpty() || lines.size() > QVGuideThemesFile::maximumCount)
        return ImportResult::Refused;
    const QList<GuideTipPtr> old = m_themes;
    // Spans both loops, which stop at the first failure. Commit is tried only if each save and
    // delete went through, and its own result decides too.
    QVOperationTransaction transaction;
    bool stored = transaction.isActive();
    for (qsizetype i = 0; stored && i < lines.size(); ++i) {
        auto theme = std::make_shared<GuideTip>();
        theme->setContent(lines.at(i));
        stored = QVBizGuideTip::sharedInstance().saveGuideTip(theme);
    }
    if (!append)
        for (qsizetype i = 0; stored && i < old.size(); ++i)
            stored = QVBizGuideTip::sharedInstance().deleteGuideTip(old.at(i));
    if (stored)
        stored = transaction.commit();
    else
        transaction.rollback();
    reload();
    return stored ? ImportResult::Imported : ImportResult::Failed;
}

QVGuideThemeList::ImportResult QVGuideThemeList::importFile(const QString &path, bool append)
{
    const QVGuideThemesFile::Lines file = QVGuideThemesFile::read(path);
    if (file.refusal != QVGuideThemesFile::Refusal::None)
        return ImportResult::Refused;
    return importLines(file.lines, append);
}

bool QVGuideThemeList::exportFile(const QString &path) const
{
    QStringList contents;
    // Unsaved entries are left out here, while contents() includes them.
    for (const GuideTipPtr &theme : m_themes)
        if (!isBlank(theme->uuid()))
            contents << theme->content();
    return QVGuideThemesFile::write(path, contents);
}
