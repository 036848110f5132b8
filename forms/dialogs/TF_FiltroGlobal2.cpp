/*
 * Runs a modal dialog in which the user edits criterion rows, then rebuilds a query's statement
 * from them. Filtro copies the query's fields, parameters and SQL, shows the dialog and calls
 * aplica after OK. The rows live in the cache of m_criterio: the editor boxes write to it through
 * grava and operadorEscolhido, and its change signals fill the boxes again through carregaLinha.
 * Two flags, m_carregando and m_gravando, keep these two directions from triggering each other.
 * aplica tries the new statement on QryTeste before it changes the caller's query.
 */
#include "forms/dialogs/TF_FiltroGlobal2.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "forms/dialogs/FiltroSql.h"
#include "session/SessaoBanco.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"
#include "ui/ToolButton.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Compared exactly with the stored OPERADOR text to decide which value boxes are open and which
// values are cleared.
const QString Nulo = QStringLiteral("NULO");
const QString Entre = QStringLiteral("ENTRE");

// Trimmed because the criterion columns are char(n) and may be padded, while the combo lookups and
// operator comparisons need the exact word.
QString texto(const db::Query& q, const char* campo)
{
    return q.fieldByName(QLatin1String(campo)).asString().trimmed();
}

void erro(const QString& mensagem, QWidget* parent)
{
    ui::interaction().messageDlg(mensagem, ui::DlgType::Error, ui::mbOk, parent);
}

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    resize(640, 360);

    // The criterion rows: never any on the server, rows only in the cache.
    Upd_Criterio.insertSql = {QStringLiteral("/* inserido para permitir inserir */")};
    Upd_Criterio.modifySql = {QStringLiteral("/* inserido para permitir alterar */")};
    Upd_Criterio.deleteSql = {QStringLiteral("/* inserido para permitir excluir */")};
    m_criterio = new db::Query(this);
    m_criterio->setObjectName(QStringLiteral("Q_Criterio"));
    m_criterio->setDatabaseName(AliasSessao);
    m_criterio->setCachedUpdates(true);
    m_criterio->setUpdateObject(&Upd_Criterio);
    // This select only supplies the column names and widths; its condition is false, so opening it
    // gives an empty row set to append to.
    m_criterio->setSql(QStringList{QStringLiteral("select cast(' ' as char(2)) \"CONECTOR\","),
                                   QStringLiteral("       cast(' ' as char(30)) \"CAMPO\","),
                                   QStringLiteral("       cast(' ' as char(15)) \"OPERADOR\","),
                                   QStringLiteral("       cast(' ' as char(40)) \"VALOR1\","),
                                   QStringLiteral("       cast(' ' as char(40)) \"VALOR2\""),
                                   QStringLiteral(" where 1 = 0")});
    m_criterio->afterInsert = [this] { Q_CriterioAfterInsert(); };
    DS_Criterio = new ui::DataSource(m_criterio, this);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));

    QryTeste = new db::Query(this);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));

    // Tool bar.
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFrameShape(QFrame::StyledPanel);
    B_OK = ui::ToolButton::create(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), {}, QStringLiteral("ok"));
    B_Cancela = ui::ToolButton::create(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {},
                                       QStringLiteral("cancel"));
    B_Novo = ui::ToolButton::create(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                    QStringLiteral("Inclui um critério"), QStringLiteral("add"));
    B_Exclui = ui::ToolButton::create(ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                                      QStringLiteral("Exclui o critério corrente"), QStringLiteral("delete"));
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    bar->addWidget(B_OK);
    bar->addWidget(B_Cancela);
    bar->addSpacing(8);
    bar->addWidget(B_Novo);
    bar->addWidget(B_Exclui);
    bar->addStretch(1);

    Label_Titulo = new QLabel(QStringLiteral("Critério de Seleção"), this);
    Label_Titulo->setObjectName(QStringLiteral("Label_Titulo"));
    QFont titulo = Label_Titulo->font();
    titulo.setBold(true);
    Label_Titulo->setFont(titulo);
    Label_Titulo->setContentsMargins(6, 4, 6, 2);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_Criterio);
    DBGrid1->addColumn(QStringLiteral("CONECTOR"), QStringLiteral("Conector"), 64).setReadOnly(true);
    DBGrid1->addColumn(QStringLiteral("CAMPO"), QStringLiteral("Campo"), 150).setReadOnly(true);
    DBGrid1->addColumn(QStringLiteral("OPERADOR"), QStringLiteral("Operador"), 110).setReadOnly(true);
    DBGrid1->addColumn(QStringLiteral("VALOR1"), QStringLiteral("Valor"), 140).setReadOnly(true);
    DBGrid1->addColumn(QStringLiteral("VALOR2"), QStringLiteral("Valor final"), 120).setReadOnly(true);

    // Row editor: what it shows is the current row; every change is written at once.
    auto* editor = new QFrame(this);
    editor->setObjectName(QStringLiteral("Panel_Criterio"));
    CB_Conector = new QComboBox(editor);
    CB_Conector->setObjectName(QStringLiteral("CB_Conector"));
    CB_Conector->addItems({QStringLiteral("E"), QStringLiteral("OU")});
    CB_Campo = new QComboBox(editor);
    CB_Campo->setObjectName(QStringLiteral("CB_Campo"));
    CB_Campo->setMinimumContentsLength(16);
    CB_Operador = new QComboBox(editor);
    CB_Operador->setObjectName(QStringLiteral("CB_Operador"));
    CB_Operador->addItems(dialogs::operadoresFiltro());
    E_Valor1 = new QLineEdit(editor);
    E_Valor1->setObjectName(QStringLiteral("E_Valor1"));
    // Same length as the char(40) column behind the box.
    E_Valor1->setMaxLength(40);
    E_Valor2 = new QLineEdit(editor);
    E_Valor2->setObjectName(QStringLiteral("E_Valor2"));
    E_Valor2->setMaxLength(40);
    auto* grid = new QGridLayout(editor);
    grid->setContentsMargins(6, 4, 6, 6);
    const QString titulos[] = {QStringLiteral("Conector"), QStringLiteral("Campo"), QStringLiteral("Operador"),
                               QStringLiteral("Valor"), QStringLiteral("Valor final")};
    QWidget* controles[] = {CB_Conector, CB_Campo, CB_Operador, E_Valor1, E_Valor2};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(titulos[i], editor);
        label->setBuddy(controles[i]);
        grid->addWidget(label, 0, i);
        grid->addWidget(controles[i], 1, i);
    }
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(ToolBar1);
    outer->addWidget(Label_Titulo);
    outer->addWidget(DBGrid1, 1);
    outer->addWidget(editor);
    setTabOrder(DBGrid1->view(), CB_Conector);
    setTabOrder(CB_Conector, CB_Campo);
    setTabOrder(CB_Campo, CB_Operador);
    setTabOrder(CB_Operador, E_Valor1);
    setTabOrder(E_Valor1, E_Valor2);

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, &TF_FiltroGlobal2::B_OKClick);
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, &TF_FiltroGlobal2::B_CancelaClick);
    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, &TF_FiltroGlobal2::B_NovoClick);
    ui::connectGuarded(B_Exclui, &QToolButton::clicked, this, &TF_FiltroGlobal2::B_ExcluiClick);
    // textActivated and textEdited fire on user action only, not on setCurrentIndex or setText, so
    // filling the boxes from a row does not write back to it.
    ui::connectGuarded(CB_Conector, &QComboBox::textActivated, this,
                       [this](const QString& t) { grava(QStringLiteral("CONECTOR"), t); });
    ui::connectGuarded(CB_Campo, &QComboBox::textActivated, this,
                       [this](const QString& t) { grava(QStringLiteral("CAMPO"), t); });
    // The operator has its own handler because a change of operator can also clear the values.
    ui::connectGuarded(CB_Operador, &QComboBox::textActivated, this, &TF_FiltroGlobal2::operadorEscolhido);
    ui::connectGuarded(E_Valor1, &QLineEdit::textEdited, this,
                       [this](const QString& t) { grava(QStringLiteral("VALOR1"), t); });
    ui::connectGuarded(E_Valor2, &QLineEdit::textEdited, this,
                       [this](const QString& t) { grava(QStringLiteral("VALOR2"), t); });
    for (auto signal : {&ui::DataSource::currentChanged, &ui::DataSource::rowsReset, &ui::DataSource::stateChanged})
        ui::connectGuarded(DS_Criterio, signal, this, [this] { carregaLinha(); });
    ui::connectGuarded(DS_Criterio, &ui::DataSource::fieldChanged, this, [this](int) { carregaLinha(); });
    // No row exists yet, so this first call puts the editor in its disabled state.
    carregaLinha();
}

