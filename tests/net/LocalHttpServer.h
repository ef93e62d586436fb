#pragma once
// A small HTTP server on 127.0.0.1 (a free port) for the download tests: it serves the answers set for each
// path, 404 for every other one, and can cut an answer short or keep silent. It runs in the test's own event
// loop (the downloader waits in a local one) and stops when it is destroyed.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace kvtest {

class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    enum class Mode {
        Whole,   // the whole body
        Cut,     // the full length announced, half the body sent, then the connection closed
        Stall,   // the full length announced, half the body sent, then nothing more
        Silent,  // no answer at all
        Chunked, // the body without announced length (ended by closing the connection)
        Trickle, // the full length announced, then one byte every 50 ms
    };
    struct Answer
    {
        Answer(int status = 200, const QByteArray &body = {}, Mode mode = Mode::Whole, const QByteArray &location = {})
            : status(status), body(body), mode(mode), location(location)
        {}
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Whole;
        QByteArray location; // sent as "Location" (a redirect) when not empty
    };

    LocalHttpServer();
    // An HTTPS server with this certificate and key (PEM files).
    LocalHttpServer(const QString &certificateFile, const QString &keyFile);
    ~LocalHttpServer() override;

    QString base() const; // "http://127.0.0.1:<port>" ("https://" for the HTTPS server)
    void set(const QString &path, const Answer &answer) { m_answers.insert(path, answer); }
    void set(const QString &path, const QByteArray &body) { m_answers.insert(path, {200, body, Mode::Whole}); }
    // The decoded paths asked for, in order.
    const QStringList &requested() const { return m_requested; }
    // The body of the last request for a path (a form posted to it, say).
    QByteArray posted(const QString &path) const { return m_posted.value(path); }

private:
    void start();
    void serve(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QHash<QString, Answer> m_answers;
    QStringList m_requested;
    QHash<QString, QByteArray> m_posted;
};

} // namespace kvtest
