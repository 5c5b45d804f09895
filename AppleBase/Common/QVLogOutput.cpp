#include "QVLogOutput.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<QVLogConsoleWriter> g_consoleWriter{nullptr};
}

void QVLogSetConsoleWriter(QVLogConsoleWriter writer)
{
    g_consoleWriter.store(writer);
}

void QVLogWriteConsole(const QString &text)
{
    // One line however many the message has, and never more than a terminal line or two.
    constexpr qsizetype kMaxConsoleChars = 400;
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    line.replace(QLatin1Char('\n'), QLatin1String(" | "));
    line.replace(QLatin1Char('\r'), QLatin1String(" | "));
    if (line.size() > kMaxConsoleChars)
        line = line.left(kMaxConsoleChars) + QStringLiteral("...");
    const QByteArray utf8Line = (line + QLatin1Char('\n')).toUtf8();
    if (const QVLogConsoleWriter writer = g_consoleWriter.load()) {
        writer(utf8Line);
        return;
    }
    // The line is data, never a format.
    std::fwrite(utf8Line.constData(), 1, size_t(utf8Line.size()), stderr);
}

QString QVLogShortFunctionName(const char *signature)
{
    QString text = QString::fromUtf8(signature);
    text.remove(QStringLiteral("(anonymous namespace)::"));
    text.remove(QStringLiteral("{anonymous}::"));
    // The name ends at the first parenthesis outside template arguments ("operator()" aside).
    qsizetype end = -1;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>') && depth > 0)
            --depth;
        else if (c == QLatin1Char('(') && depth == 0) {
            if (i >= 8 && text.mid(i - 8, 8) == QLatin1String("operator") && text.mid(i, 2) == QLatin1String("()")) {
                ++i;
                continue;
            }
            end = i;
            break;
        }
    }
    const QString head = end < 0 ? text : text.left(end);
    // The return type and specifiers stand before the last blank outside template arguments.
    qsizetype start = 0;
    depth = 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        const QChar c = head.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>') && depth > 0)
            --depth;
        else if (c == QLatin1Char(' ') && depth == 0)
            start = i + 1;
    }
    QString name = head.mid(start);
    while (name.startsWith(QLatin1Char('*')) || name.startsWith(QLatin1Char('&')))
        name.remove(0, 1);
    return name.isEmpty() ? text : name;
}