// The members of this class are destroyed before the QDialog base deletes the child query and
// widgets, so a late signal would run carregaLinha on a half-destroyed dialog.
TF_FiltroGlobal2::~TF_FiltroGlobal2()
{
    // Nothing may reach the editor while the children go.
    DS_Criterio->setEnabled(false);
}

// The browse form becomes the Qt parent, yet the unique_ptr owns the dialog. The pointer has to be
// released before the form deletes its children, or the dialog would be deleted twice.
void TF_FiltroGlobal2::Registra()
{
    TF_EntryGrid5::CriaFiltroGlobal2 = [](TF_EntryGrid5& owner) -> std::unique_ptr<FiltroGlobal2> {
        return std::make_unique<TF_FiltroGlobal2>(&owner);
    };
}

// Runs inside append(), before B_NovoClick posts the row, so a new row starts with everything but
// its values. It takes over the field selected in the combo, or CampoDefault when none is
// selected.
void TF_FiltroGlobal2::Q_CriterioAfterInsert()
{
    m_criterio->fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
    m_criterio->fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
    const QString campo = CB_Campo->currentIndex() >= 0 ? CB_Campo->currentText() : CampoDefault;
    m_criterio->fieldByName(QStringLiteral("CAMPO")).setAsString(campo);
}

// The criterion rows survive between calls, because m_criterio is opened only when inactive; a
// second call shows the earlier criteria again. The field list, parameter copies and statement are
// taken afresh from MTable each time.
void TF_FiltroGlobal2::Filtro(db::Query& MTable)
{
    CB_Campo->clear();
    // aplica leaves out calculated fields by the same test, so the combo offers just the fields
    // that montaFiltro is given.
    for (int i = 0; i < MTable.fieldCount(); ++i)
        if (!MTable.field(i).isCalculated())
            CB_Campo->addItem(MTable.field(i).name());
    CampoDefault = CB_Campo->count() > 0 ? CB_Campo->itemText(0) : QString();
    ParametersValues.clear();
    for (qsizetype i = 0; i < MTable.params().size(); ++i)
        ParametersValues.push_back(MTable.params().at(i));
    // This may already contain an earlier filter; its markers let montaFiltro replace that part
    // instead of stacking a second one.
    m_linhas = MTable.sql();
    if (!m_criterio->isActive())
        m_criterio->open();
    m_criterio->first();
    // Reset before the dialog shows, so a cancel or a failed criterion does not report the success
    // of an earlier call.
    m_ok = false;
    // Refilling the combo selected its first entry by itself; this puts back the current row's
    // field, or no selection without a row.
    carregaLinha();
    // aplica runs after the dialog has closed, so its error messages appear without the editor on
    // screen. The parameter copies are dropped on every way out, also when an exception passes
    // through.
    if (ui::interaction().showModal(this) == ui::mrOk) {
        try {
            aplica(MTable);
        } catch (...) {
            ParametersValues.clear();
            throw;
        }
    }
    ParametersValues.clear();
}

