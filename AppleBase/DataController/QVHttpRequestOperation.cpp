/*
 * Turns an ended network reply into the stored outcome of a request and answers questions about
 * it. finish() must run first: it settles status, error, headers and body together, and noReply()
 * and responseString() only read those fields. Status 0 stands for no usable answer, and noReply()
 * gives a reason only then.
 */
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
        // A charset name the decoder doesn't know makes it invalid, and the text then falls
        // through to UTF-8.
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(m_responseData);
    }
    return QString::fromUtf8(m_responseData);
}

QString QVReplyExcerpt(const QByteArray &body)
{
    // Counts bytes, not characters: a 301-byte body is cut to 300 and marked with its full size.
    constexpr qsizetype limit = 300;
    if (body.size() <= limit)
        return QString::fromUtf8(body);
    return QStringLiteral("%1… (%2 bytes)").arg(QString::fromUtf8(body.left(limit)), QString::number(body.size()));
}

QVNoReply QVHttpRequestOperation::noReply() const
{
    // A 500 has an error but also a status, so it yields None here.
    if (!m_finished || m_statusCode != 0 || m_error == QNetworkReply::NoError)
        return QVNoReply::None;
    if (m_timedOut || m_error == QNetworkReply::TimeoutError)
        return QVNoReply::TimedOut;
    if (m_tooLarge)
        return QVNoReply::TooLarge;
    if (m_error == QNetworkReply::ConnectionRefusedError)
        return QVNoReply::ConnectionRefused;
    if (m_certificateRefused)
        return QVNoReply::CertificateRefused;
    return QVNoReply::NetworkFailure;
}

void QVHttpRequestOperation::finish(QNetworkReply *reply, const QByteArray &data, Ending ending, bool certificateRefused)
{
    const bool timedOut = ending == Ending::TimedOut;
    m_finished = true;
    m_timedOut = timedOut;
    m_tooLarge = ending == Ending::TooLarge;
    m_certificateRefused = certificateRefused;
    m_responseData = m_tooLarge ? QByteArray() : data;
    // Without a status attribute toInt() gives 0, which leads to the no-reply branch below.
    m_statusCode = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    if (reply) {
        for (const auto &pair : reply->rawHeaderPairs())
            m_responseHeaders.insert(pair.first.toLower(), pair.second);
    }
    if (timedOut) {
        // Drops a status that arrived before the time ran out, since noReply() needs 0 to report
        // the time-out.
        m_statusCode = 0;
        m_error = QNetworkReply::TimeoutError;
        m_errorString = QStringLiteral("The request timed out.");
    } else if (m_tooLarge) {
        // Nothing of a cut reply is kept, whatever its status said.
        m_statusCode = 0;
        m_error = QNetworkReply::UnknownContentError;
        m_errorString = QStringLiteral("The reply was larger than %1 bytes.").arg(m_maxReplyBytes);
    } else if (m_statusCode == 0) {
        m_error = reply && reply->error() != QNetworkReply::NoError ? reply->error() : QNetworkReply::UnknownNetworkError;
        m_errorString = reply ? reply->errorString() : QStringLiteral("No reply.");
    } else if (isAcceptableStatus(m_statusCode)) {
        // Clears the error Qt sets for a 4xx, so a 404 counts as an answer.
        m_error = QNetworkReply::NoError;
        m_errorString.clear();
    } else {
        // An unfollowed 301 can carry NoError; the substitute keeps failed() true.
        m_error = reply && reply->error() != QNetworkReply::NoError ? reply->error() : QNetworkReply::UnknownServerError;
        m_errorString = QStringLiteral("Request failed: unacceptable status %1").arg(m_statusCode);
    }
}
