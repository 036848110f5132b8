#pragma once

#include <QString>
#include <QThread>

#include <memory>

// A way to the test cluster that a test can cut and restore: a Unix socket
// under a folder of its own that forwards every byte to the cluster's socket,
// on a thread of its own (the station's libpq calls block the test's
// thread). Cut, it drops every connection and refuses new ones, as a
// database out of reach does.
class ProxyLocal {
public:
    // destino: the cluster socket file (".../.s.PGSQL.<port>").
    ProxyLocal(const QString& destino, const QString& pasta, int porta);
    ~ProxyLocal();

    // libpq keywords that reach the cluster through the proxy.
    QString conninfo(const QString& dbname) const;
    void corta();
    void restaura();

private:
    class Servidor;
    QThread m_thread;
    Servidor* m_servidor = nullptr; // lives on m_thread
    QString m_pasta;
    int m_porta;
};
