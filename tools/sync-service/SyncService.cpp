#include "SyncService.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QThread>
#include <QUrlQuery>

namespace {
const QStringList kKinds = {QStringLiteral("boxes"),    QStringLiteral("filters"),  QStringLiteral("tags"),
                            QStringLiteral("contexts"), QStringLiteral("goals"),    QStringLiteral("subtasks"),
                            QStringLiteral("contacts"), QStringLiteral("projects"), QStringLiteral("tasks"),
                            QStringLiteral("comments"), QStringLiteral("notices"),  QStringLiteral("audio"),
                            QStringLiteral("guides"),   QStringLiteral("daily_reviews"), QStringLiteral("avatars")};
// Kinds whose names must not clash within an account.
const QStringList kNamedKinds = {QStringLiteral("tags"), QStringLiteral("contexts"), QStringLiteral("projects"),
                                 QStringLiteral("goals")};

SyncService::Reply json(int status, const nlohmann::json &body)
{
    return {status, QByteArray::fromStdString(body.dump()), "application/json"};
}

SyncService::Reply error(int status, const char *code, const nlohmann::json &data = nullptr)
{
    nlohmann::json body = {{"code", code}};
    if (!data.is_null())
        body["data"] = data;
    return json(status, body);
}

QString textField(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

quint64 usnOf(const nlohmann::json &object)
{
    const auto it = object.find("usn");
    if (it == object.end() || !it->is_number())
        return 0;
    return it->is_number_unsigned() ? it->get<quint64>() : quint64(std::max<qint64>(0, it->get<qint64>()));
}

bool isDeleted(const nlohmann::json &object)
{
    const auto it = object.find("deleted");
    return it != object.end() && it->is_number() && it->get<double>() != 0;
}

QString nameOf(const nlohmann::json &object)
{
    const QString name = textField(object, "name");
    return name.isEmpty() ? textField(object, "title") : name;
}

QByteArray methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    default: return "OTHER";
    }
}

QByteArray headerOf(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

// One region's listener.
class RegionServer : public QAbstractHttpServer
{
public:
    RegionServer(SyncService *service, const QString &region)
        : QAbstractHttpServer(service), m_service(service), m_region(region)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        if (const auto forced = m_service->takeForced(request.url().path())) {
            if (forced->hang)
                return true;
            if (forced->reply) {
                writeReply(request, socket, *forced->reply, forced->location);
                return true;
            }
            nlohmann::json body = nlohmann::json::object();
            if (!forced->code.isEmpty())
                body["code"] = forced->code.toStdString();
            makeResponder(request, socket)
                .write(QByteArray::fromStdString(body.dump()), "application/json",
                       QHttpServerResponder::StatusCode(forced->status));
            return true;
        }
        const SyncService::Reply reply =
            m_service->answer(m_region, methodText(request.method()), request.url(), headerOf(request, "Authorization"),
                              headerOf(request, "Content-Type"), request.body());
        if (const SyncService::AnswerObserver &observer = m_service->answerObserver())
            observer(methodText(request.method()), request.url().path(), reply.status);
        makeResponder(request, socket).write(reply.body, reply.contentType.constData(),
                                             QHttpServerResponder::StatusCode(reply.status));
        return true;
    }

    void writeReply(const QHttpServerRequest &request, QTcpSocket *socket, const SyncService::Reply &reply,
                    const QByteArray &location)
    {
        const auto status = QHttpServerResponder::StatusCode(reply.status);
        if (location.isEmpty())
            makeResponder(request, socket).write(reply.body, reply.contentType.constData(), status);
        else
            makeResponder(request, socket)
                .write(reply.body, {{"Content-Type", reply.contentType}, {"Location", location}}, status);
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    SyncService *m_service;
    QString m_region;
};
} // namespace

SyncService::SyncService(SyncServiceStore &store, QObject *parent)
    : QObject(parent), m_store(store)
{
}

SyncService::~SyncService() = default;

bool SyncService::listen(const QSslCertificate &certificate, const QSslKey &key, quint16 internationalPort,
                         quint16 mainlandChinaPort, QString *error)
{
    const QList<QPair<QString, quint16>> regions = {{QString::fromLatin1(international), internationalPort},
                                                    {QString::fromLatin1(mainlandChina), mainlandChinaPort}};
    for (const auto &[region, wanted] : regions) {
        auto *server = new RegionServer(this, region);
        server->sslSetup(certificate, key);
        if (server->listen(QHostAddress::LocalHost, wanted) == 0) {
            if (error)
                *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(wanted);
            return false;
        }
        m_servers.insert(region, server);
    }
    return true;
}