void TF_FiltroGlobal2::B_OKClick()
{
    done(ui::mrOk);
}

void TF_FiltroGlobal2::B_CancelaClick()
{
    done(ui::mrCancel);
}

void TF_FiltroGlobal2::B_NovoClick()
{
    if (!m_criterio->isActive())
        m_criterio->open();
    // Posting at once leaves the row in the cache in Browse state; later edits in the boxes reopen
    // it through grava or operadorEscolhido.
    m_criterio->append();
    m_criterio->post();
    CB_Campo->setFocus();
}

void TF_FiltroGlobal2::B_ExcluiClick()
{
    if (m_criterio->isActive() && !m_criterio->isEmpty())
        m_criterio->deleteRecord();
}

// Copies the current row into the editor and opens or locks the boxes to suit its operator. It
// does nothing while already loading, or while a write is under way, since the signals of a
// half-written row would otherwise refill the boxes; the writer calls it once at the end.
void TF_FiltroGlobal2::carregaLinha()
{
    if (m_carregando || m_gravando)
        return;
    m_carregando = true;
    const bool linha = m_criterio->isActive() && !m_criterio->isEmpty();
    const QString operador = linha ? texto(*m_criterio, "OPERADOR") : QString();
    // findText gives -1 for an empty or unlisted text, which leaves the combo without a selection.
    auto escolhe = [](QComboBox* combo, const QString& t) { combo->setCurrentIndex(combo->findText(t)); };
    escolhe(CB_Conector, linha ? texto(*m_criterio, "CONECTOR") : QString());
    escolhe(CB_Campo, linha ? texto(*m_criterio, "CAMPO") : QString());
    escolhe(CB_Operador, operador);
    // Blanks being typed stay in the box; the rows keep values trimmed anyway.
    for (auto [edit, campo] : {std::pair{E_Valor1, "VALOR1"}, std::pair{E_Valor2, "VALOR2"}}) {
        const QString valor = linha ? texto(*m_criterio, campo) : QString();
        // With "ABC " in the box and "ABC" in the row nothing is set. A needless setText would
        // also send the cursor to the end while the user types in the middle.
        if (edit->text().trimmed() != valor)
            edit->setText(valor);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(CB_Conector), static_cast<QWidget*>(CB_Campo), static_cast<QWidget*>(CB_Operador)})
        w->setEnabled(linha);
    // NULO takes no value; only ENTRE takes a second one.
    const bool semValor = !linha || operador == Nulo;
    E_Valor1->setReadOnly(semValor);
    E_Valor1->setCursor(semValor ? Qt::ForbiddenCursor : Qt::IBeamCursor);
    const bool segundo = linha && operador == Entre;
    E_Valor2->setReadOnly(!segundo);
    E_Valor2->setCursor(segundo ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    B_Exclui->setEnabled(linha);
    m_carregando = false;
}

