/*
 * Renders a task's comments as one plain text in the order given, naming each author by comparing
 * ids with the signed-in user and then asking QVBizTask for a contact.
 */
#include "QVCommentNotes.h"

#include "Contact.h"
#include "QVBizTask.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVSettings.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"

QString QVFormatCommentsForNotes(const QList<TaskCommentPtr> &comments)
{
    const QString userId = QVUserAccount::currentAccount().userId();
    if (isEmptyString(userId)) {
        QVLogError(QStringLiteral("fatal: current without user id"));
        return QString();
    }
    const QString headerPattern = QVSettings::getDateFormatYearMonthDayHourMinute();
    QString notes = QStringLiteral("");
    bool first = true;
    for (const std::shared_ptr<TaskComment> &comment : comments) {
        // A null entry is logged and skipped, and since the first flag is left alone, it adds no
        // separator either.
        if (!QVLogCheckError(comment != nullptr))
            continue;
        QString author;
        if (comment->author() == userId) {
            author = QVLocalizedString(lskey_me);
        } else if (const ContactPtr contact = QVBizTask::contactOfUserUUID(comment->author(), comment->authorEmail())) {
            author = contact->representedName();
        }
        // Catches both an author without a contact and a contact whose represented name is empty,
        // so a header line has a name in either case.
        if (isEmptyString(author))
            author = QVLocalizedString(lskey_unknown_contact);
        const QString header = QVStringWithFormat(QStringLiteral("%@  %@"),
                                                  {QVariant(author), QVariant(comment->created().stringWithFormat(headerPattern))});
        if (!first)
            notes += QStringLiteral("\n\n");
        notes += comment->content() + QLatin1Char('\n') + header;
        first = false;
    }
    return notes;
}
