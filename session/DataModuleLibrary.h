#pragma once

#include "session/GridLocalizer.h"

#include <QObject>

namespace core {
class LanguageDispatcher;
}
namespace db {
class Database;
}

// The session's non-visual container: the one database connection every
// query runs on (alias "Data_Base"), the language dispatcher every
// translatable form follows, and the grid texts. One instance,
// DataModule_Library, from library load to LibExit.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    core::LanguageDispatcher* siLangDispatcher_Main = nullptr; // owned (Qt child)
    db::Database* Database1 = nullptr;                         // owned (Qt child)
    GridLocalizer cxLocalizer;

    // Creation handler: loads "traducaodevexpress.ini" beside the host's
    // executable when present. An unreadable file is reported; the data module
    // is created anyway.
    void DataModuleCreate();
    // Runs when Database1 logs in by itself: a query opened while no host
    // handle is adopted (never synchronised, or DBSync refused the handle).
    // Not when a handle is adopted. A failing step closes the connection again.
    void Database1AfterConnect(db::Database& sender);
    void SetEmpresa(double codigoEmpresa);

    // Folder searched for the grid texts file; the host executable's folder
    // unless set (tests).
    static void setHostFolder(const QString& folder);
    static QString hostFolder();
};

extern TDataModule_Library* DataModule_Library;
