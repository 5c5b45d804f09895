#include "QVHttpRequestOperation.h"

#include <QRegularExpression>
#include <QStringDecoder>

QString QVHttpRequestOperation::responseString() const
{
    static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QString contentType = QString::fromLatin1(responseHeader("Content-Type"));
    const QRegularExpressionMatch match = charsetPattern.match(contentType);
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(m_responseData);
    }
    return QString::fromUtf8(m_responseData);
}

void QVHttpRequestOperation::finish(QNetworkReply *reply, const QByteArray &data, bool timedOut)
{
    m_finished = true;
    m_timedOut = timedOut;
    m_responseData = data;
    m_statusCode = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    if (reply) {
        for (const auto &pair : reply->rawHeaderPairs())
            m_responseHeaders.insert(pair.first.toLower(), pair.second);
    }
    if (timedOut) {
        m_statusCode = 0;
        m_error = QNetworkReply::TimeoutError;
        m_errorString = QStringLiteral("The request timed out.");
    } else if (m_statusCode == 0) {
        m_error = reply && reply->error() != QNetworkReply::NoError ? reply->error() : QNetworkReply::UnknownNetworkError;
        m_errorString = reply ? reply->errorString() : QStringLiteral("No reply.");
    } else if (isAcceptableStatus(m_statusCode)) {
        m_error = QNetworkReply::NoError;
        m_errorString.clear();
    } else {
        m_error = reply && reply->error() != QNetworkReply::NoError ? reply->error() : QNetworkReply::UnknownServerError;
        m_errorString = QStringLiteral("Request failed: unacceptable status %1").arg(m_statusCode);
    }
}