quint16 SyncService::port(const QString &region) const
{
    QAbstractHttpServer *server = m_servers.value(region);
    if (!server)
        return 0;
    const QList<quint16> ports = server->serverPorts();
    return ports.isEmpty() ? 0 : ports.first();
}

void SyncService::force(const QString &path, int status, const QString &code, int times)
{
    QMutexLocker locker(&m_forcedLock);
    m_forced.insert(path, Forced{status, code, times, false, std::nullopt, QByteArray()});
}

void SyncService::hang(const QString &path, int times)
{
    QMutexLocker locker(&m_forcedLock);
    m_forced.insert(path, Forced{0, QString(), times, true, std::nullopt, QByteArray()});
}

void SyncService::respond(const QString &path, const Reply &reply, const QByteArray &location, int times)
{
    QMutexLocker locker(&m_forcedLock);
    Forced forced{0, QString(), times, false, reply, location};
    m_forced.insert(path, forced);
}

void SyncService::clearForced()
{
    QMutexLocker locker(&m_forcedLock);
    m_forced.clear();
}

std::optional<SyncService::Forced> SyncService::takeForced(const QString &path)
{
    QMutexLocker locker(&m_forcedLock);
    const auto it = m_forced.find(path);
    if (it == m_forced.end())
        return std::nullopt;
    const Forced forced = *it;
    if (it->remaining > 0 && --it->remaining == 0)
        m_forced.erase(it);
    return forced;
}

SyncService::Reply SyncService::answer(const QString &region, const QByteArray &method, const QUrl &url,
                                       const QByteArray &authorization, const QByteArray &contentType,
                                       const QByteArray &body)
{
    const QString path = url.path();
    if (!path.startsWith(QLatin1String("/api/4/")))
        return error(404, "E404");
    if (!authorization.startsWith("Basic "))
        return error(401, "E1000");
    const QByteArray credentials = QByteArray::fromBase64(authorization.mid(6).trimmed());
    const qsizetype colon = credentials.indexOf(':');
    if (colon <= 0)
        return error(401, "E1001");
    const auto account = m_store.verify(QString::fromUtf8(credentials.left(colon)), QString::fromUtf8(credentials.mid(colon + 1)));
    if (!account)
        return error(401, "E1001");
    if (account->region != region)
        return error(301, "E301", {{"server", account->region.toStdString()}});
    try {
        return route(*account, method, path.mid(7).split(QLatin1Char('/'), Qt::SkipEmptyParts), url, contentType, body);
    } catch (const std::exception &e) {
        return error(500, "E500", {{"message", e.what()}});
    }
}

SyncService::Reply SyncService::route(const SyncServiceStore::Account &account, const QByteArray &method,
                                      const QStringList &parts, const QUrl &url, const QByteArray &contentType,
                                      const QByteArray &body)
{
    const QString first = parts.value(0);
    if (first == QLatin1String("users")) {
        const QString second = parts.value(1);
        if (method == "GET" && second == QLatin1String("login") && parts.size() == 2)
            return json(200, {{"data", account.profile}});
        if (method == "GET" && second == QLatin1String("info") && parts.size() == 2)
            return json(200, account.profile);
        if (method == "PUT" && second == QLatin1String("update") && parts.size() == 2) {
            const nlohmann::json changes = nlohmann::json::parse(body.toStdString(), nullptr, false);
            if (!changes.is_object())
                return error(400, "E400");
            SyncServiceStore::Account changed = account;
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                if (it.key() != "uuid" && it.key() != "email" && it.key() != "account" && it.key() != "usn")
                    changed.profile[it.key()] = it.value();
            }
            const quint64 usn = m_store.nextUsn(account.uuid);
            changed.profile["usn"] = usn;
            m_store.saveProfile(changed);
            return json(200, {{"usn", usn}});
        }
        if (method == "GET" && parts == QStringList{QStringLiteral("users"), QStringLiteral("reset"), QStringLiteral("email_to_task_address")}) {
            const QString address = QStringLiteral("%1@inbox.localhost")
                                        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
            SyncServiceStore::Account changed = account;
            changed.profile["email_to_task_address"] = address.toStdString();
            m_store.saveProfile(changed);
            return json(200, {{"data", {{"email_to_task_address", address.toStdString()}}}});
        }
        return error(404, "E404");
    }
    if (method == "GET" && parts == QStringList{QStringLiteral("calendar"), QStringLiteral("pull")})
        return json(200, nlohmann::json::object());
    if (method == "GET" && parts.size() == 1 && (first == QLatin1String("pull") || first == QLatin1String("checkout")))
        return page(account, url);
    if (method == "GET" && first == QLatin1String("avatars") && parts.size() == 2) {
        const auto data = m_store.file(account.uuid, first, parts.at(1));
        if (!data)
            return error(404, "E404");
        return {200, *data, "application/octet-stream"};
    }
    if (kKinds.contains(first)) {
        if (method == "POST" && parts.size() == 1)
            return upload(account, first, QStringLiteral("create"), contentType, body);
        if (method == "PUT" && parts.size() == 2)
            return upload(account, first, parts.at(1), contentType, body);
    }
    return error(404, "E404");
}

