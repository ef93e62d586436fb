#include "LocalHttpServer.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QUrl>
#include <memory>

namespace kvtest {

LocalHttpServer::LocalHttpServer() : m_server(new QTcpServer(this))
{
    start();
}

LocalHttpServer::LocalHttpServer(const QString &certificateFile, const QString &keyFile) : m_tls(true)
{
    QFile certificate(certificateFile), key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        qFatal("test certificate missing");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificate.readAll(), QSsl::Pem));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto *server = new QSslServer(this);
    server->setSslConfiguration(tls);
    m_server = server;
    start();
}

void LocalHttpServer::start()
{
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("local HTTP server cannot listen");
    // pendingConnectionAvailable comes for HTTPS only once the handshake is done
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->bytesAvailable() > 0)
                serve(socket);
        }
    });
}

LocalHttpServer::~LocalHttpServer()
{
    m_server->close();
}

QString LocalHttpServer::base() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_server->serverPort());
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    // a request with a body is answered once the whole body is there
    const qsizetype bodyAt = request.indexOf("\r\n\r\n") + 4;
    qsizetype length = 0;
    for (const QByteArray &line : request.left(bodyAt).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    if (request.size() - bodyAt < length)
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = first.size() > 1 ? QUrl::fromPercentEncoding(first.at(1)) : QString();
    m_requested.append(path);
    m_posted.insert(path, request.mid(bodyAt, length));
    const Answer answer = m_answers.value(path, Answer{404, "nicht da", Mode::Whole});
    if (answer.mode == Mode::Silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                      " X\r\nConnection: close\r\n"
                      "Content-Type: application/octet-stream\r\n";
    if (answer.mode != Mode::Chunked)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (!answer.location.isEmpty())
        head += "Location: " + answer.location + "\r\n";
    socket->write(head + "\r\n");
    switch (answer.mode) {
    case Mode::Whole:
    case Mode::Chunked:
        socket->write(answer.body);
        socket->disconnectFromHost();
        break;
    case Mode::Cut:
        socket->write(answer.body.left(answer.body.size() / 2));
        socket->disconnectFromHost();
        break;
    case Mode::Stall:
        socket->write(answer.body.left(answer.body.size() / 2));
        break;
    case Mode::Silent:
        break;
    case Mode::Trickle: {
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        const QByteArray body = answer.body;
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body] {
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(50);
        break;
    }
    }
}

} // namespace kvtest
