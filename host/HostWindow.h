#pragma once

#include "HostTarget.h"
#include "ModuleLoader.h"

#include <QMainWindow>

struct pg_conn;

// The stand-in ERP's main window: writes the module's session rows, calls
// DBSync, opens the inventory register, switches the language.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(pg_conn* connection, HostTarget target, QString libraryPath);
    ~HostWindow() override;

    bool start();

private:
    void writeSessionRows();
    void synchronise();
    void setLanguage(int language);
    bool exec(const char* sql, const QList<QByteArray>& params = {});

    pg_conn* m_conn; // owned by main
    HostTarget m_target;
    QString m_libraryPath;
    int m_language = 1;
    int m_company = 1;
    ModuleLoader m_module;
};
