/*
 * Builds the session's shared objects and ties them to the rest of the program through hooks: the
 * translation dispatcher, a grid text callback and a handler on the database login. When Database1
 * logs in by itself, that handler sets the role, the NLS settings and the default company;
 * SetEmpresa changes the company later through the same server function. The hooks point into this
 * object, so the destructor removes them before anything is torn down.
 */
#include "session/DataModuleLibrary.h"

#include "session/SessaoBanco.h"
#include "ui/GridTexts.h"

#include "core/Convert.h"
#include "core/LanguageDispatcher.h"
#include "db/Database.h"
#include "db/Query.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The constructor does not set this pointer; whoever creates the module must assign it.
TDataModule_Library* DataModule_Library = nullptr;

namespace {

QString& hostFolderOverride()
{
    // Built on first use, so setHostFolder() works before the data module exists; empty means no
    // override.
    static QString folder;
    return folder;
}

void runSetEmpresa(double empresa)
{
    db::Query q;
    q.setDatabaseName(AliasSessao);
    q.setSql(QStringLiteral("SELECT PKG_ORVEX.SET_EMPRESA(:empresa)"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSQL();
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main = new core::LanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    Database1 = new db::Database(AliasSessao, this);
    Database1->setObjectName(QStringLiteral("Database1"));
    // Design-time parameters: used only when Database1 logs in by itself.
    // Server, user and password are deployment settings.
    Database1->setParams({
        QStringLiteral("SERVER NAME=") + qEnvironmentVariable("INVENTARIO_SERVER_NAME"),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + qEnvironmentVariable("INVENTARIO_USER_NAME"),
        QStringLiteral("PASSWORD=") + qEnvironmentVariable("INVENTARIO_PASSWORD"),
        QStringLiteral("DEFAULT COMPANY=1"),
    });
    // Set before the connection can open, or a first login would miss its role and NLS settings.
    Database1->afterConnect = [this](db::Database& sender) { Database1AfterConnect(sender); };
    ui::setLanguageDispatcher(siLangDispatcher_Main);
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // Both hooks reach into this object: the grid source reads cxLocalizer, which is destroyed
    // right after this body.
    ui::setLanguageDispatcher(nullptr);
    ui::setGridTextSource({});
    // Closing releases an adopted handle without closing it.
    Database1->close();
}

void TDataModule_Library::setHostFolder(const QString& folder)
{
    hostFolderOverride() = folder;
}

QString TDataModule_Library::hostFolder()
{
    if (!hostFolderOverride().isEmpty())
        return hostFolderOverride();
    // applicationDirPath() needs an application object; without one the current folder is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = QDir(hostFolder()).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(path))
        return;
    try {
        cxLocalizer.loadFromFile(path);
        // Must follow the load: the index is clamped to the loaded list, so with no languages 1
        // would become 0. If the load throws, the grid source is not installed and the localizer
        // stays inactive.
        cxLocalizer.setLanguageIndex(1);
        cxLocalizer.activate();
        ui::setGridTextSource([this](const QString& key, const QString& builtIn) {
            return cxLocalizer.text(key, builtIn);
        });
    } catch (...) {
        ui::handleException(std::current_exception());
    }
}

void TDataModule_Library::Database1AfterConnect(db::Database& sender)
{
    // Runs on the connection that just logged in, not on one found by alias. The role comes first
    // so that the later calls run under it.
    db::Query q(&sender);
    // The role is granted by membership: no role password is needed.
    q.setSql(QStringLiteral("SET ROLE ORVEX_USER"));
    q.execSQL();
    q.setSql(QStringLiteral("SELECT ORVEX.SET_NLS_PARAMETERS()"));
    q.execSQL();
    double empresa = 1;
    // An unreadable parameter means company 1, whatever the failed parse left in the variable.
    if (!core::tryStrToFloat(sender.param(QStringLiteral("DEFAULT COMPANY")), empresa))
        empresa = 1;
    q.setSql(QStringLiteral("SELECT PKG_ORVEX.SET_EMPRESA(:empresa)"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSQL();
}

void TDataModule_Library::SetEmpresa(double codigoEmpresa)
{
    runSetEmpresa(codigoEmpresa);
}