// Called on each keystroke in a value box, so the row is always posted and OK has no pending text
// to collect.
void TF_FiltroGlobal2::grava(const QString& campo, const QString& valor)
{
    if (m_carregando || !m_criterio->isActive() || m_criterio->isEmpty())
        return;
    {
        // The rollback object resets the flag even if a write throws. The inner block must end
        // before carregaLinha is called, which would return at once with the flag still set.
        const QScopedValueRollback escrevendo(m_gravando, true);
        if (m_criterio->state() == db::Query::State::Browse)
            m_criterio->edit();
        m_criterio->fieldByName(campo).setAsString(valor);
        m_criterio->post();
    }
    carregaLinha();
}

// Writes the operator and clears the values it does not take, all in one post. Going from ENTRE
// with 10 and 20 to another operator that takes a value keeps 10 and clears 20; going to NULO
// clears both.
void TF_FiltroGlobal2::operadorEscolhido(const QString& operador)
{
    if (m_carregando || !m_criterio->isActive() || m_criterio->isEmpty())
        return;
    {
        const QScopedValueRollback escrevendo(m_gravando, true);
        if (m_criterio->state() == db::Query::State::Browse)
            m_criterio->edit();
        m_criterio->fieldByName(QStringLiteral("OPERADOR")).setAsString(operador);
        if (operador == Nulo)
            m_criterio->fieldByName(QStringLiteral("VALOR1")).clear();
        if (operador != Entre)
            m_criterio->fieldByName(QStringLiteral("VALOR2")).clear();
        m_criterio->post();
    }
    carregaLinha();
}

