/*
 * Builds the host's main window and drives the module through it. start loads the library,
 * prepares the database session, writes the session rows and calls DBSync; picking a language
 * repeats the last two steps. SQL goes through exec on a connection the window only borrows, so
 * that connection must outlive the window.
 */
#include "HostWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include <libpq-fe.h>

HostWindow::HostWindow(pg_conn* connection, HostTarget target, QString libraryPath)
    : m_conn(connection)
    , m_target(std::move(target))
    , m_libraryPath(std::move(libraryPath))
{
    setWindowTitle(QStringLiteral("ERP Frigorífico — Estoque"));
    resize(900, 600);

    QMenu* estoque = menuBar()->addMenu(QStringLiteral("&Estoque"));
    QAction* modal = estoque->addAction(QStringLiteral("&Inventário físico..."));
    modal->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    connect(modal, &QAction::triggered, this, [this] { m_module.exFInventario(true); });
    QAction* modeless = estoque->addAction(QStringLiteral("Inventário físico (janela &livre)"));
    connect(modeless, &QAction::triggered, this, [this] { m_module.exFInventario(false); });
    estoque->addSeparator();
    QAction* sair = estoque->addAction(QStringLiteral("&Sair"));
    connect(sair, &QAction::triggered, this, &QWidget::close);

    QMenu* idioma = menuBar()->addMenu(QStringLiteral("I&dioma"));
    auto* group = new QActionGroup(this);
    const QStringList names{QStringLiteral("Português"), QStringLiteral("Español"), QStringLiteral("English")};
    for (int i = 0; i < names.size(); ++i) {
        QAction* a = idioma->addAction(names[i]);
        a->setCheckable(true);
        // Checks Português to match the initial m_language of 1; setChecked does not emit
        // triggered, so nothing is synchronised here.
        a->setChecked(i == 0);
        group->addAction(a);
        // Language codes count from 1 while the list counts from 0: Español has index 1 and
        // becomes language 2.
        connect(a, &QAction::triggered, this, [this, i] { setLanguage(i + 1); });
    }

    auto* label = new QLabel(QStringLiteral("Use o menu Estoque → Inventário físico."), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    // A permanent label: a menu hover's status tip would wipe a message.
    auto* conexao = new QLabel(QStringLiteral("Conectado: %1").arg(m_target.description), this);
    conexao->setObjectName(QStringLiteral("conexao"));
    statusBar()->addWidget(conexao, 1);
}

HostWindow::~HostWindow()
{
    // Unloads while the window's other members still exist; the loader's own destructor then finds
    // no handle and does nothing.
    m_module.unload();
}

bool HostWindow::exec(const char* sql, const QList<QByteArray>& params)
{
    // The pointers borrow from params, which stays alive through the call. Values go as
    // null-terminated text without types or lengths, so the server infers each type.
    std::vector<const char*> values;
    for (const QByteArray& p : params)
        values.push_back(p.constData());
    PGresult* r =
        PQexecParams(m_conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(PQresultErrorMessage(r)));
    // The error text belongs to the result, so it is shown before the result is freed.
    PQclear(r);
    return ok;
}

void HostWindow::writeSessionRows()
{
    // The module reads and deletes these rows in DBSync.
    exec("delete from orvex.orvex_session where name like '*BDE*%'");
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("*BDE*LANGUAGE"), QString::number(m_language)},
        {QStringLiteral("*BDE*DEFAULT COMPANY"), QString::number(m_company)},
        {QStringLiteral("*BDE*SERVER NAME"), m_target.serverName},
        {QStringLiteral("*BDE*USER NAME"), m_target.user},
        {QStringLiteral("*BDE*PASSWORD"), m_target.password},
    };
    // n_value numbers the rows in list order, from 1 for the language to 5 for the password.
    int order = 1;
    for (const auto& [name, value] : rows)
        exec("insert into orvex.orvex_session (name, c_value, n_value) values ($1, $2, $3)",
             {name.toUtf8(), value.toUtf8(), QByteArray::number(order++)});
}

void HostWindow::synchronise()
{
    // DBSync reads these rows, so they must be written before the call.
    writeSessionRows();
    m_module.dbSync(m_conn);
}

void HostWindow::setLanguage(int language)
{
    m_language = language;
    synchronise();
}

bool HostWindow::start()
{
    if (!m_module.load(m_libraryPath)) {
        QMessageBox::critical(
            this, windowTitle(),
            QStringLiteral("Não foi possível carregar o módulo de inventário:\n%1").arg(m_module.errorString()));
        return false;
    }
    // Reached only after a successful load, so a missing library leaves the database session
    // unchanged. The company is set before the first DBSync.
    exec("select orvex.set_nls_parameters()");
    exec("select pkg_orvex.set_empresa($1)", {QByteArray::number(m_company)});
    synchronise();
    return true;
}
