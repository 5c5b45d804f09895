/*
 * Reads a task comment from its JSON dictionary, writes it back and renders it as one line of
 * text. The base class goes first in each direction and this class adds its own six keys, so a key
 * renamed in the reader must be renamed in the writer too.
 */
#include "TaskComment.h"

#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

QString textOrNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

bool TaskComment::initWithDictionay(const json &dict)
{
    // Leaves before any member here is touched when the base refuses the dictionary. The members
    // below are assigned directly, so loading does not pass through setField as the setters do.
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_author = stringForKey(dict, "author");
    m_authorEmail = stringForKey(dict, "author_email");
    m_taskId = stringForKey(dict, "task");
    const QString repeatNo = stringForKey(dict, "repeat_no");
    // An empty text becomes a null one, so "" and an unset repeat number are held alike.
    m_repeatNo = repeatNo.isEmpty() ? QString() : repeatNo;
    m_content = stringForKey(dict, "content");
    m_hidden = dateForKeyInMilliSeconds(dict, "hidden");
    return true;
}

json TaskComment::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "author", m_author);
    setUnCheckedObject(dict, "author_email", m_authorEmail);
    setUnCheckedObject(dict, "task", m_taskId);
    setUnCheckedObject(dict, "repeat_no", m_repeatNo);
    setUnCheckedObject(dict, "content", m_content);
    setDateInMilliSeconds(dict, "hidden", m_hidden);
    return dict;
}

QString TaskComment::description() const
{
    // The multi-argument arg() substitutes in one pass, so a "%1" typed in the content stays as it
    // is.
    return QStringLiteral("%1, taskId:%2, repeatNo:%3, author:%4, author_email:%5, content:%6, hidden:%7")
        .arg(QVObject::description(), textOrNull(m_taskId), textOrNull(m_repeatNo), textOrNull(m_author),
             textOrNull(m_authorEmail), textOrNull(m_content), m_hidden.description());
}