SyncService::Reply SyncService::page(const SyncServiceStore::Account &account, const QUrl &url)
{
    const QUrlQuery query(url);
    const quint64 after = query.queryItemValue(QStringLiteral("usn")).toULongLong();
    bool ok = false;
    int length = query.queryItemValue(QStringLiteral("length")).toInt(&ok);
    if (!ok || length <= 0 || length > 1024)
        length = 1024;
    const quint64 maxUsn = m_store.maxUsn(account.uuid);
    nlohmann::json reply = {{"goals", nlohmann::json::array()}};
    quint64 last = maxUsn;
    const auto objects = m_store.objectsAfter(account.uuid, after, length);
    for (const auto &[kind, object] : objects) {
        if (kind == QLatin1String("audio") || kind == QLatin1String("avatars"))
            continue;
        reply[kind.toStdString()].push_back(object);
    }
    if (!objects.empty() && qsizetype(objects.size()) == length)
        last = usnOf(objects.back().second);
    reply["usn"] = last;
    reply["max_usn"] = maxUsn;
    return json(200, reply);
}

SyncService::Reply SyncService::upload(const SyncServiceStore::Account &account, const QString &kind,
                                       const QString &action, const QByteArray &contentType, const QByteArray &body)
{
    if (contentType.startsWith("multipart/form-data"))
        return multipart(account, kind, contentType, body);
    const nlohmann::json sent = nlohmann::json::parse(body.toStdString(), nullptr, false);
    if (!sent.is_object())
        return error(400, "E400");
    if (action == QLatin1String("find")) {
        nlohmann::json found = nlohmann::json::array();
        for (const auto &object : m_store.objectsOfKind(account.uuid, kind)) {
            if (!isDeleted(object))
                found.push_back(object);
        }
        return json(200, {{"data", found}});
    }
    if (kind == QLatin1String("avatars") && action == QLatin1String("delete"))
        return json(200, {{"usn", m_store.nextUsn(account.uuid)}});

    const QString uuid = textField(sent, "uuid");
    const QString repeatNo = textField(sent, "repeat_no");
    if (uuid.isEmpty())
        return error(400, "E400");
    const auto existing = m_store.object(account.uuid, kind, uuid, repeatNo);
    const bool isTask = kind == QLatin1String("tasks");
    nlohmann::json stored;

    if (isTask && (action == QLatin1String("create") || action == QLatin1String("update"))) {
        // A task may refer only to a project and a context the account holds.
        const auto refersToMissing = [&](const char *key, const QString &refKind) {
            const QString ref = textField(sent, key);
            if (ref.isEmpty())
                return false;
            const auto target = m_store.object(account.uuid, refKind, ref, QString());
            return !target || isDeleted(target->body);
        };
        if (refersToMissing("project", QStringLiteral("projects")))
            return error(400, "E08027");
        if (refersToMissing("context", QStringLiteral("contexts")))
            return error(400, "E08028");
    }
    if (action == QLatin1String("create") || (action == QLatin1String("update") && !existing && !isTask)) {
        if (existing && !isDeleted(existing->body))
            return error(409, "E903", {{"usn", existing->usn}});
        if (kNamedKinds.contains(kind) && !nameOf(sent).isEmpty()) {
            for (const auto &other : m_store.objectsOfKind(account.uuid, kind)) {
                if (!isDeleted(other) && textField(other, "uuid") != uuid
                    && nameOf(other).compare(nameOf(sent), Qt::CaseInsensitive) == 0)
                    return error(409, kind == QLatin1String("goals") ? "E13003" : "E888", other);
            }
        }
        stored = sent;
    } else {
        if (!existing)
            return isTask ? error(404, "E080") : error(404, "E404");
        if (sent.contains("usn") && usnOf(sent) < existing->usn)
            return error(409, "E906", {{"usn", existing->usn}});
        if (action == QLatin1String("update")) {
            stored = sent;
        } else {
            stored = existing->body;
            const auto ts = sent.find("timestamp");
            const nlohmann::json when = ts != sent.end() && ts->is_number() ? *ts : nlohmann::json(QDateTime::currentMSecsSinceEpoch());
            static const QHash<QString, std::pair<const char *, bool>> fields = {
                {QStringLiteral("complete"), {"completed", true}},   {QStringLiteral("uncomplete"), {"completed", false}},
                {QStringLiteral("archive"), {"archived", true}},     {QStringLiteral("trash"), {"trashed", true}},
                {QStringLiteral("untrash"), {"trashed", false}},     {QStringLiteral("clear"), {"deleted", true}},
                {QStringLiteral("delete"), {"deleted", true}},       {QStringLiteral("read"), {"read", true}},
                {QStringLiteral("hide"), {"hidden", true}},          {QStringLiteral("pass"), {"accepted", true}},
                {QStringLiteral("reject"), {"rejected", true}}};
            const auto field = fields.constFind(action);
            if (field == fields.constEnd())
                return error(404, "E404");
            stored[field->first] = field->second ? when : nlohmann::json(0);
            stored["updated"] = when;
        }
    }
    const quint64 usn = m_store.nextUsn(account.uuid);
    stored["usn"] = usn;
    m_store.saveObject(account.uuid, kind, uuid, repeatNo, usn, stored);
    return json(200, {{"usn", usn}});
}

