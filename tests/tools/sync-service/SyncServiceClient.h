#pragma once

// What the service's tests send and read over TLS: Basic credentials, one answer read off a
// socket, and a connection that writes pipelined requests without reading their answers.

#include <QByteArray>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QString>
#include <QSemaphore>
#include <QThread>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>

inline QByteArray basic(const QString &user, const QString &secret)
{
    return "Basic " + (user + QLatin1Char(':') + secret).toUtf8().toBase64();
}

// One HTTP answer read off a socket: status, header block and body.
struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;
    QString code() const
    {
        const nlohmann::json parsedBody = nlohmann::json::parse(body.toStdString(), nullptr, false);
        const auto it = parsedBody.is_object() ? parsedBody.find("code") : parsedBody.end();
        return it != parsedBody.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    }
};

// Reads one answer: its head, then as many body bytes as its "Content-Length" gives. Status 0
// when none came in time.
inline Answer readAnswer(QSslSocket &socket, QByteArray &buffer)
{
    Answer answer;
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray head = buffer.left(end);
            qint64 length = 0;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer.size() >= end + 4 + length) {
                answer.head = head;
                answer.status = head.mid(9, 3).toInt();
                answer.body = buffer.mid(end + 4, length);
                buffer.remove(0, end + 4 + length);
                return answer;
            }
        }
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(20000) && socket.bytesAvailable() == 0)
            return answer;
        buffer += socket.readAll();
    }
}

// A sign-in request of the credentials.
inline QByteArray signInRequest(const QString &user, const QString &secret)
{
    return "GET /api/4/users/login HTTP/1.1\r\nHost: localhost\r\nAuthorization: " + basic(user, secret) + "\r\n\r\n";
}

// Writes copies of `request` pipelined on one connection (made on the flood's own thread by
// `connect`) as fast as the service takes them, and never reads an answer; it stops writing once
// `limit` bytes are written, when nothing more went out for two seconds (the service reads no
// more and the system's buffers are full), or after a minute. The connection stays open until
// the flood goes.
class PipelinedFlood
{
public:
    using Connect = std::function<std::unique_ptr<QSslSocket>()>;
    PipelinedFlood(Connect connect, const QByteArray &request, qint64 limit)
    {
        m_thread.reset(QThread::create([this, connect = std::move(connect), request, limit] { run(connect, request, limit); }));
        m_thread->start();
    }
    ~PipelinedFlood()
    {
        m_stop = true;
        m_gone.release();
        m_thread->wait();
    }
    qint64 written() const { return m_written.load(); }
    // Whether the service still had the connection open when the flood stopped writing (or now,
    // while it writes).
    bool open() const { return m_open.load(); }
    bool stoppedWriting() const { return m_stoppedWriting.load(); }

private:
    void run(const Connect &connect, const QByteArray &request, qint64 limit)
    {
        const std::unique_ptr<QSslSocket> socket = connect();
        if (!socket) {
            m_stoppedWriting = true;
            return;
        }
        m_open = true;
        // Answers are not read: no more of them is taken off the system's buffers either.
        socket->setReadBufferSize(16 * 1024);
        QObject::connect(socket.get(), &QIODevice::bytesWritten, [this](qint64 bytes) { m_written += bytes; });
        const QByteArray chunk = request.repeated(std::max<qsizetype>(1, 64 * 1024 / request.size()));
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer quiet;
        quiet.start();
        qint64 seen = 0;
        const auto connected = [&socket] { return socket->state() == QAbstractSocket::ConnectedState; };
        while (!m_stop && m_written < limit && clock.elapsed() < 60000 && quiet.elapsed() < 2000 && connected()) {
            // No more than a chunk waits here, encrypted or not.
            if (socket->bytesToWrite() + socket->encryptedBytesToWrite() < chunk.size())
                socket->write(chunk);
            socket->waitForBytesWritten(50);
            if (const qint64 now = m_written.load(); now != seen) {
                seen = now;
                quiet.restart();
            }
        }
        m_open = connected();
        m_stoppedWriting = true;
        // Held open until the flood goes. Not by waiting for a disconnection: with its read buffer
        // full, a TLS socket's wait for one can go on past its time-out as long as bytes come.
        m_gone.acquire();
        socket->abort();
    }

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    QSemaphore m_gone;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_stoppedWriting{false};
    std::atomic<qint64> m_written{0};
};
