#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the host hands the module about its own connection, split from the
// connection string it was started with: SERVER NAME (every keyword but the
// login, each value quoted as libpq requires, so the module's own connections
// read exactly the host's values), the login apart, and a description of the
// target for the status bar that holds no secret.
struct HostTarget {
    QString serverName;
    QString user;
    QString password;
    QString description;
};

// nullopt when libpq refuses the string.
std::optional<HostTarget> splitConnInfo(const QByteArray& conninfo);
