/*
 * Relays bytes between clients and the cluster's socket. Servidor does the work and its sockets
 * belong to m_thread; ProxyLocal's methods hand it each action through a blocking queued call, so
 * a cut or a restore is complete when the call returns. Those calls must come from another thread,
 * or they would deadlock.
 */
#include "ProxyLocal.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>

class ProxyLocal::Servidor : public QObject {
public:
    Servidor(QString destino, QString caminho)
        : m_destino(std::move(destino))
        , m_caminho(std::move(caminho))
    {
    }

    void escuta()
    {
        // Created on the first call, which runs on m_thread, so the server belongs to that thread.
        if (!m_servidor) {
            m_servidor = new QLocalServer(this);
            connect(m_servidor, &QLocalServer::newConnection, this, [this] { aceita(); });
        }
        // A socket file left behind would make listen() fail.
        QFile::remove(m_caminho);
        m_servidor->listen(m_caminho);
    }

    void corta()
    {
        if (m_servidor)
            m_servidor->close();
        QFile::remove(m_caminho);
        for (QLocalSocket* s : findChildren<QLocalSocket*>())
            s->abort();
    }

private:
    void aceita()
    {
        while (QLocalSocket* cliente = m_servidor->nextPendingConnection()) {
            // Made a child of Servidor so that corta() finds it with findChildren().
            cliente->setParent(this);
            auto* banco = new QLocalSocket(this);
            banco->connectToServer(m_destino);
            banco->waitForConnected(5000);
            // The other socket is the context object, so the connection goes away when either end
            // is destroyed.
            connect(cliente, &QLocalSocket::readyRead, banco, [cliente, banco] { banco->write(cliente->readAll()); });
            connect(banco, &QLocalSocket::readyRead, cliente, [cliente, banco] { cliente->write(banco->readAll()); });
            connect(cliente, &QLocalSocket::disconnected, banco, [banco] { banco->disconnectFromServer(); });
            connect(banco, &QLocalSocket::disconnected, cliente, [cliente] { cliente->disconnectFromServer(); });
        }
    }

    QString m_destino;
    QString m_caminho;
    QLocalServer* m_servidor = nullptr;
};

ProxyLocal::ProxyLocal(const QString& destino, const QString& pasta, int porta)
    : m_pasta(pasta)
    , m_porta(porta)
{
    // libpq looks for a file with exactly this name when host is a folder. No parent is given,
    // since moveToThread() refuses objects that have one.
    m_servidor = new Servidor(destino, QStringLiteral("%1/.s.PGSQL.%2").arg(pasta).arg(porta));
    m_servidor->moveToThread(&m_thread);
    m_thread.start();
    restaura();
}

ProxyLocal::~ProxyLocal()
{
    // The sockets must be destroyed on their own thread, while its event loop still runs.
    QMetaObject::invokeMethod(
        m_servidor,
        [s = m_servidor] {
            s->corta();
            delete s;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString ProxyLocal::conninfo(const QString& dbname) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3").arg(m_pasta).arg(m_porta).arg(dbname);
}

void ProxyLocal::corta()
{
    QMetaObject::invokeMethod(
        m_servidor, [s = m_servidor] { s->corta(); }, Qt::BlockingQueuedConnection);
}

void ProxyLocal::restaura()
{
    QMetaObject::invokeMethod(
        m_servidor, [s = m_servidor] { s->escuta(); }, Qt::BlockingQueuedConnection);
}