SyncService::Reply SyncService::multipart(const SyncServiceStore::Account &account, const QString &kind,
                                          const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return error(400, "E400");
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    nlohmann::json fields = nlohmann::json::object();
    QByteArray file;
    bool hasFile = false;
    qsizetype position = body.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            break;
        const qsizetype next = body.indexOf(delimiter, position);
        if (next < 0)
            break;
        QByteArray part = body.mid(position, next - position);
        if (part.startsWith("\r\n"))
            part.remove(0, 2);
        if (part.endsWith("\r\n"))
            part.chop(2);
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split >= 0) {
            const QByteArray headers = part.left(split);
            const QByteArray content = part.mid(split + 4);
            const qsizetype nameAt = headers.indexOf("name=\"");
            const QByteArray name = nameAt >= 0 ? headers.mid(nameAt + 6, headers.indexOf('"', nameAt + 6) - nameAt - 6) : QByteArray();
            if (headers.contains("filename=\"")) {
                file = content;
                hasFile = true;
            } else {
                fields[name.toStdString()] = content.toStdString();
            }
        }
        position = next;
    }
    if (!hasFile)
        return error(400, "E400");
    const QString name = kind == QLatin1String("avatars") ? account.uuid : textField(fields, "uuid");
    if (name.isEmpty())
        return error(400, "E400");
    m_store.saveFile(account.uuid, kind, name, file);
    const quint64 usn = m_store.nextUsn(account.uuid);
    if (kind != QLatin1String("avatars")) {
        fields["usn"] = usn;
        m_store.saveObject(account.uuid, kind, name, QString(), usn, fields);
    }
    return json(200, {{"usn", usn}});
}

bool makeServiceCertificate(const QString &certificatePath, const QString &keyPath, const QStringList &hostNames,
                            QString *error)
{
    QStringList names;
    for (const QString &host : hostNames)
        names.append(QStringLiteral("DNS:%1").arg(host));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=%1").arg(hostNames.value(0)), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=%1").arg(names.join(QLatin1Char(','))), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certificatePath});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl failed: %1").arg(QString::fromLocal8Bit(openssl.readAll()).trimmed());
        return false;
    }
    QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

SyncServiceThread::SyncServiceThread() = default;

SyncServiceThread::~SyncServiceThread()
{
    if (m_thread) {
        if (m_service)
            QMetaObject::invokeMethod(m_service, [this] { delete m_service; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    }
}

bool SyncServiceThread::start(const QString &storePath, const QString &certificatePath, const QString &keyPath,
                              quint16 internationalPort, quint16 mainlandChinaPort, QString *error)
{
    if (!m_store.open(storePath, error))
        return false;
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the certificate or its key");
        return false;
    }
    const QSslCertificate certificate(&certificateFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    m_thread = std::make_unique<QThread>();
    m_thread->start();
    m_service = new SyncService(m_store);
    m_service->moveToThread(m_thread.get());
    bool listening = false;
    QMetaObject::invokeMethod(m_service, [&] {
        listening = m_service->listen(certificate, key, internationalPort, mainlandChinaPort, error);
    }, Qt::BlockingQueuedConnection);
    return listening;
}