// Copies values by name into the parameters that the query's current statement has; names it lacks
// and unbound values are skipped. The filter's list goes second so that it wins: ParametersValues
// may still hold a value of the previous filter under the same name.
void TF_FiltroGlobal2::restauraParametros(db::Query& query, const std::vector<db::Param>& filtro) const
{
    for (const std::vector<db::Param>* lista : {&ParametersValues, &filtro})
        for (const db::Param& p : *lista)
            if (db::Param* alvo = query.params().find(p.name()); alvo && p.isBound())
                *alvo = p;
}

// Works in three stages: build the statement, open it on the test query, then switch MTable over.
// An expected error in the first two shows a message and returns with MTable untouched and m_ok
// false.
void TF_FiltroGlobal2::aplica(db::Query& MTable)
{
    std::vector<dialogs::CampoFiltro> campos;
    for (int i = 0; i < MTable.fieldCount(); ++i)
        if (!MTable.field(i).isCalculated())
            campos.push_back({MTable.field(i).name(), MTable.field(i).kind()});
    std::vector<dialogs::Criterio> criterios;
    if (m_criterio->isActive())
        for (m_criterio->first(); !m_criterio->eof(); m_criterio->next())
            criterios.push_back({texto(*m_criterio, "CONECTOR"), texto(*m_criterio, "CAMPO"),
                                 texto(*m_criterio, "OPERADOR"), texto(*m_criterio, "VALOR1"),
                                 texto(*m_criterio, "VALOR2")});

    // The statement's own parameters, without those of the previous filter.
    db::Query base;
    base.setSql(db::lastMarkerLine(m_linhas, db::WhereMarker) >= 0
                    ? m_linhas.mid(0, db::lastMarkerLine(m_linhas, db::WhereMarker))
                    : m_linhas);
    QStringList reservados;
    for (qsizetype i = 0; i < base.params().size(); ++i)
        reservados << base.params().at(i).name();

    dialogs::FiltroMontado filtro;
    try {
        filtro = dialogs::montaFiltro(m_linhas, criterios, campos, reservados);
    } catch (const dialogs::FiltroInvalido& e) {
        // Bad dates get a message with the expected format; every other misfit shares the general
        // one.
        erro(e.motivo == dialogs::FiltroInvalido::Motivo::DataInvalida
                 ? QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA")
                 : QStringLiteral("Erro no Critério de Seleção!"),
             this);
        return;
    }

    // The new statement must open before the main query gets it.
    QryTeste->close();
    QryTeste->setDatabase(MTable.database());
    // The added false condition is there for the test only and never reaches MTable. With criteria
    // it continues their WHERE part; without criteria it has to open one itself. filtro.ordem is
    // left out because a condition cannot follow ORDER BY.
    QryTeste->setSql(filtro.linhas
                     + QStringList{criterios.empty() ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("AND 1 = 0")});
    // The values must be in place before open(), since the test runs the statement with them.
    restauraParametros(*QryTeste, filtro.params);
    try {
        QryTeste->open();
        QryTeste->close();
    } catch (const db::DbError&) {
        QryTeste->close();
        erro(QStringLiteral("Erro no Critério de Seleção!"), this);
        return;
    }

    MTable.close();
    // The ordering part is joined on again here, after the new WHERE lines.
    MTable.setSql(filtro.linhas + filtro.ordem);
    // Has to follow setSql, because the values go into the parameters of the new statement.
    restauraParametros(MTable, filtro.params);
    MTable.open();
    // Set last, so an exception from open() leaves OK() false.
    m_ok = true;
}
