#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The quick-add line's completion of the parser's markers: after " ^" the date words, after " @"
// the contexts, after " #" the projects, after " !" the priorities and after " &" the tags. Pure
// functions over the names in use, so a table of texts and names checks them.
namespace QVSmartAddCompletion {

// The names each marker completes, without marker, in the order offered.
struct Names
{
    QStringList dates;        // dateList(today)
    QStringList contexts;     // the cached context names
    QStringList projects;     // the cached project names
    QStringList priorities;   // low, medium, high as localized
    QStringList tags;         // the tags' titles in table order
};
// The names of the signed-in user's store and the localized words, for today.
Names currentNames(const QDate &today);

// Today, tomorrow, then the names of the five weekdays after tomorrow, localized.
QStringList dateList(const QDate &today);

// A line whose first character is a marker character gets one blank before it, so that every
// marker in the line follows a blank; none when nothing changes.
std::optional<QString> withLeadingBlank(const QString &text);

struct Match
{
    int propertyLocation = 0;   // just after the marker whose candidates are listed
    QStringList list;           // the candidates, each without its marker
};
// The leftmost marker in the text up to the caret whose typed rest begins some of its names
// (case-sensitive); none when no marker does (the list closes).
std::optional<Match> analyze(const QString &textUpToCaret, const Names &names);

// The text Return inserts at the caret for a chosen entry: the entry's part not yet typed and a blank.
QString insertion(const QString &entry, int caret, int propertyLocation);

// The rows Up and Down select in a list of n rows: Up on the first goes to the last, Down on the
// last to the first.
int rowAbove(int row, int count);
int rowBelow(int row, int count);

} // namespace QVSmartAddCompletion
